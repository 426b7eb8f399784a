#include "demodata.h"

#include "store/databasesettings.h"
#include "store/lookupdata.h"
#include "store/schema.h"
#include "study/fieldstates.h"

#include <QDate>
#include <QDateTime>
#include <QRandomGenerator>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <utility>

namespace {

using Values = std::initializer_list<std::pair<const char *, QVariant>>;

// Servers refuse '' in integer and date columns; a typed null binds as NULL
// on every driver.
const QVariant noInt = QVariant(QMetaType::fromType<int>());
const QVariant noText = QVariant(QMetaType::fromType<QString>());
const QVariant noDate = QVariant(QMetaType::fromType<QDate>());

// Ids start at 1, so 0 can stand for "no record" in the fixed arrays. A protocol with sponsor 5
// gets promoteur_id 5, one with sponsor 0 gets a typed null instead of a reference to a row that
// does not exist.
QVariant intOrNull(int value)
{
    return value > 0 ? QVariant(value) : noInt;
}

// The id of an entry of the standard lists, null for none.
QVariant lookup(const char *table, const char *name)
{
    // A null name is legitimate here, such as a protocol without a phase, and has to leave before
    // the check below, which ends the program for a name it cannot find.
    if (!name)
        return noInt;
    const int id = LookupData::id(QString::fromLatin1(table), QString::fromUtf8(name));
    // Fixed data: a name the lists lack fails every run, never some.
    if (id == 0)
        qFatal("demo data: no \"%s\" in %s", name, table);
    return id;
}

// Postcode and area code are text because their digits are not quantities: "04" would lose its
// zero as a number. areaCode starts the phone and fax numbers of whoever is placed in the town.
struct Town {
    const char *name;
    const char *postcode;
    const char *region;
    const char *areaCode;
};

// Referred to by index from 0, in the town members of establishments and sponsors. Moving an entry
// silently relocates them, so new towns belong at the end.
const Town towns[] = {
    {"Valbreuse", "38470", "Auvergne-Rhône-Alpes", "04"},
    {"Montclar-sur-Orve", "49320", "Pays de la Loire", "02"},
    {"Saint-Aurèle", "31590", "Occitanie", "05"},
    {"Castelvieux", "33190", "Nouvelle-Aquitaine", "05"},
    {"Roches-en-Armance", "10130", "Grand Est", "03"},
    {"Vernolles", "59280", "Hauts-de-France", "03"},
    {"Kerlann", "29770", "Bretagne", "02"},
    {"Belfonds-le-Haut", "77440", "Île-de-France", "01"},
};

const char *const streets[] = {
    "rue des Tilleuls", "boulevard des Ursulines", "rue de la Commanderie", "allée des Peupliers",
    "place du Marché",  "chemin des Vignes",       "avenue de la Gare",     "quai des Tanneurs",
    "rue du Moulin",    "impasse des Glycines",    "rue de l'Abbaye",       "cours des Remparts",
};

// town is an index into towns, so town 3 gives Castelvieux with its postcode 33190. domain becomes
// the part after the @ in the addresses of the people who work there.
struct Establishment {
    const char *name;
    const char *street;
    int town;
    const char *domain;
};

// A position serves in two ways: from 0 as the index held by people and CentreRow, and from 1 as
// the id of the etablissements row. Index 2, the clinic, is therefore stored with id 3.
const Establishment establishments[] = {
    {"CHU de Valbreuse", "1 place de l'Hôpital", 0, "chu-valbreuse.example"},
    {"Centre hospitalier de Montclar-sur-Orve", "14 avenue de la Gare", 1, "ch-montclar.example"},
    {"Clinique Sainte-Odile", "27 rue de l'Abbaye", 3, "clinique-sainte-odile.example"},
    {"Institut de cancérologie de Saint-Aurèle", "3 allée des Cèdres", 2, "ic-saint-aurele.example"},
    {"Hôpital privé des Peupliers", "80 allée des Peupliers", 5, "hp-peupliers.example"},
    {"CHU de Kerlann", "2 boulevard de l'Océan", 6, "chu-kerlann.example"},
    {"Centre hospitalier de Roches-en-Armance", "9 rue du Moulin", 4, "ch-roches.example"},
    {"Polyclinique du Val d'Orve", "45 quai des Tanneurs", 1, "polyclinique-valdorve.example"},
    {"Groupe hospitalier de Belfonds", "120 cours des Remparts", 7, "gh-belfonds.example"},
    {"Centre de rééducation des Tanneurs", "6 chemin des Vignes", 3, "cr-tanneurs.example"},
};

// The standard lists leave networks to each team: the demo invents some.
const char *const networks[] = {"Réseau Onco-Armance", "Réseau Cardiologie de l'Orvanne",
                                "Réseau pédiatrique des Trois Rivières", "Réseau Neuro Val d'Orve",
                                "Réseau Gériatrie Littoral"};

// Entries of the standard lists, by name.
const char *const academic = "Académique";
const char *const industrial = "Industriel";
const char *const charity = "Associatif";
const char *const institutional = "Institutionnel";

// type has to be spelled as in the standard list, since lookup() stops the program on an unknown
// name. town is an index from 0 into towns.
struct Sponsor {
    const char *name;
    const char *type; // of promoteur_types
    int town;
    const char *domain;
};

// The position counted from 1 is the promoteurs id, and Protocol's sponsor holds that id, not the
// array index: sponsor 5 is the fifth entry, at index 4. Inserting an entry in the middle would
// move protocols to other sponsors.
const Sponsor sponsors[] = {
    {"CHU de Valbreuse - Direction de la recherche clinique", academic, 0, "chu-valbreuse.example"},
    {"Laboratoires Sorbier-Dumas", industrial, 7, "sorbier-dumas.example"},
    {"Kerlinn Biotech", industrial, 6, "kerlinn-biotech.example"},
    {"Fondation Arcadie pour la recherche médicale", charity, 7, "fondation-arcadie.example"},
    {"Groupe coopérateur Onco-Armance", academic, 4, "onco-armance.example"},
    {"Ondaline Thérapeutique", industrial, 2, "ondaline.example"},
    {"Institut de cancérologie de Saint-Aurèle", academic, 2, "ic-saint-aurele.example"},
    {"Association Cœur et Souffle", charity, 5, "coeur-et-souffle.example"},
    {"Quervia Santé", industrial, 3, "quervia-sante.example"},
    {"Agence régionale de recherche en santé d'Orvanne", institutional, 1, "arrs-orvanne.example"},
    {"Laboratoires Vaillière", industrial, 0, "vailliere.example"},
    {"Centre hospitalier de Montclar-sur-Orve", academic, 1, "ch-montclar.example"},
};

struct Protocol {
    const char *name;
    const char *title;
    int sponsor;       // 0: none, listed with an empty cell
    const char *phase; // null: none, as for sponsor 0
    const char *trialType;
    const char *state;
    // Both durations are in months and are added up for duree_total: 36 and 60 give 96.
    int inclusionMonths;
    int followUpMonths;
    const char *themes;
    // Feeds the internal code, the EudraCT and hospital numbers, and the year from which the dates
    // of the centres are counted.
    int year;
    // Must not exceed the number of establishments: addStudies() draws until it has this many
    // different ones and would otherwise loop forever.
    int centres;
};

// Besides naming a lookup entry, this one is compared with a protocol's type to decide whether it
// gets a EudraCT number.
const char *const drug = "Interventionnel médicament";
const char *const device = "Interventionnel dispositif médical";
const char *const otherIntervention = "Interventionnel hors produit de santé";
const char *const minimalRisk = "Interventionnel à risques et contraintes minimes";
const char *const observational = "Observationnel";
const char *const notApplicable = "Non applicable";

// These two states have names because code branches on them: they decide how far the centres have
// got and what status patients receive. The other states are plain text in the table below.
const char *const preparing = "En préparation";
const char *const closed = "Clos";

const Protocol protocols[] = {
    {"ORVELIA",
     "Étude de phase III randomisée comparant une chimiothérapie adjuvante courte "
     "à un schéma standard dans le cancer du sein localisé",
     5, "Phase III", drug, "Inclusions en cours", 36, 60, "Cancérologie", 2019, 4},
    {"CARDIOSTEP",
     "Évaluation d'un programme de réadaptation cardiaque à domicile après "
     "infarctus du myocarde",
     8, nullptr, otherIntervention, "Inclusions en cours", 24, 12, "Cardiologie", 2021, 3},
    {"NEUROPAL",
     "Étude observationnelle du parcours de soins des patients atteints de la "
     "maladie de Parkinson à un stade avancé",
     1, nullptr, observational, "Suivi en cours", 18, 24, "Neurologie,Gériatrie", 2018, 3},
    {"PEDIAVAX", "Tolérance et immunogénicité d'un schéma vaccinal simplifié chez le nourrisson", 3, "Phase II", drug,
     preparing, 12, 18, "Pédiatrie,Maladies infectieuses", 2024, 2},
    {"GERIACT",
     "Impact d'une évaluation gériatrique standardisée sur la perte d'autonomie à "
     "six mois des patients de plus de 75 ans hospitalisés",
     12, notApplicable, otherIntervention, "Inclusions en cours", 24, 6, "Gériatrie", 2022, 2},
    {"HEPATIS",
     "Essai de phase II d'une association d'antiviraux chez les patients co-infectés "
     "par les virus des hépatites B et C",
     6, "Phase II", drug, closed, 18, 12, "Gastro-entérologie,Maladies infectieuses", 2016, 3},
    {"PNEUMOCARE",
     "Suivi télé-assisté des patients atteints de bronchopneumopathie chronique "
     "obstructive après une exacerbation",
     10, nullptr, minimalRisk, "Inclusions en cours", 24, 12, "Pneumologie", 2022, 2},
    {"RHUMAVIE",
     "Efficacité d'un anti-TNF administré à dose réduite dans la polyarthrite "
     "rhumatoïde en rémission",
     11, "Phase IV", drug, "Inclusions closes", 24, 24, "Rhumatologie", 2020, 3},
    {"PODODIAB",
     "Prévention des amputations par un dépistage podologique systématique chez le "
     "patient diabétique",
     0, nullptr, minimalRisk, "Suspendu", 30, 12, "Nutrition", 2021, 2},
    {"ONCODIGEST",
     "Étude de phase I/II d'escalade de dose d'une thérapie ciblée dans "
     "l'adénocarcinome gastrique métastatique",
     7, "Phase I/II", drug, "Inclusions en cours", 24, 24, "Cancérologie,Gastro-entérologie", 2023, 2},
    {"NUTRIDOM",
     "Dénutrition à domicile : étude médico-économique d'un accompagnement "
     "diététique renforcé",
     4, nullptr, otherIntervention, "Suivi en cours", 12, 12, "Nutrition,Gériatrie", 2020, 2},
    {"SEPSIS-RAPIDE",
     "Diagnostic rapide des bactériémies par amplification génique au lit du "
     "patient aux urgences",
     2, notApplicable, device, "Inclusions en cours", 18, 1, "Maladies infectieuses", 2023, 3},
    {"AVC-RETOUR",
     "Retour précoce à domicile après accident vasculaire cérébral : étude de "
     "cohorte multicentrique",
     1, nullptr, observational, closed, 24, 12, "Neurologie", 2015, 3},
    {"DOULEUR-PED",
     "Évaluation de la douleur post-opératoire chez l'enfant par une échelle "
     "auto-administrée sur tablette",
     0, nullptr, nullptr, preparing, 12, 1, "Pédiatrie", 2025, 1},
    {"IMMUNOLYM",
     "Essai de phase III d'immunothérapie de maintenance dans le lymphome "
     "folliculaire",
     9, "Phase III", drug, "Inclusions en cours", 36, 48, "Cancérologie", 2021, 4},
    {"SOMMEIL-AGE",
     "Apnées du sommeil chez le sujet âgé : étude de prévalence en "
     "établissement d'hébergement",
     4, nullptr, observational, "Inclusions closes", 12, 6, "Pneumologie,Gériatrie", 2019, 2},
};

struct Person {
    const char *surname;
    const char *firstName;
    int establishment; // index of the workplace
};

// The first person is the user of the program (utilisateurs row 1).
const Person people[] = {
    {"Martel", "Claire", 0},    {"Lemoine", "Julien", 0},    {"Garnier", "Sophie", 0},   {"Faure", "Mathieu", 1},
    {"Rousseau", "Élodie", 1},  {"Chevalier", "Nicolas", 1}, {"Perrin", "Camille", 2},   {"Morel", "Antoine", 2},
    {"Girard", "Aurélie", 3},   {"Mercier", "Thomas", 3},    {"Blanchard", "Hélène", 3}, {"Gauthier", "François", 4},
    {"Renaud", "Manon", 4},     {"Lefèvre", "Guillaume", 5}, {"Aubert", "Céline", 5},    {"Marchand", "Benoît", 5},
    {"Barbier", "Inès", 6},     {"Brun", "Olivier", 6},      {"Roux", "Léa", 7},         {"Fontaine", "Sébastien", 7},
    {"Dufour", "Agnès", 8},     {"Picard", "Jérôme", 8},     {"Vasseur", "Noémie", 8},   {"Leclerc", "Damien", 9},
    {"Bertin", "Maëlle", 9},    {"Delaunay", "Yves", 0},     {"Hamon", "Gaëlle", 2},     {"Jourdan", "Rémi", 4},
    {"Lacroix", "Bérénice", 6}, {"Masson", "Étienne", 9},
};

// Picked with id % 4, so sponsor 1 takes the second text and sponsor 4 the first. The divisor is
// written out where it is used: a shorter array would be read past its end, and added texts would
// stay unused until it is raised.
const char *const sponsorComments[] = {
    "<p>Contrat cadre signé ; les avenants passent par la cellule juridique.</p>",
    "<p>Interlocuteur principal : chef de projet clinique. Monitoring <b>trimestriel</b>.</p>",
    "<p>Envoi des CRF papier par courrier, pas de saisie électronique.</p>",
    "<p>Facturation des surcoûts à la fin de chaque année civile.</p>",
};

const char *const protocolComments[] = {
    "<p>Visite de mise en place faite dans les centres ouverts.</p>",
    "<p>Amendement n° 2 en attente d'avis du comité d'éthique.</p>",
    "<p>Randomisation centralisée par serveur vocal ; penser à <i>l'astreinte</i> du week-end.</p>",
    "<p>Recrutement plus lent que prévu, point avec le promoteur en fin de trimestre.</p>",
};

// Picked with id % 3 in addStudies(), so the length and that divisor have to change together.
const char *const centreComments[] = {
    "<p>Pharmacie à prévenir avant chaque inclusion.</p>",
    "<p>Investigateur principal absent en août ; co-investigateur désigné.</p>",
    "<p>Convention hospitalière signée, annexe financière en relecture.</p>",
};

// Makes text fit for an email address or the end of a link: "SEPSIS-RAPIDE" becomes
// "sepsis-rapide".
QString asciiLower(const QString &text)
{
    QString ascii;
    // Form D splits an accented letter into its base letter and a combining mark. "é" arrives as
    // "e" followed by the accent, and the accent is dropped because it is neither letter nor
    // digit.
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        // The limit of 128 also drops letters that do not decompose, such as "œ". Apostrophes and
        // other punctuation match neither branch and disappear, while spaces and hyphens both
        // become hyphens.
        if (c.isLetterOrNumber() && c.unicode() < 128)
            ascii += c.toLower();
        else if (c == '-' || c == ' ')
            ascii += '-';
    }
    return ascii;
}

class Builder
{
public:
    QList<DemoData::Row> rows;

    // The values are copied into the row before returning, which matters because an
    // initializer_list does not own its elements: they last only as long as the calling statement.
    // Column and value are appended in pairs, keeping both lists the same length and order.
    void add(const QString &table, Values values)
    {
        DemoData::Row row;
        row.table = table;
        for (const auto &value : values) {
            row.columns << QString::fromLatin1(value.first);
            row.values << value.second;
        }
        rows << row;
    }

    int between(int low, int high) { return m_random.bounded(low, high + 1); }
    bool chance(int percent) { return m_random.bounded(100) < percent; }
    QString digits(int count)
    {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QChar('0' + m_random.bounded(10));
        return text;
    }
    QString phone(const char *areaCode)
    {
        return QString("%1 %2 %3 %4 %5").arg(QLatin1String(areaCode), digits(2), digits(2), digits(2), digits(2));
    }

    // A record's columns get states that lean towards valid as the record
    // matures; some records carry no state at all and show as complete.
    void addStates(const QString &table, int id, int validPercent)
    {
        static const QSet<QString> writtenByNoForm = {"thematique", "lien", "nb_patient_prevu",
                                                      "date_reelle_fermeture"};
        for (const Schema::Table &entry : Schema::tables()) {
            if (entry.name != table)
                continue;
            for (const QString &column : entry.columnNames()) {
                if (column == "id" || writtenByNoForm.contains(column))
                    continue;
                const int roll = m_random.bounded(100);
                const int state = roll < validPercent ? 1 : roll < validPercent + (100 - validPercent) * 3 / 4 ? 0 : -1;
                add("fields",
                    {{"table_name", table},
                     {"field_name", column},
                     {"field_id", QString::number(id)},
                     {"state", state}});
            }
        }
    }

    // A field's state, whatever addStates gave it.
    void setState(const QString &table, int id, const QString &field, int state)
    {
        const QString record = QString::number(id);
        for (DemoData::Row &row : rows) {
            if (row.table == "fields" && row.values.value(0).toString() == table
                && row.values.value(1).toString() == field && row.values.value(2).toString() == record) {
                row.values[3] = state;
                return;
            }
        }
        add("fields", {{"table_name", table}, {"field_name", field}, {"field_id", record}, {"state", state}});
    }

private:
    // The constant seed repeats the same sequence of draws at each run. Another seed changes which
    // centres open and how many patients exist, and with them the number of rows.
    QRandomGenerator m_random{20240611};
};

// Comes first because later rows hold these ids. The networks are numbered 1 to 5 here, the range
// from which addStudies() draws a centre's network.
void addLookups(Builder &b)
{
    b.rows << LookupData::rows();
    int id = 0;
    for (const char *name : networks)
        b.add("reseaux", {{"id", ++id}, {"nom", QString::fromUtf8(name)}});
}

void addPeople(Builder &b)
{
    int id = 0;
    for (const Person &person : people) {
        ++id;
        const Establishment &place = establishments[person.establishment];
        const Town &town = towns[place.town];
        const QString surname = QString::fromUtf8(person.surname);
        const QString firstName = QString::fromUtf8(person.firstName);
        b.add("annuaires",
              {{"id", id},
               {"nom", surname},
               {"prenom", firstName},
               {"adresse", QString::fromUtf8(place.street)},
               {"code_postal", QString::fromUtf8(town.postcode)},
               {"ville", QString::fromUtf8(town.name)},
               {"pays", QStringLiteral("France")},
               {"telephone", b.phone(town.areaCode)},
               {"telephone2", b.chance(40) ? QVariant(b.phone("06")) : noText},
               {"poste", b.chance(70) ? QVariant(QString::number(b.between(4000, 4999))) : noText},
               {"fax", b.chance(30) ? QVariant(b.phone(town.areaCode)) : noText},
               {"email",
                QString("%1.%2@%3").arg(asciiLower(firstName), asciiLower(surname), QLatin1String(place.domain))}});
    }
    b.add("utilisateurs", {{"id", 1}, {"pseudo", QStringLiteral("cmartel")}, {"annuaire_id", 1}});
}

void addSponsorsAndPlaces(Builder &b)
{
    int id = 0;
    for (const Sponsor &sponsor : sponsors) {
        ++id;
        const Town &town = towns[sponsor.town];
        const QString domain = QString::fromLatin1(sponsor.domain);
        b.add("promoteurs",
              {{"id", id},
               {"nom", QString::fromUtf8(sponsor.name)},
               {"promoteur_type_id", lookup("promoteur_types", sponsor.type)},
               {"commentaire", b.chance(70) ? QVariant(QString::fromUtf8(sponsorComments[id % 4])) : noText},
               {"region", QString::fromUtf8(town.region)},
               {"rue", QString("%1 %2").arg(b.between(1, 140)).arg(QString::fromUtf8(streets[id % 12]))},
               {"code_postal", QString::fromUtf8(town.postcode)},
               {"ville", QString::fromUtf8(town.name)},
               {"pays", QStringLiteral("France")},
               {"telephone", b.phone(town.areaCode)},
               {"fax", b.chance(50) ? QVariant(b.phone(town.areaCode)) : noText},
               {"email", "recherche.clinique@" + domain},
               {"website", "https://www." + domain}});
    }
    id = 0;
    for (const Establishment &place : establishments) {
        const Town &town = towns[place.town];
        b.add("etablissements",
              {{"id", ++id},
               {"nom", QString::fromUtf8(place.name)},
               {"adresse",
                QString("%1, %2 %3")
                    .arg(QString::fromUtf8(place.street), QString::fromUtf8(town.postcode),
                         QString::fromUtf8(town.name))}});
    }
}

struct CentreRow {
    int id;
    int protocol;
    int establishment; // index into establishments
    QString numero;
    bool recruiting;
    QDate opening; // null until the centre opens
};

QList<CentreRow> addStudies(Builder &b)
{
    QList<CentreRow> centres;
    int id = 0;
    int sequence = 0;
    for (const Protocol &protocol : protocols) {
        ++id;
        const QString state = QString::fromUtf8(protocol.state);
        // EudraCT numbers medicinal-product trials only.
        const bool european = qstrcmp(protocol.trialType, drug) == 0;
        b.add("protocoles",
              {{"id", id},
               {"nom", QString::fromUtf8(protocol.name)},
               {"code", QString("RC-%1-%2").arg(protocol.year).arg(++sequence, 3, 10, QChar('0'))},
               {"titre", QString::fromUtf8(protocol.title)},
               {"numero_eudract",
                european ? QVariant(QString("%1-%2-%3").arg(protocol.year).arg(b.digits(6), b.digits(2))) : noText},
               {"numero_chu", QString("CHU%1-%2").arg(protocol.year % 100, 2, 10, QChar('0')).arg(b.digits(3))},
               {"etat", state},
               {"promoteur_id", intOrNull(protocol.sponsor)},
               {"phase_id", lookup("phases", protocol.phase)},
               {"type_essaie_id", lookup("type_essaies", protocol.trialType)},
               {"commentaire", b.chance(75) ? QVariant(QString::fromUtf8(protocolComments[id % 4])) : noText},
               {"duree_inclusion", protocol.inclusionMonths},
               {"duree_suivi", protocol.followUpMonths},
               {"duree_total", protocol.inclusionMonths + protocol.followUpMonths},
               {"thematique", QString::fromUtf8(protocol.themes)},
               {"lien",
                QString("https://essais-cliniques.example.org/%1").arg(asciiLower(QString::fromUtf8(protocol.name)))},
               {"nb_patient_cible", 5 * protocol.centres * b.between(3, 5)},
               {"date_debut_inclusion", QDate(protocol.year, 7, 1)}});

        // Each centre of a protocol sits in a different establishment.
        QList<int> places;
        while (places.size() < protocol.centres) {
            const int place = b.between(0, int(std::size(establishments)) - 1);
            if (!places.contains(place))
                places << place;
        }
        for (int k = 0; k < places.size(); ++k)
            centres << CentreRow{0, id, places[k], QString("%1").arg(k + 1, 2, 10, QChar('0')), false, QDate()};
    }

    id = 0;
    for (CentreRow &centre : centres) {
        centre.id = ++id;
        const Protocol &protocol = protocols[centre.protocol - 1];
        const QDate start(protocol.year, b.between(1, 12), b.between(1, 28));
        const QDate selection = start.addDays(b.between(0, 60));
        const QDate signature = selection.addDays(b.between(30, 120));
        const QDate opening = signature.addDays(b.between(15, 90));
        const bool isPreparing = qstrcmp(protocol.state, preparing) == 0;
        const bool isClosed = qstrcmp(protocol.state, closed) == 0;
        // A recruiting protocol keeps some centres waiting for their opening.
        const bool open = !isPreparing && (isClosed || b.chance(75));
        const bool signedUp = open || (!isPreparing && b.chance(50));
        const QString state = isClosed ? "Fermé" : open ? "Ouvert" : signedUp ? "Signé" : "En sélection";
        centre.recruiting = open;
        if (open)
            centre.opening = opening;
        b.add("centres",
              {{"id", centre.id},
               {"numero", centre.numero},
               {"etat", state},
               {"protocole_id", centre.protocol},
               {"etablissement_id", centre.establishment + 1},
               {"reseau_id", b.chance(80) ? QVariant(b.between(1, int(std::size(networks)))) : noInt},
               {"date_signature", signedUp ? QVariant(signature) : noDate},
               {"date_selection", selection},
               {"date_ouverture", open ? QVariant(opening) : noDate},
               {"commentaire", b.chance(50) ? QVariant(QString::fromUtf8(centreComments[centre.id % 3])) : noText},
               {"nb_patient_prevu", b.chance(85) ? QVariant(5 * b.between(1, 8)) : noInt},
               {"date_reelle_fermeture", isClosed ? QVariant(opening.addDays(b.between(400, 1200))) : noDate}});
    }
    return centres;
}

// Patients consent through the protocol's inclusion period, each centre at
// its own pace, are included within three weeks, and a few leave early; a
// closed protocol's have all ended their follow-up.
void addPatients(Builder &b, const QList<CentreRow> &centres, QList<int> *patientIds)
{
    int id = 0;
    for (const CentreRow &centre : centres) {
        if (!centre.recruiting)
            continue;
        const Protocol &protocol = protocols[centre.protocol - 1];
        const bool isClosed = qstrcmp(protocol.state, closed) == 0;
        const int count = b.between(2, 9);
        const int period = 30 * std::max(protocol.inclusionMonths, 6);
        QList<int> days;
        for (int n = 0; n < count; ++n)
            days << b.between(0, period * b.between(60, 140) / 100);
        std::sort(days.begin(), days.end());
        for (int n = 1; n <= count; ++n) {
            const QDate consent = centre.opening.addDays(days.at(n - 1));
            const bool screening = !isClosed && n == count && b.chance(40);
            const QDate inclusion = screening ? QDate() : consent.addDays(b.between(0, 21));
            const bool left = !screening && b.chance(10);
            const char *status = screening ? "Pré-inclusion"
                : isClosed && !left        ? "Terminé"
                : left                     ? "Sorti prématurément"
                : b.chance(50)             ? "Inclus"
                                           : "En suivi";
            const QDate end = left ? inclusion.addDays(b.between(30, 300))
                : isClosed         ? inclusion.addMonths(std::max(protocol.followUpMonths, 1))
                                   : QDate();
            b.add("patients",
                  {{"id", ++id},
                   {"centre_id", centre.id},
                   {"numero",
                    QString("%1-%2-%3").arg(QString::fromUtf8(protocol.name), centre.numero).arg(n, 3, 10, QChar('0'))},
                   {"status", lookup("statuts_patient", status)},
                   {"date_consentement", consent},
                   {"date_inclusion", inclusion.isValid() ? QVariant(inclusion) : noDate},
                   {"date_fin", end.isValid() ? QVariant(end) : noDate},
                   {"motif_fin",
                    left           ? QVariant(QString::fromUtf8("Retrait du consentement"))
                        : isClosed ? QVariant(QString::fromUtf8("Fin du suivi"))
                                   : noText}});
            *patientIds << id;
        }
    }
}

// Returns the last id given, which equals the number of rows because ids count from 1.
// addTracking() uses it as the id of the last staff row.
int addStaff(Builder &b, const QList<CentreRow> &centres)
{
    int id = 0;
    for (const CentreRow &centre : centres) {
        QList<int> staff;
        for (int person = 0; person < int(std::size(people)); ++person) {
            // The first person found at the establishment is taken without a draw, later ones with
            // an even chance. A centre therefore has staff as long as someone in people works at
            // its establishment.
            if (people[person].establishment == centre.establishment && (staff.isEmpty() || b.chance(50)))
                staff << person + 1;
        }
        // The user follows a share of the centres as research associate.
        if (!staff.contains(1) && b.chance(35))
            staff << 1;
        for (int person : staff)
            b.add("annuaires_centres", {{"id", ++id}, {"centre_id", centre.id}, {"annuaire_id", person}});
    }
    return id;
}

void addTracking(Builder &b, int centreCount, const QList<int> &patientIds, int staffCount)
{
    const std::pair<const char *, QList<int>> followed[] = {
        {"protocoles", {1, 2, 10, 15}}, {"centres", {1, 2, 5, centreCount}},
        {"promoteurs", {5, 8}},         {"patients", {patientIds.value(0), patientIds.value(4), patientIds.value(11)}},
        {"annuaires", {2, 7}},          {"annuaires_centres", {1, staffCount}},
    };
    int id = 0;
    for (const auto &table : followed) {
        for (int record : table.second) {
            if (record > 0)
                b.add("table_monitors",
                      {{"id", ++id},
                       {"table_nom", QString::fromLatin1(table.first)},
                       {"table_id", QString::number(record)},
                       {"utilisateur_id", 1}});
        }
    }

    for (int i = 1; i <= int(std::size(sponsors)); ++i)
        b.addStates("promoteurs", i, b.between(30, 95));
    for (int i = 1; i <= int(std::size(protocols)); ++i) {
        b.addStates("protocoles", i, b.between(20, 95));
        // Only a medicinal-product trial has an EudraCT number.
        if (qstrcmp(protocols[i - 1].trialType, drug) != 0)
            b.setState("protocoles", i, "numero_eudract", FieldStates::NotApplicable);
    }
    for (int i = 1; i <= int(std::size(establishments)); ++i)
        b.addStates("etablissements", i, 90);
    for (int i = 1; i <= centreCount; ++i)
        b.addStates("centres", i, b.between(10, 100));
    for (int i = 1; i <= int(std::size(people)); ++i) {
        if (i % 3 != 0)
            b.addStates("annuaires", i, b.between(50, 100));
    }
    for (int i : patientIds) {
        if (i % 3 != 0)
            b.addStates("patients", i, b.between(0, 100));
    }
}

// A few questions in each status, asked by the monitor over the last weeks
// and answered by the centres' coordinators, so that the work list and the
// forms show them in a first session; one patient verified and locked.
void addQuestions(Builder &b, const QList<int> &patientIds)
{
    struct Step {
        const char *kind;
        const char *login;
        int daysAgo;
        const char *body;
    };
    struct Question {
        const char *table;
        int record;
        const char *field;
        const char *label;
        int status;
        const char *outcome;
        QList<Step> steps;
    };
    const QList<Question> questions = {
        {"patients",
         patientIds.value(0),
         "date_inclusion",
         "date d'inclusion",
         0,
         nullptr,
         {{"question", "mdurand", 12,
           "La date d'inclusion précède la visite de sélection du cahier source : à vérifier."}}},
        {"patients",
         patientIds.value(4),
         "date_consentement",
         "date du consentement",
         0,
         nullptr,
         {{"question", "mdurand", 3, "Le formulaire de consentement signé n'est pas au classeur investigateur."}}},
        {"protocoles",
         1,
         "numero_eudract",
         "n° EudraCT",
         1,
         nullptr,
         {{"question", "mdurand", 20, "Le numéro ne correspond pas à celui de l'autorisation."},
          {"answer", "cmartel", 18,
           "Le promoteur a envoyé l'autorisation modifiée : le numéro sera corrigé à réception."}}},
        {"centres",
         1,
         "date_ouverture",
         "ouverture",
         1,
         nullptr,
         {{"question", "mdurand", 9, "Pas de compte rendu de la visite de mise en place pour cette date."},
          {"answer", "cmartel", 7,
           "La visite a eu lieu en visio ; le compte rendu est dans le classeur depuis hier."}}},
        {"patients",
         patientIds.value(11),
         "motif_fin",
         "motif de fin",
         2,
         "corrected",
         {{"question", "mdurand", 30, "Le motif de fin n'est pas celui du courrier de l'investigateur."},
          {"answer", "cmartel", 27, "Corrigé : retrait du consentement, comme dans le courrier."},
          {"close", "cmartel", 27, ""}}},
        {"protocoles",
         2,
         "titre",
         "titre",
         2,
         "validated",
         {{"question", "mdurand", 45, "Le titre diffère de la version 3 du protocole."},
          {"answer", "cmartel", 44, "C'est le titre de l'amendement 2, la version en vigueur."},
          {"close", "mdurand", 40, "Vu avec l'amendement : le titre est juste."}}},
    };
    const QDateTime today(QDate::currentDate(), QTime(9, 30), QTimeZone::utc());
    const auto at = [&](int daysAgo) { return today.addDays(-daysAgo).toString("yyyy-MM-dd HH:mm:ss.zzz"); };
    const QVariant none(QMetaType::fromType<QString>());
    int id = 0;
    for (const Question &question : questions) {
        if (question.record <= 0)
            continue;
        ++id;
        const Step &first = question.steps.constFirst();
        const Step &last = question.steps.constLast();
        b.add("questions",
              {{"id", id},
               {"table_name", QString::fromLatin1(question.table)},
               {"record_id", question.record},
               {"field_name", QString::fromLatin1(question.field)},
               {"field_label", QString::fromUtf8(question.label)},
               {"status", question.status},
               {"outcome", question.outcome ? QVariant(QString::fromLatin1(question.outcome)) : none},
               {"asked_by", QVariant(QMetaType::fromType<int>())},
               {"asked_login", QString::fromLatin1(first.login)},
               {"asked_at", at(first.daysAgo)},
               {"last_at", at(last.daysAgo)},
               {"closed_at", question.status == 2 ? QVariant(at(last.daysAgo)) : none}});
        for (const Step &step : question.steps)
            b.add("question_messages",
                  {{"question_id", id},
                   {"kind", QString::fromLatin1(step.kind)},
                   {"body", *step.body ? QVariant(QString::fromUtf8(step.body)) : none},
                   {"user_id", QVariant(QMetaType::fromType<int>())},
                   {"user_login", QString::fromLatin1(step.login)},
                   {"written_at", at(step.daysAgo)}});
        const int state = question.status < 2 ? -1 : QString(question.outcome) == "validated" ? 1 : 0;
        b.setState(question.table, question.record, question.field, state);
    }
    // A patient checked field by field, then locked.
    const int checked = patientIds.value(2);
    if (checked > 0) {
        for (const QString &column : Schema::table("patients")->columnNames()) {
            if (column != "id")
                b.setState("patients", checked, column, 1);
        }
        b.add("record_reviews",
              {{"table_name", QStringLiteral("patients")},
               {"record_id", checked},
               {"verified_login", QStringLiteral("mdurand")},
               {"verified_at", at(15)},
               {"locked_login", QStringLiteral("mdurand")},
               {"locked_at", at(14)}});
    }
    b.add(DatabaseSettings::tableName,
          {{"name", QString::fromLatin1(DatabaseSettings::lockGroup)},
           {"value", QString::fromLatin1(DatabaseSettings::defaultLockGroup)}});
}

} // namespace

QList<DemoData::Row> DemoData::rows()
{
    Builder builder;
    addLookups(builder);
    addPeople(builder);
    addSponsorsAndPlaces(builder);
    const QList<CentreRow> centres = addStudies(builder);
    QList<int> patientIds;
    addPatients(builder, centres, &patientIds);
    const int staffCount = addStaff(builder, centres);
    addTracking(builder, int(centres.size()), patientIds, staffCount);
    addQuestions(builder, patientIds);
    return builder.rows;
}
