/*
 * Exercises the three-tab centre form against a test database: which tabs it has, which rows its
 * lists show after a load, and what a save writes. init() rebuilds the same rows before each test,
 * so the ids and values in the expectations can be literal. The tests read the lists through their
 * models and the database through separate queries, and the save test compares whole-table dumps
 * taken before and after to show that other tables stay untouched.
 */
#include "browse/centreannuairetablewidget.h"
#include "browse/centrepatienttablewidget.h"
#include "browse/sqltablemodel.h"
#include "fields/fieldlistwidget.h"
#include "forms/centreform.h"
#include "forms/fullcentreform.h"
#include "store/sqlhelper.h"
#include "testdatabase.h"

#include <QLabel>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QTabWidget>
#include <QtTest>

namespace {

// Reads the model's field list, not its rows, so the columns can be checked for an empty list too.
QStringList columnNames(const SqlTableModel *model)
{
    QStringList names;
    for (int i = 0; i < model->fields().count(); ++i)
        names << model->fields().fieldName(i);
    return names;
}

// The listed rows, each as its values joined by "|", sorted.
QStringList listedRows(const SqlTableModel *model)
{
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QSqlRecord record = model->record(row);
        QStringList values;
        for (int i = 0; i < record.count(); ++i)
            values << record.value(i).toString();
        rows << values.join("|");
    }
    // Sorting makes the comparison independent of the order in which the model lists its rows.
    rows.sort();
    return rows;
}

// A whole table as sorted lines, to tell whether anything in it changed.
QStringList tableDump(const QString &table)
{
    QSqlQuery query("SELECT * FROM " + table);
    QStringList rows;
    while (query.next()) {
        QStringList values;
        // NULL gets its own word because toString() would turn it into an empty string and hide a
        // change from NULL to empty.
        for (int i = 0; i < query.record().count(); ++i)
            values << (query.value(i).isNull() ? "NULL" : query.value(i).toString());
        rows << values.join("|");
    }
    rows.sort();
    return rows;
}

} // namespace

class TestFullCentreForm : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs initTestCase() once before the tests, init() before each one and
    // cleanupTestCase() after the last.
    void initTestCase();
    void init();
    void cleanupTestCase();

    void tabsHoldTheCentreItsPatientsAndItsStaff();
    void tabsListTheLoadedCentresRows();
    void saveStoresOnlyTheCentre();

private:
    // Shared by the tests: opened once, then emptied by init() for each.
    TestDatabase database;
};

void TestFullCentreForm::initTestCase()
{
    QVERIFY2(database.open(), qPrintable(database.lastError()));
}

void TestFullCentreForm::cleanupTestCase()
{
    database.close();
}

void TestFullCentreForm::init()
{
    QVERIFY2(database.clear(), qPrintable(database.lastError()));
    // Link ids differ from the ids of the people they link, and patients
    // without a centre, or of centre 0, belong to no centre's list.
    const QStringList statements{
        "INSERT INTO protocoles (id, nom) VALUES (1, 'ORVELIA')",
        "INSERT INTO etablissements (id, nom) VALUES (1, 'CHU de Valbreuse')",
        "INSERT INTO centres (id, numero, etat, protocole_id, etablissement_id, nb_patient_prevu) VALUES "
        "(1, 'C-01', 'actif', 1, 1, 40), (2, 'C-02', 'actif', 1, 1, 12), (3, 'C-03', 'clos', 1, 1, 5)",
        "INSERT INTO patients (id, centre_id, numero, status) VALUES (1, 1, 'P-101', 1), (2, 1, 'P-102', 0), "
        "(3, 2, 'P-201', 2), (4, NULL, 'P-sans-centre', 0)",
        "INSERT INTO annuaires (id, nom, prenom) VALUES (1, 'Martel', 'Claire'), (2, 'Roux', 'Paul'), "
        "(3, 'Nguyen', 'Linh')",
        "INSERT INTO annuaires_centres (id, centre_id, annuaire_id) VALUES (7, 1, 1), (8, 1, 2), (9, 2, 3), "
        "(10, 3, 1)",
    };
    // The order matters: referenced rows go in before those that refer to them, such as protocoles
    // before centres and centres before patients.
    for (const QString &statement : statements)
        QVERIFY2(database.exec(statement), qPrintable(database.lastError()));
    // Rows of centre 0, left over from before references were enforced.
    QVERIFY2(database.execWithoutReferences(
                 {"INSERT INTO patients (id, centre_id, numero, status) VALUES (5, 0, 'P-zero', 0)",
                  "INSERT INTO annuaires_centres (id, centre_id, annuaire_id) VALUES (11, 0, 2)"}),
             qPrintable(database.lastError()));
}

void TestFullCentreForm::tabsHoldTheCentreItsPatientsAndItsStaff()
{
    FullCentreForm form;
    QTabWidget *tabs = form.tabs();
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QString("information"));
    QCOMPARE(tabs->tabText(1), QString("patient"));
    QCOMPARE(tabs->tabText(2), QString("annuaire"));
    QCOMPARE(tabs->widget(0), form.informationForm());
    QCOMPARE(tabs->widget(1), form.patientList());
    QCOMPARE(tabs->widget(2), form.annuaireList());
    QStringList header;
    // Direct children only: labels inside the tabs' pages are not part of this form's own header.
    for (QLabel *label : form.findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!label->text().isEmpty())
            header << label->text();
    }
    QCOMPARE(header, QStringList{"title"});

    // Loading another centre keeps the tab the user is on.
    tabs->setCurrentIndex(1);
    form.load(SqlHelper::recordById("centres", 2));
    QCOMPARE(tabs->currentIndex(), 1);
}

void TestFullCentreForm::tabsListTheLoadedCentresRows()
{
    // A patients line is id|numero|status. A staff line is id|nom|prenom, where the id is that of
    // the link: Martel is person 1 but shows as 7 for centre 1 and as 10 for centre 3.
    struct Step {
        int centre; // 0: a new centre, an empty record
        QStringList patients;
        QStringList staff;
    };
    const QList<Step> steps{
        {1, {"1|P-101|1", "2|P-102|0"}, {"7|Martel|Claire", "8|Roux|Paul"}},
        {2, {"3|P-201|2"}, {"9|Nguyen|Linh"}},
        {0, {}, {}},
        {3, {}, {"10|Martel|Claire"}},
    };

    // One form through every step: each load replaces both lists.
    FullCentreForm form;
    for (const Step &step : steps) {
        // The step with centre 0 loads an empty record. Its lists must stay empty although patient
        // 5 and link 11 carry centre_id 0 and patient 4 carries NULL.
        form.load(step.centre ? SqlHelper::recordById("centres", step.centre) : SqlHelper::emptyRecord("centres"));
        QCOMPARE(columnNames(form.patientList()->tableModel()), QStringList({"id", "numero", "status"}));
        QCOMPARE(columnNames(form.annuaireList()->tableModel()), QStringList({"id", "nom", "prenom"}));
        QCOMPARE(listedRows(form.patientList()->tableModel()), step.patients);
        QCOMPARE(listedRows(form.annuaireList()->tableModel()), step.staff);
        // Centre 2 expects "C-02"; the empty record expects an empty number.
        QCOMPARE(form.informationForm()->fieldListWidget()->fieldValue("numero").toString(),
                 step.centre ? QString("C-0%1").arg(step.centre) : QString());
    }
}

void TestFullCentreForm::saveStoresOnlyTheCentre()
{
    const QStringList others{"patients", "annuaires", "annuaires_centres", "protocoles", "etablissements"};
    QMap<QString, QStringList> before;
    for (const QString &table : others)
        before.insert(table, tableDump(table));
    // Lines begin with the id, so the pattern keeps centres 2 and 3 and drops centre 1, the one
    // the save is meant to change.
    const QStringList otherCentres = tableDump("centres").filter(QRegularExpression("^[23]\\|"));

    FullCentreForm form;
    form.load(SqlHelper::recordById("centres", 1));
    form.informationForm()->fieldListWidget()->setFieldValue("etat", "suspendu");
    QVERIFY(form.save());

    QCOMPARE(TestDatabase::scalar("SELECT etat FROM centres WHERE id=1").toString(), QString("suspendu"));
    // A field that was loaded but not edited must survive the save.
    QCOMPARE(TestDatabase::scalar("SELECT nb_patient_prevu FROM centres WHERE id=1").toInt(), 40);
    QCOMPARE(tableDump("centres").filter(QRegularExpression("^[23]\\|")), otherCentres);
    for (const QString &table : others)
        QCOMPARE(tableDump(table), before.value(table));

    // A new centre is inserted under the next id.
    form.load(SqlHelper::emptyRecord("centres"));
    form.informationForm()->fieldListWidget()->setFieldValue("numero", "C-04");
    QVERIFY(form.save());
    // The fixture uses ids 1 to 3, so the next one is 4.
    QCOMPARE(TestDatabase::scalar("SELECT numero FROM centres WHERE id=4").toString(), QString("C-04"));
    for (const QString &table : others)
        QCOMPARE(tableDump(table), before.value(table));
    // Only the new centre brings states (an edit writes the states it
    // changed, none here), and both saves wrote them under centres only.
    QCOMPARE(TestDatabase::scalar("SELECT COUNT(DISTINCT table_name) FROM fields").toInt(), 1);
    // A count of one shows that a single table name occurs; MIN then tells which one it is.
    QCOMPARE(TestDatabase::scalar("SELECT MIN(table_name) FROM fields").toString(), QString("centres"));
}

QTEST_MAIN(TestFullCentreForm)
#include "tst_fullcentreform.moc"
