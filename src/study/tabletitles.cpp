#include "tabletitles.h"

#include <QCoreApplication>
#include <QHash>

namespace {

// Listed so that the translation tools find every name; the lookup itself
// goes through the translator.
const char *const tableNames[] = {
    QT_TRANSLATE_NOOP("TableTitles", "promoteurs"),      QT_TRANSLATE_NOOP("TableTitles", "protocoles"),
    QT_TRANSLATE_NOOP("TableTitles", "centres"),         QT_TRANSLATE_NOOP("TableTitles", "patients"),
    QT_TRANSLATE_NOOP("TableTitles", "annuaires"),       QT_TRANSLATE_NOOP("TableTitles", "annuaires_centres"),
    QT_TRANSLATE_NOOP("TableTitles", "etablissements"),  QT_TRANSLATE_NOOP("TableTitles", "utilisateurs"),
    QT_TRANSLATE_NOOP("TableTitles", "promoteur_types"), QT_TRANSLATE_NOOP("TableTitles", "phases"),
    QT_TRANSLATE_NOOP("TableTitles", "type_essaies"),    QT_TRANSLATE_NOOP("TableTitles", "reseaux"),
    QT_TRANSLATE_NOOP("TableTitles", "thematiques"),     QT_TRANSLATE_NOOP("TableTitles", "statuts_patient"),
};

const QHash<QString, const char *> &recordNames()
{
    static const QHash<QString, const char *> names = {
        {"promoteurs", QT_TRANSLATE_NOOP("TableTitles", "promoteur")},
        {"protocoles", QT_TRANSLATE_NOOP("TableTitles", "protocole")},
        {"centres", QT_TRANSLATE_NOOP("TableTitles", "centre")},
        {"patients", QT_TRANSLATE_NOOP("TableTitles", "patient")},
        {"annuaires", QT_TRANSLATE_NOOP("TableTitles", "personne")},
        {"annuaires_centres", QT_TRANSLATE_NOOP("TableTitles", "membre du personnel")},
        {"etablissements", QT_TRANSLATE_NOOP("TableTitles", "établissement")},
        {"utilisateurs", QT_TRANSLATE_NOOP("TableTitles", "utilisateur")},
        {"promoteur_types", QT_TRANSLATE_NOOP("TableTitles", "type de promoteur")},
        {"phases", QT_TRANSLATE_NOOP("TableTitles", "phase")},
        {"type_essaies", QT_TRANSLATE_NOOP("TableTitles", "type d'essai")},
        {"reseaux", QT_TRANSLATE_NOOP("TableTitles", "réseau")},
        {"thematiques", QT_TRANSLATE_NOOP("TableTitles", "thématique")},
        {"statuts_patient", QT_TRANSLATE_NOOP("TableTitles", "statut de patient")},
    };
    return names;
}

// The columns the lists show, under their names or their aliases.
const char *const columnNames[] = {
    QT_TRANSLATE_NOOP("TableTitles", "id"),
    QT_TRANSLATE_NOOP("TableTitles", "nom"),
    QT_TRANSLATE_NOOP("TableTitles", "prenom"),
    QT_TRANSLATE_NOOP("TableTitles", "type"),
    QT_TRANSLATE_NOOP("TableTitles", "region"),
    QT_TRANSLATE_NOOP("TableTitles", "rue"),
    QT_TRANSLATE_NOOP("TableTitles", "code_postal"),
    QT_TRANSLATE_NOOP("TableTitles", "ville"),
    QT_TRANSLATE_NOOP("TableTitles", "pays"),
    QT_TRANSLATE_NOOP("TableTitles", "adresse"),
    QT_TRANSLATE_NOOP("TableTitles", "telephone"),
    QT_TRANSLATE_NOOP("TableTitles", "fax"),
    QT_TRANSLATE_NOOP("TableTitles", "email"),
    QT_TRANSLATE_NOOP("TableTitles", "website"),
    QT_TRANSLATE_NOOP("TableTitles", "etat"),
    QT_TRANSLATE_NOOP("TableTitles", "titre"),
    QT_TRANSLATE_NOOP("TableTitles", "code"),
    QT_TRANSLATE_NOOP("TableTitles", "Promoteur"),
    QT_TRANSLATE_NOOP("TableTitles", "Phase"),
    QT_TRANSLATE_NOOP("TableTitles", "Type"),
    QT_TRANSLATE_NOOP("TableTitles", "numero_eudract"),
    QT_TRANSLATE_NOOP("TableTitles", "numero_chu"),
    QT_TRANSLATE_NOOP("TableTitles", "thematique"),
    QT_TRANSLATE_NOOP("TableTitles", "lien"),
    QT_TRANSLATE_NOOP("TableTitles", "duree_total"),
    QT_TRANSLATE_NOOP("TableTitles", "attendus"),
    QT_TRANSLATE_NOOP("TableTitles", "prevus"),
    QT_TRANSLATE_NOOP("TableTitles", "inclus"),
    QT_TRANSLATE_NOOP("TableTitles", "numero"),
    QT_TRANSLATE_NOOP("TableTitles", "protocole"),
    QT_TRANSLATE_NOOP("TableTitles", "etablissement"),
    QT_TRANSLATE_NOOP("TableTitles", "nb_patient_prevu"),
    QT_TRANSLATE_NOOP("TableTitles", "objectif"),
    QT_TRANSLATE_NOOP("TableTitles", "date_ouverture"),
    QT_TRANSLATE_NOOP("TableTitles", "date_reelle_fermeture"),
    QT_TRANSLATE_NOOP("TableTitles", "status"),
    QT_TRANSLATE_NOOP("TableTitles", "cnu"),
    // The questions' work list.
    QT_TRANSLATE_NOOP("TableTitles", "table"),
    QT_TRANSLATE_NOOP("TableTitles", "fiche"),
    QT_TRANSLATE_NOOP("TableTitles", "champ"),
    QT_TRANSLATE_NOOP("TableTitles", "centre"),
    QT_TRANSLATE_NOOP("TableTitles", "statut"),
    QT_TRANSLATE_NOOP("TableTitles", "age_jours"),
    QT_TRANSLATE_NOOP("TableTitles", "posee_par"),
    QT_TRANSLATE_NOOP("TableTitles", "derniere_activite"),
};

QString translated(const QString &name)
{
    return QCoreApplication::translate("TableTitles", name.toUtf8().constData());
}

} // namespace

QString TableTitles::table(const QString &name)
{
    return translated(name);
}

QString TableTitles::record(const QString &name)
{
    const char *source = recordNames().value(name);
    return source ? QCoreApplication::translate("TableTitles", source) : translated(name);
}

QString TableTitles::form(const QString &name)
{
    const QString word = record(name);
    return word.isEmpty() ? word : word.left(1).toUpper() + word.mid(1);
}

QString TableTitles::column(const QString &name)
{
    return translated(name);
}
