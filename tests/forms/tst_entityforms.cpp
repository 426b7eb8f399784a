#include "app/translations.h"
#include "databasetest.h"
#include "fields/abstractfieldwidget.h"
#include "fields/commentfieldwidget.h"
#include "fields/datefieldwidget.h"
#include "fields/fieldlistwidget.h"
#include "fields/modelfieldwidget.h"
#include "fields/stringfieldwidget.h"
#include "forms/annuaireform.h"
#include "forms/centreannuaireform.h"
#include "forms/centreform.h"
#include "forms/etablissementform.h"
#include "forms/patientform.h"
#include "forms/promoteurform.h"
#include "forms/protocoleform.h"
#include "guitest.h"
#include "store/sqlhelper.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// Pairs a form with its field list. Only the form is owned; the list pointer is borrowed and must
// not be used once the form is gone.
struct BuiltForm {
    std::unique_ptr<AbstractForm> form;
    // Stays null when the name is unknown or when the list could not be fetched, which the layout
    // test checks before using it.
    FieldListWidget *list = nullptr;
};

template <typename Form> BuiltForm built()
{
    auto *form = new Form;
    FieldListWidget *list = form->fieldListWidget();
    return {std::unique_ptr<AbstractForm>(form), list};
}

// Maps the form name of a data row to a new form. An unknown name gives a BuiltForm with both
// pointers null, so a new form needs a branch here before a data row can name it.
BuiltForm buildForm(const QString &name)
{
    if (name == "AnnuaireForm")
        return built<AnnuaireForm>();
    if (name == "PromoteurForm")
        return built<PromoteurForm>();
    if (name == "ProtocoleForm")
        return built<ProtocoleForm>();
    if (name == "PatientForm")
        return built<PatientForm>();
    if (name == "EtablissementForm")
        return built<EtablissementForm>();
    if (name == "CentreAnnuaireForm")
        return built<CentreAnnuaireForm>();
    if (name == "CentreForm") {
        // The centre form hands its list out through a slot.
        BuiltForm result{std::make_unique<CentreForm>(), nullptr};
        // The slot is found by its name at run time, so renaming it still compiles but leaves the
        // list null. The direct connection runs it inside this call, which means the returned
        // pointer is in place before the result is handed back.
        QMetaObject::invokeMethod(result.form.get(), "fieldListWidget", Qt::DirectConnection,
                                  Q_RETURN_ARG(FieldListWidget *, result.list));
        return result;
    }
    return {};
}

// The texts of the form's own labels: the header's title, the icon has none.
QStringList headerTexts(AbstractForm *form)
{
    QStringList texts;
    // The search stops at direct children, otherwise labels nested in the field list or in its
    // editors would be mixed in with the header's.
    for (QLabel *label : form->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

// Field labels in row order, sections as "[title]".
QStringList rowLabels(FieldListWidget *list)
{
    QStringList rows;
    for (int row = 0; row < list->treeWidget()->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = list->treeWidget()->topLevelItem(row);
        // Column 1 carries the field name under Qt::UserRole and its label as text. A row with an
        // empty name is a section, whose title sits in column 2: the section General reads as
        // "[General]", while the field telephone2 reads as "telephone secondaire".
        rows << (item->data(1, Qt::UserRole).toString().isEmpty() ? "[" + item->text(2) + "]" : item->text(1));
    }
    return rows;
}

// Takes its argument by value, so the caller's list keeps its order.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Reads a whole column as sorted text, the same order editorDescription gives its items, so both
// sides compare equal whatever order the engine returns. A query that fails or finds nothing gives
// an empty list.
QStringList columnValues(const QString &table, const QString &column)
{
    QStringList values;
    QSqlQuery query("SELECT " + column + " FROM " + table);
    while (query.next())
        values << query.value(0).toString();
    return sorted(values);
}

// A choice list is told by the rows it offers: "ModelFieldWidget(a|b|c)".
QString editorDescription(AbstractFieldWidget *widget)
{
    // Model widgets are described by content and not just by class, so a list filled from the
    // wrong table fails the comparison even though its class is right.
    if (auto *model = qobject_cast<ModelFieldWidget *>(widget)) {
        QStringList items;
        for (int i = 0; i < model->comboBox()->count(); ++i) {
            // The entry without id stands for no choice, not for a row.
            if (model->comboBox()->itemData(i).isValid())
                items << model->comboBox()->itemText(i);
        }
        return "ModelFieldWidget(" + sorted(items).join("|") + ")";
    }
    // Declared without Q_OBJECT, it reports its base's class name.
    if (dynamic_cast<StringFieldWidget *>(widget))
        return "StringFieldWidget";
    return widget->metaObject()->className();
}

// "ModelFieldWidget(table.column)" stands for the rows of that column.
QStringList expectedEditors(const QStringList &editors)
{
    // Only a plain table.column pair matches. "ModelFieldWidget(phases.nom)" becomes
    // "ModelFieldWidget(phase I|phase II|phase III)", whereas a literal such as
    // "ModelFieldWidget(Martel Claire|Roux Paul)" has no dot between two words and passes through
    // unchanged.
    static const QRegularExpression model("^ModelFieldWidget\\((\\w+)\\.(\\w+)\\)$");
    QStringList expected;
    for (const QString &editor : editors) {
        const QRegularExpressionMatch match = model.match(editor);
        expected << (match.hasMatch()
                         ? "ModelFieldWidget(" + columnValues(match.captured(1), match.captured(2)).join("|") + ")"
                         : editor);
    }
    return expected;
}

// Every column of one row as "name=value", NULL told apart from empty.
QStringList rowSnapshot(const QString &table, int id)
{
    // Selecting every column brings in those the form never displays, so a save that damages one
    // of them shows up too. A missing row gives an empty list.
    QSqlQuery query("SELECT * FROM " + table + " WHERE id=" + QString::number(id));
    QStringList columns;
    if (!query.next())
        return columns;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i) {
        // For centre 2 this yields "date_signature=NULL" but "commentaire=", two cases that
        // toString() alone would make identical.
        const QVariant value = record.value(i);
        columns << record.fieldName(i) + "=" + (value.isNull() ? "NULL" : value.toString());
    }
    return columns;
}

} // namespace

class TestEntityForms : public DatabaseTest
{
    Q_OBJECT

private slots:
    void init();

    void layout_data();
    void layout();
    void directorySaveStoresStatesInColumnNameOrder();
    void protocolShowsItsChoicesByIdAndStoresAChange();
    void choicesAddedByAnotherClientAreOfferedAndKept();
    void centreStoresItsPlannedPatients_data();
    void centreStoresItsPlannedPatients();
    void centreChoicesTellCentresApart();
    void untouchedSaveLeavesTheRowAsItWas_data();
    void untouchedSaveLeavesTheRowAsItWas();
    void rulesRefuseWhatCannotBeStored_data();
    void rulesRefuseWhatCannotBeStored();
    void aFieldIsMarkedAsTheUserLeavesIt();
    void everyCheckRunsAsTheFieldIsLeft_data();
    void everyCheckRunsAsTheFieldIsLeft();
    void aCommentIsEditedUnderItsRecordsName();
    void tabGoesOnceThroughEveryFieldInRowOrder_data();
    void tabGoesOnceThroughEveryFieldInRowOrder();
};

void TestEntityForms::init()
{
    // Ids away from row positions, and names unique across tables, so that a
    // choice list on the wrong table or picking by position shows.
    QVERIFY_DB(
        database,
        seed({
            "INSERT INTO promoteur_types (id, nom) VALUES (4, 'academique'), (7, 'industriel')",
            "INSERT INTO promoteurs (id, nom, promoteur_type_id, commentaire, region, rue, code_postal, ville, pays, "
            "telephone, fax, email, website) VALUES "
            "(10, 'Laboratoires Sorbier', 7, '<p>historique</p>', 'Bretagne', '3 rue du Port', '29770', 'Kerlann', "
            "'France', '02 98 00 00 01', '02 98 00 00 02', 'contact@sorbier.example', 'https://sorbier.example'), "
            "(20, 'Fondation Arcadie', 4, '', '', '', '', '', '', '', '', '', ''), "
            "(30, 'Kerlinn Biotech', 7, '', '', '', '', '', '', '', '', '', '')",
            "INSERT INTO phases (id, nom) VALUES (11, 'phase I'), (12, 'phase II'), (13, 'phase III')",
            "INSERT INTO type_essaies (id, nom) VALUES (21, 'interventionnel'), (22, 'observationnel')",
            "INSERT INTO protocoles (id, nom, code, titre, numero_eudract, numero_chu, etat, promoteur_id, phase_id, "
            "type_essaie_id, commentaire, duree_inclusion, duree_suivi, duree_total, thematique, lien) VALUES "
            "(1, 'ORVELIA', 'ORV-19', 'Chimiothérapie adjuvante courte', '2019-001234-56', 'CHU-19-07', 'ouvert', "
            "20, 13, 21, '<b>suivi</b>', 36, 60, 96, 'Cancérologie;Radiothérapie', 'https://orvelia.example'), "
            "(2, 'NEUROPAL', 'NP-21', 'Parcours Parkinson', '', '', 'en préparation', 30, 11, 22, '', 12, 6, 18, "
            "'Neurologie', '')",
            "INSERT INTO etablissements (id, nom, adresse) VALUES (5, 'CHU de Valbreuse', '1 place de l''Hôpital'), "
            "(6, 'Clinique Sainte-Odile', '27 rue de l''Abbaye')",
            "INSERT INTO reseaux (id, nom) VALUES (8, 'Onco-Ouest'), (9, 'Cardio-Est')",
            "INSERT INTO centres (id, numero, etat, protocole_id, etablissement_id, reseau_id, date_signature, "
            "date_selection, date_ouverture, commentaire, nb_patient_prevu, date_reelle_fermeture) VALUES "
            "(1, 'C-01', 'actif', 2, 6, 9, '2021-03-04', NULL, '2021-06-01', '<p>visite</p>', 40, '2024-12-31'), "
            "(2, 'C-02', 'clos', 1, 5, 8, NULL, NULL, NULL, '', NULL, NULL)",
            "INSERT INTO statuts_patient (id, nom) VALUES (0, 'Pré-inclus'), (1, 'Inclus'), (2, 'En suivi'), "
            "(3, 'Fin d''étude')",
            "INSERT INTO patients (id, centre_id, numero, status) VALUES (1, 2, 'P-201', 3)",
            "INSERT INTO annuaires (id, nom, prenom, adresse, code_postal, ville, pays, telephone, telephone2, poste, "
            "fax, email) VALUES (1, 'Martel', 'Claire', '4 rue Haute', '38470', 'Valbreuse', 'France', "
            "'04 76 00 00 01', '06 00 00 00 01', '4412', '04 76 00 00 02', 'claire.martel@chu.example'), "
            "(2, 'Roux', 'Paul', '', '', 'Nantes', '', '', '', '', '', '')",
            "INSERT INTO annuaires_centres (id, centre_id, annuaire_id) VALUES (3, 2, 2)",
        }));
}

void TestEntityForms::layout_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("editors");

    const QString string = "StringFieldWidget";
    const QString mail = "MailFieldWidget";

    QTest::newRow("directory") << "AnnuaireForm"
                               << "annuaires"
                               << "Personne"
                               << QStringList{"nom",       "prenom",     "adresse", "code_postal", "ville", "pays",
                                              "telephone", "telephone2", "poste",   "email",       "fax"}
                               << QStringList{"nom",
                                              "prenom",
                                              "adresse",
                                              "code postal",
                                              "ville",
                                              "pays",
                                              "telephone principal",
                                              "telephone secondaire",
                                              "numero de poste",
                                              "email",
                                              "fax"}
                               << QStringList{string, string, string, string, string, string,
                                              string, string, string, mail,   string};

    QTest::newRow("sponsor") << "PromoteurForm"
                             << "promoteurs"
                             << "Promoteur" << QStringList{"",
                                                           "nom",
                                                           "promoteur_type_id",
                                                           "commentaire",
                                                           "",
                                                           "region",
                                                           "rue",
                                                           "code_postal",
                                                           "ville",
                                                           "pays",
                                                           "",
                                                           "telephone",
                                                           "fax",
                                                           "email",
                                                           "website"}
                             << QStringList{"[General]", "nom",       "type",        "commentaire", "[Adresse]",
                                            "region",    "rue",       "code_postal", "ville",       "pays",
                                            "[Contact]", "telephone", "fax",         "email",       "website"}
                             << QStringList{string,
                                            "ModelFieldWidget(promoteur_types.nom)",
                                            "CommentFieldWidget",
                                            string,
                                            string,
                                            string,
                                            string,
                                            string,
                                            string,
                                            string,
                                            mail,
                                            "LinkFieldWidget"};

    QTest::newRow("protocol") << "ProtocoleForm"
                              << "protocoles"
                              << "Protocole"
                              << QStringList{"",
                                             "nom",
                                             "code",
                                             "titre",
                                             "numero_eudract",
                                             "numero_chu",
                                             "",
                                             "etat",
                                             "promoteur_id",
                                             "phase_id",
                                             "type_essaie_id",
                                             "thematique",
                                             "lien",
                                             "commentaire",
                                             "",
                                             "duree_inclusion",
                                             "duree_suivi",
                                             "duree_total",
                                             "nb_patient_cible",
                                             "date_debut_inclusion"}
                              << QStringList{"[identification]",
                                             "nom",
                                             "code",
                                             "titre",
                                             QString::fromUtf8("n\u00b0 eudract"),
                                             QString::fromUtf8("n\u00b0 chu"),
                                             "[Caracteristique]",
                                             "etat",
                                             "promoteur",
                                             "phase",
                                             "type essaie",
                                             QString::fromUtf8("thématique"),
                                             "lien",
                                             "commentaire",
                                             "[Suivi]",
                                             "duree inclusion",
                                             "duree suivi",
                                             "duree total",
                                             "patients attendus",
                                             QString::fromUtf8("début des inclusions")}
                              << QStringList{string,
                                             string,
                                             string,
                                             string,
                                             string,
                                             string,
                                             "ModelFieldWidget(promoteurs.nom)",
                                             "ModelFieldWidget(phases.nom)",
                                             "ModelFieldWidget(type_essaies.nom)",
                                             "ThematiqueFieldWidget",
                                             "LinkFieldWidget",
                                             "CommentFieldWidget",
                                             "IntFieldWidget",
                                             "IntFieldWidget",
                                             "IntFieldWidget",
                                             "IntFieldWidget",
                                             "DateFieldWidget"};

    QTest::newRow("patient")
        << "PatientForm"
        << "patients"
        << "Patient"
        << QStringList{"",         "centre_id", "", "numero", "status", "", "date_consentement", "date_inclusion",
                       "date_fin", "motif_fin"}
        << QStringList{"[appartient au centre]",
                       "numero centre",
                       "[patient]",
                       "numero",
                       "status",
                       "[parcours]",
                       "date de consentement",
                       "date d'inclusion",
                       QString::fromUtf8("date de fin d'étude"),
                       QString::fromUtf8("motif de fin d'étude")}
        << QStringList{QString::fromUtf8("ModelFieldWidget(NEUROPAL C-01 — Clinique Sainte-Odile|"
                                         "ORVELIA C-02 — CHU de Valbreuse)"),
                       string,
                       "ModelFieldWidget(statuts_patient.nom)",
                       "DateFieldWidget",
                       "DateFieldWidget",
                       "DateFieldWidget",
                       string};

    QTest::newRow("establishment") << "EtablissementForm"
                                   << "etablissements" << QString::fromUtf8("Établissement")
                                   << QStringList{"nom", "adresse"} << QStringList{"nom", "adresse"}
                                   << QStringList{string, string};

    QTest::newRow("centre staff") << "CentreAnnuaireForm"
                                  << "annuaires_centres"
                                  << "Membre du personnel" << QStringList{"centre_id", "annuaire_id"}
                                  << QStringList{"numero du centre", "intervenant"}
                                  << QStringList{
                                         QString::fromUtf8("ModelFieldWidget(NEUROPAL C-01 — Clinique Sainte-Odile|"
                                                           "ORVELIA C-02 — CHU de Valbreuse)"),
                                         "ModelFieldWidget(Martel Claire|Roux Paul)"};

    QTest::newRow("centre") << "CentreForm"
                            << "centres"
                            << "Centre" << QStringList{"",
                                                       "numero",
                                                       "etat",
                                                       "protocole_id",
                                                       "etablissement_id",
                                                       "reseau_id",
                                                       "nb_patient_prevu",
                                                       "",
                                                       "date_signature",
                                                       "date_selection",
                                                       "date_ouverture",
                                                       "date_reelle_fermeture",
                                                       "",
                                                       "commentaire"}
                            << QStringList{"[information]",
                                           "numero",
                                           "etat",
                                           "protocole",
                                           "etablissement",
                                           "reseau",
                                           QString::fromUtf8("patients prévus"),
                                           "[date]",
                                           "date signature",
                                           "date selection",
                                           "date ouverture",
                                           "date de fermeture",
                                           "[commentaire]",
                                           "commentaire"}
                            << QStringList{string,
                                           string,
                                           "ModelFieldWidget(protocoles.nom)",
                                           "ModelFieldWidget(etablissements.nom)",
                                           "ModelFieldWidget(reseaux.nom)",
                                           "IntFieldWidget",
                                           "DateFieldWidget",
                                           "DateFieldWidget",
                                           "DateFieldWidget",
                                           "DateFieldWidget",
                                           "CommentFieldWidget"};
}

void TestEntityForms::layout()
{
    QFETCH(QString, form);
    QFETCH(QString, table);
    QFETCH(QString, title);
    QFETCH(QStringList, names);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, editors);

    const BuiltForm built = buildForm(form);
    QVERIFY(built.form);
    QVERIFY(built.list);
    // Finding the same list among the form's children shows that it lives in the form's object
    // tree, and so is deleted along with the form.
    QCOMPARE(built.form->findChild<FieldListWidget *>(), built.list);
    QCOMPARE(built.list->table(), table);
    // Comparing the whole list also demands that the title be the only direct label with text.
    QCOMPARE(headerTexts(built.form.get()), QStringList{title});
    QCOMPARE(built.list->fieldNames(), names);
    QCOMPARE(rowLabels(built.list), labels);

    QStringList shownEditors;
    for (const QString &name : names) {
        // Sections have no name to look an editor up by. Leaving them out keeps this list aligned
        // with the editors column.
        if (!name.isEmpty())
            shownEditors << editorDescription(built.list->fieldWidget(name));
    }
    // The table.column entries are resolved now, from the same rows the form had available when it
    // was built.
    QCOMPARE(shownEditors, expectedEditors(editors));
}

void TestEntityForms::directorySaveStoresStatesInColumnNameOrder()
{
    AnnuaireForm form;
    form.load(SqlHelper::recordById("annuaires", 1));
    QCOMPARE(form.fieldListWidget()->fieldValue("email").toString(), QString("claire.martel@chu.example"));
    form.fieldListWidget()->setFieldValue("ville", "Grenoble");
    form.fieldListWidget()->stateButton("email")->click();
    QVERIFY(form.save());

    QCOMPARE(TestDatabase::scalar("SELECT ville FROM annuaires WHERE id=1").toString(), QString("Grenoble"));
    QCOMPARE(TestDatabase::scalar("SELECT nom FROM annuaires WHERE id=1").toString(), QString("Martel"));
    // An edit writes the state it changed, and only that one.
    QCOMPARE(TestDatabase::scalar("SELECT COUNT(*) FROM fields WHERE table_name='annuaires' AND field_id='1'").toInt(),
             1);
    QCOMPARE(TestDatabase::scalar("SELECT state FROM fields WHERE table_name='annuaires' AND field_id='1' "
                                  "AND field_name='email'")
                 .toInt(),
             1);

    // A new record gets one state per field; only SQLite's rowid shows the
    // insertion order, elsewhere the set.
    form.load(SqlHelper::emptyRecord("annuaires"));
    form.fieldListWidget()->setFieldValue("nom", "Nouveau");
    QVERIFY(form.save());
    const QString newId = QString::number(TestDatabase::scalar("SELECT MAX(id) FROM annuaires").toInt());
    const bool ordered = TestDatabase::isSqlite();
    QSqlQuery query;
    QVERIFY_SQL(query,
                exec("SELECT field_name FROM fields WHERE table_name='annuaires' AND field_id='" + newId + "'"
                     + (ordered ? " ORDER BY rowid" : "")));
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    if (!ordered)
        names.sort();
    QCOMPARE(names,
             QStringList({"adresse", "code_postal", "email", "fax", "nom", "pays", "poste", "prenom", "telephone",
                          "telephone2", "ville"}));
}

void TestEntityForms::protocolShowsItsChoicesByIdAndStoresAChange()
{
    ProtocoleForm form;
    FieldListWidget *list = form.fieldListWidget();
    // The cast is unchecked, so the lambda may only be given fields edited by a ModelFieldWidget,
    // as the protocol row of the layout test expects for these three.
    auto combo = [list](const QString &name) {
        return static_cast<ModelFieldWidget *>(list->fieldWidget(name))->comboBox();
    };
    form.load(SqlHelper::recordById("protocoles", 1));
    // Protocol 1 refers to sponsor 20, phase 13 and type 21, and each box must show the name
    // stored under that id.
    QCOMPARE(combo("promoteur_id")->currentText(), QString("Fondation Arcadie"));
    QCOMPARE(combo("phase_id")->currentText(), QString("phase III"));
    QCOMPARE(combo("type_essaie_id")->currentText(), QString("interventionnel"));

    // A second protocol replaces every choice.
    form.load(SqlHelper::recordById("protocoles", 2));
    QCOMPARE(combo("promoteur_id")->currentText(), QString("Kerlinn Biotech"));
    QCOMPARE(combo("phase_id")->currentText(), QString("phase I"));
    QCOMPARE(combo("type_essaie_id")->currentText(), QString("observationnel"));

    // findText() matches the whole text by default, so "phase II" cannot land on "phase III". The
    // entry found belongs to id 12, the value expected in the table after the save.
    combo("phase_id")->setCurrentIndex(combo("phase_id")->findText("phase II"));
    QVERIFY(form.save());
    QCOMPARE(TestDatabase::scalar("SELECT phase_id FROM protocoles WHERE id=2").toInt(), 12);
    QCOMPARE(TestDatabase::scalar("SELECT promoteur_id FROM protocoles WHERE id=2").toInt(), 30);
    QCOMPARE(TestDatabase::scalar("SELECT type_essaie_id FROM protocoles WHERE id=2").toInt(), 22);
    // Protocol 1 was loaded first in this same form, so its unchanged phase shows that the save
    // went to the record loaded last.
    QCOMPARE(TestDatabase::scalar("SELECT phase_id FROM protocoles WHERE id=1").toInt(), 13);
}

// Checks that load() brings in choices created after the form was built. If the lists were filled
// only on construction, sponsor 13 would have no entry to select and the save could lose the
// reference.
void TestEntityForms::choicesAddedByAnotherClientAreOfferedAndKept()
{
    // The form and its choice lists exist before the other client's work.
    ProtocoleForm form;
    // A separate connection plays the other client, so the form gets no hint of the change from
    // its own connection.
    QSqlDatabase other = TestDatabase::openOther("other");
    QVERIFY_SQL(QSqlQuery(other), exec("INSERT INTO promoteurs (id, nom) VALUES (13, 'Institut Belair')"));
    QVERIFY_SQL(QSqlQuery(other), exec("UPDATE protocoles SET promoteur_id = 13 WHERE id = 2"));
    TestDatabase::closeOther("other");

    form.load(SqlHelper::recordById("protocoles", 2));
    auto *promoteur = static_cast<ModelFieldWidget *>(form.fieldListWidget()->fieldWidget("promoteur_id"));
    QCOMPARE(promoteur->comboBox()->currentText(), QString("Institut Belair"));
    // Editing an unrelated field gives the save something to write, and the sponsor must come
    // through that write intact.
    form.fieldListWidget()->setFieldValue("titre", "Parcours Parkinson, phase pilote");
    QVERIFY(form.save());
    QCOMPARE(TestDatabase::scalar("SELECT promoteur_id FROM protocoles WHERE id = 2").toInt(), 13);
    QCOMPARE(TestDatabase::scalar("SELECT titre FROM protocoles WHERE id = 2").toString(),
             QString("Parcours Parkinson, phase pilote"));
}

// Centre 1 starts with 40 planned patients and centre 2 with NULL, so the rows cover replacing a
// number, setting a first one and removing one. An invalid QVariant stands for a cleared field.
void TestEntityForms::centreStoresItsPlannedPatients_data()
{
    QTest::addColumn<int>("centre");
    QTest::addColumn<QVariant>("typed");
    QTest::addColumn<QString>("stored");

    QTest::newRow("changed") << 1 << QVariant(25) << "25";
    QTest::newRow("first set") << 2 << QVariant(8) << "8";
    QTest::newRow("cleared") << 1 << QVariant() << "NULL";
}

void TestEntityForms::centreStoresItsPlannedPatients()
{
    QFETCH(int, centre);
    QFETCH(QVariant, typed);
    QFETCH(QString, stored);

    CentreForm form;
    form.load(SqlHelper::recordById("centres", centre));
    form.fieldListWidget()->setFieldValue("nb_patient_prevu", typed);
    // Checked before the save, to show that setting the value from code counts as a modification
    // of the form.
    QVERIFY(form.isModified());
    QVERIFY(form.save());
    // Looks for the exact entry in the snapshot, so a cleared field has to be stored as NULL; a 0
    // or an empty text would not match.
    QVERIFY(rowSnapshot("centres", centre).contains("nb_patient_prevu=" + stored));
}

void TestEntityForms::centreChoicesTellCentresApart()
{
    // A centre lacking a protocol or an establishment reads without it; a
    // number alone is no protocol's.
    QVERIFY2(database.execWithoutReferences(
                 {"INSERT INTO centres (id, numero, protocole_id, etablissement_id) VALUES "
                  "(3, 'C-03', NULL, 5), (4, 'C-04', 1, NULL), (5, '', 1, 6), (6, 'C-06', 77, 5)"}),
             qPrintable(database.lastError()));
    PatientForm form;
    form.load(SqlHelper::recordById("patients", 1));
    auto *centre = static_cast<ModelFieldWidget *>(form.fieldListWidget()->fieldWidget("centre_id"));
    QStringList texts;
    for (int i = 0; i < centre->comboBox()->count(); ++i)
        texts << centre->comboBox()->itemText(i) + "=" + centre->comboBox()->itemData(i).toString();
    // In the order of the texts, the same on every engine.
    QCOMPARE(texts,
             QStringList({"=", QString::fromUtf8("C-03 — CHU de Valbreuse=3"),
                          QString::fromUtf8("C-06 — CHU de Valbreuse=6"),
                          QString::fromUtf8("NEUROPAL C-01 — Clinique Sainte-Odile=1"),
                          QString::fromUtf8("ORVELIA C-02 — CHU de Valbreuse=2"), "ORVELIA C-04=4",
                          QString::fromUtf8("ORVELIA — Clinique Sainte-Odile=5")}));
    QCOMPARE(centre->comboBox()->currentText(), QString::fromUtf8("ORVELIA C-02 — CHU de Valbreuse"));

    // The whole text picks its centre, case aside.
    centre->comboBox()->setEditText("orvelia c-04");
    QCOMPARE(centre->value().toLongLong(), qlonglong(4));
    QVERIFY(form.save());
    QCOMPARE(TestDatabase::scalar("SELECT centre_id FROM patients WHERE id=1").toInt(), 4);
}

void TestEntityForms::untouchedSaveLeavesTheRowAsItWas_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("id");

    // The protocol and the centre have columns no row shows.
    QTest::newRow("protocol: choices, theme and link") << "ProtocoleForm"
                                                       << "protocoles" << 1;
    QTest::newRow("centre: missing date, planned patients, closing") << "CentreForm"
                                                                     << "centres" << 1;
    QTest::newRow("centre without any date") << "CentreForm"
                                             << "centres" << 2;
    QTest::newRow("sponsor") << "PromoteurForm"
                             << "promoteurs" << 10;
    QTest::newRow("directory") << "AnnuaireForm"
                               << "annuaires" << 1;
    QTest::newRow("patient") << "PatientForm"
                             << "patients" << 1;
    QTest::newRow("centre staff") << "CentreAnnuaireForm"
                                  << "annuaires_centres" << 3;
}

// Loads a record and saves it with no edit in between, then compares every column with its state
// beforehand. This catches editors that alter a value merely by displaying it, such as NULL
// turning into an empty text or rich text being rewritten.
void TestEntityForms::untouchedSaveLeavesTheRowAsItWas()
{
    QFETCH(QString, form);
    QFETCH(QString, table);
    QFETCH(int, id);

    // Taken before the form exists, so that nothing done while building or loading it can slip
    // into the reference.
    const QStringList before = rowSnapshot(table, id);
    QVERIFY(!before.isEmpty());
    // The snapshot looks at one id only; the row count also reveals a save that inserted a copy
    // instead of updating.
    const int rows = TestDatabase::scalar("SELECT COUNT(*) FROM " + table).toInt();
    const BuiltForm built = buildForm(form);
    built.form->load(SqlHelper::recordById(table, id));
    QVERIFY(built.form->save());
    QCOMPARE(rowSnapshot(table, id), before);
    QCOMPARE(TestDatabase::scalar("SELECT COUNT(*) FROM " + table).toInt(), rows);
}

void TestEntityForms::rulesRefuseWhatCannotBeStored_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("id"); // 0: a new record
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("refusal");

    const QString required = QString::fromUtf8("à remplir");
    const QString negative = QString::fromUtf8("ne peut pas être négatif");
    QTest::newRow("protocol without a name")
        << "ProtocoleForm" << 1 << "nom" << QVariant("") << "« nom » : " + required;
    QTest::newRow("negative duration") << "ProtocoleForm" << 1 << "duree_suivi" << QVariant(-3)
                                       << "« duree suivi » : " + negative;
    QTest::newRow("negative planned patients") << "CentreForm" << 1 << "nb_patient_prevu" << QVariant(-1)
                                               << QString::fromUtf8("« patients prévus » : ") + negative;
    QTest::newRow("centre without a protocol")
        << "CentreForm" << 1 << "protocole_id" << QVariant() << "« protocole » : " + required;
    QTest::newRow("opened before signed") << "CentreForm" << 1 << "date_ouverture" << QVariant(QDate(2021, 1, 1))
                                          << QString::fromUtf8("« date ouverture » : ne peut pas précéder "
                                                               "« date signature »");
    QTest::newRow("signature moved after the opening")
        << "CentreForm" << 1 << "date_signature" << QVariant(QDate(2022, 1, 1))
        << QString::fromUtf8("« date ouverture » : ne peut pas précéder « date signature »");
    QTest::newRow("closed before opened") << "CentreForm" << 1 << "date_reelle_fermeture" << QVariant(QDate(2021, 5, 1))
                                          << QString::fromUtf8("« date de fermeture » : ne peut pas précéder "
                                                               "« date ouverture »");
    QTest::newRow("new patient without a number")
        << "PatientForm" << 0 << "centre_id" << QVariant(2) << "« numero » : " + required;
    const QString notYet = QString::fromUtf8("ne peut pas être après aujourd'hui (%1)")
                               .arg(DateFieldWidget::textFor(QDate::currentDate()));
    QTest::newRow("consent tomorrow") << "PatientForm" << 1 << "date_consentement"
                                      << QVariant(QDate::currentDate().addDays(1))
                                      << QString::fromUtf8("« date de consentement » : ") + notYet;
    QTest::newRow("end of study next year")
        << "PatientForm" << 1 << "date_fin" << QVariant(QDate::currentDate().addYears(1))
        << QString::fromUtf8("« date de fin d'étude » : ") + notYet;
    // A server that takes no statement that long: said with its limit,
    // not as a lost connection.
    if (TestDatabase::driver() == "QMYSQL") {
        const qint64 limit = TestDatabase::scalar("SELECT @@max_allowed_packet").toLongLong();
        QTest::newRow("comment past the server's packet limit")
            << "ProtocoleForm" << 1 << "commentaire" << QVariant(QString(limit, 'x'))
            << QString::fromUtf8("ne reçoit pas plus de %1 Mo en une fois (max_allowed_packet)")
                   .arg(QLocale().toString(limit / (1024 * 1024)));
    }
}

void TestEntityForms::rulesRefuseWhatCannotBeStored()
{
    QFETCH(QString, form);
    QFETCH(int, id);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, refusal);

    const BuiltForm built = buildForm(form);
    const QString table = built.list->table();
    built.form->load(id ? SqlHelper::recordById(table, id) : SqlHelper::emptyRecord(table));
    const QStringList before = id ? rowSnapshot(table, id) : QStringList();
    const int rows = TestDatabase::scalar("SELECT COUNT(*) FROM " + table).toInt();
    built.list->setFieldValue(field, value);

    QString told;
    ModalScript script;
    script.then(
        "the refusal", [](QWidget *w) { return qobject_cast<QMessageBox *>(w); },
        [&told](QWidget *w) {
            told = qobject_cast<QMessageBox *>(w)->informativeText();
            ModalScript::close(w);
        });
    QVERIFY(!built.form->save());
    QVERIFY2(script.done(), qPrintable(script.report()));
    QVERIFY2(told.contains(refusal), qPrintable(told));
    // Nothing written.
    QCOMPARE(TestDatabase::scalar("SELECT COUNT(*) FROM " + table).toInt(), rows);
    if (id)
        QCOMPARE(rowSnapshot(table, id), before);
}

void TestEntityForms::aFieldIsMarkedAsTheUserLeavesIt()
{
    ProtocoleForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.load(SqlHelper::recordById("protocoles", 1));
    FieldListWidget *list = form.fieldListWidget();
    AbstractFieldWidget *name = list->fieldWidget("nom");
    auto *edit = name->findChild<QLineEdit *>();
    edit->setFocus();
    edit->clear();
    QCOMPARE(name->ruleProblem(), QString());
    list->fieldWidget("code")->findChild<QLineEdit *>()->setFocus();
    QCOMPARE(name->ruleProblem(), QString::fromUtf8("à remplir"));
    QVERIFY(edit->property("invalidInput").toBool());
    QVERIFY(edit->toolTip().contains(QString::fromUtf8("à remplir")));
    // Filled again, the mark goes when the user leaves.
    edit->setFocus();
    QTest::keyClicks(edit, "ORVELIA");
    list->fieldWidget("code")->findChild<QLineEdit *>()->setFocus();
    QCOMPARE(name->ruleProblem(), QString());
    QVERIFY(!edit->property("invalidInput").toBool());
    // Durations say what they count in.
    auto *unit = list->fieldWidget("duree_total")->findChild<QLabel *>("unitLabel");
    QVERIFY(unit);
    QCOMPARE(unit->text(), QString("mois"));
}

void TestEntityForms::everyCheckRunsAsTheFieldIsLeft_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed"); // "tomorrow": that day, as the field writes it
    QTest::addColumn<QString>("mark");  // in the editor's tooltip once left

    struct Check {
        const char *name;
        const char *form;
        const char *field;
        const char *typed;
        const char *french;
        const char *english;
    };
    QList<Check> checks = {
        {"end before inclusion", "PatientForm", "date_fin", "01/01/1960", "ne peut pas précéder « date d'inclusion »",
         "cannot come before “inclusion date”"},
        {"inclusion tomorrow", "PatientForm", "date_inclusion", "tomorrow", "ne peut pas être après aujourd'hui",
         "cannot be after today"},
        {"a date that does not exist", "PatientForm", "date_consentement", "31/02/2020", "n'existe pas",
         "does not exist"},
        {"name emptied", "ProtocoleForm", "nom", "", "à remplir", "must be filled in"},
        {"negative duration", "ProtocoleForm", "duree_suivi", "-3", "ne peut pas être négatif", "cannot be negative"},
    };
    // SQLite keeps 64 bits in any INTEGER.
    if (!TestDatabase::isSqlite())
        checks.append({"beyond the column", "ProtocoleForm", "duree_total", "99999999999",
                       "dépasse ce que la base accepte", "exceeds what the database accepts"});
    for (const QString language : {"fr", "en"}) {
        for (const Check &check : std::as_const(checks)) {
            QTest::addRow("%s, %s", qPrintable(language), check.name)
                << language << check.form << check.field << check.typed
                << QString::fromUtf8(language == "fr" ? check.french : check.english);
        }
    }
}

void TestEntityForms::everyCheckRunsAsTheFieldIsLeft()
{
    QFETCH(QString, language);
    QFETCH(QString, form);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, mark);

    // The screens of a desktop in that language.
    const QLocale locale(language == "fr" ? "fr_FR" : "en_US");
    QLocale::setDefault(locale);
    Translations::install(qApp, locale);
    const auto untranslated = qScopeGuard([] {
        QLocale::setDefault(QLocale::c());
        for (QTranslator *translator : qApp->findChildren<QTranslator *>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    });
    QVERIFY(database.exec("UPDATE patients SET date_consentement = '2024-02-01', date_inclusion = '2024-03-01' "
                          "WHERE id = 1"));
    const BuiltForm built = buildForm(form);
    built.form->show();
    QVERIFY(QTest::qWaitForWindowActive(built.form.get()));
    built.form->load(SqlHelper::recordById(built.list->table(), 1));
    AbstractFieldWidget *widget = built.list->fieldWidget(field);
    widget->editor()->setFocus();
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor && widget->isAncestorOf(editor));
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->selectAll();
    else
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, typed == "tomorrow" ? DateFieldWidget::textFor(QDate::currentDate().addDays(1)) : typed);
    QCOMPARE(widget->editor()->toolTip().contains(mark), false);

    // Tab goes to what follows the text, the field's own button or the next
    // field: the text is left either way.
    QTest::keyClick(editor, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != editor);
    const QString tip = widget->editor()->toolTip();
    QVERIFY2(tip.contains(mark), qPrintable(tip));
}

void TestEntityForms::aCommentIsEditedUnderItsRecordsName()
{
    CentreForm form;
    form.load(SqlHelper::recordById("centres", 1));
    auto *comment = qobject_cast<CommentFieldWidget *>(form.fieldListWidget()->fieldWidget("commentaire"));
    QVERIFY(comment);
    QCOMPARE(comment->dialogTitle(), QString::fromUtf8("commentaire — centre « C-01 (NEUROPAL) »"));
    form.load(SqlHelper::emptyRecord("centres"));
    QCOMPARE(comment->dialogTitle(), QString::fromUtf8("commentaire — centre (nouveau)"));
}

void TestEntityForms::tabGoesOnceThroughEveryFieldInRowOrder_data()
{
    QTest::addColumn<QString>("form");
    for (const char *form : {"AnnuaireForm", "PromoteurForm", "ProtocoleForm", "PatientForm", "EtablissementForm",
                             "CentreAnnuaireForm", "CentreForm"})
        QTest::newRow(form) << QString(form);
}

void TestEntityForms::tabGoesOnceThroughEveryFieldInRowOrder()
{
    QFETCH(QString, form);
    const BuiltForm built = buildForm(form);
    FieldListWidget *list = built.list;
    QStringList names = list->fieldNames();
    names.removeAll(QString());
    // Shorter than its fields: the form scrolls to each as it is reached.
    built.form->resize(600, 300);
    built.form->show();
    QVERIFY(QTest::qWaitForWindowActive(built.form.get()));
    const auto holding = [list, &names] {
        QWidget *focus = QApplication::focusWidget();
        for (const QString &name : names) {
            QWidget *field = list->fieldWidget(name);
            if (focus && (focus == field || field->isAncestorOf(focus)))
                return name;
        }
        return QString("(%1)").arg(focus ? focus->metaObject()->className() : "nothing");
    };
    list->fieldWidget(names.first())->editor()->setFocus();
    QStringList visited{holding()};
    QStringList unseen;
    for (int i = 1; i < names.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << holding();
        QTreeWidgetItem *item = list->fieldItem(visited.constLast());
        // Its row whole in the view, its last line of pixels on the edge.
        const QRect row = item ? list->treeWidget()->visualItemRect(item) : QRect();
        if (item && (row.top() < 0 || row.bottom() > list->treeWidget()->viewport()->height()))
            unseen << visited.constLast();
    }
    QCOMPARE(visited, names);
    QVERIFY2(unseen.isEmpty(), qPrintable("not shown when reached: " + unseen.join(", ")));
}

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestEntityForms)
#include "tst_entityforms.moc"
