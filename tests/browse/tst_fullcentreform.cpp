#include "browse/centreannuairetablewidget.h"
#include "browse/centrepatienttablewidget.h"
#include "browse/fullcentreform.h"
#include "databasetest.h"
#include "fields/fieldlistwidget.h"
#include "fields/modelfieldwidget.h"
#include "forms/centreform.h"
#include "forms/fieldlistform.h"
#include "forms/formdialog.h"
#include "forms/recordhistorydialog.h"
#include "guitest.h"
#include "list/sqltablemodel.h"
#include "listwait.h"
#include "sqlrows.h"
#include "store/sqlhelper.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

// Includes columns that the view may hide, such as the id, because it reads the model's fields.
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
        // Takes the fields in model order, so with id, numero and status a patient reads
        // "1|P-101|1".
        for (int i = 0; i < record.count(); ++i)
            values << record.value(i).toString();
        rows << values.join("|");
    }
    rows.sort();
    return rows;
}

} // namespace

class TestFullCentreForm : public DatabaseTest
{
    Q_OBJECT

private slots:
    void init();

    void tabsHoldTheCentreItsPatientsAndItsStaff();
    void tabsListTheLoadedCentresRows();
    void saveStoresOnlyTheCentre();
    void addingFromATabBelongsToTheCentre_data();
    void addingFromATabBelongsToTheCentre();
    void aNewCentreAddsNobody();
    void ctrlHShowsTheHistoryOfTheFormTheKeysAreIn();
};

void TestFullCentreForm::init()
{
    // Link ids differ from the ids of the people they link, and patients
    // without a centre, or of centre 0, belong to no centre's list.
    QVERIFY_DB(
        database,
        seed({
            "INSERT INTO protocoles (id, nom) VALUES (1, 'ORVELIA')",
            "INSERT INTO etablissements (id, nom) VALUES (1, 'CHU de Valbreuse')",
            "INSERT INTO centres (id, numero, etat, protocole_id, etablissement_id, nb_patient_prevu) VALUES "
            "(1, 'C-01', 'actif', 1, 1, 40), (2, 'C-02', 'actif', 1, 1, 12), (3, 'C-03', 'clos', 1, 1, 5)",
            "INSERT INTO statuts_patient (id, nom) VALUES (0, 'Pré-inclus'), (1, 'Inclus'), (2, 'En suivi'), "
            "(3, 'Fin d''étude')",
            "INSERT INTO patients (id, centre_id, numero, status) VALUES (1, 1, 'P-101', 1), (2, 1, 'P-102', 0), "
            "(3, 2, 'P-201', 2), (4, NULL, 'P-sans-centre', 0)",
            "INSERT INTO annuaires (id, nom, prenom) VALUES (1, 'Martel', 'Claire'), (2, 'Roux', 'Paul'), "
            "(3, 'Nguyen', 'Linh')",
            "INSERT INTO annuaires_centres (id, centre_id, annuaire_id) VALUES (7, 1, 1), (8, 1, 2), (9, 2, 3), "
            "(10, 3, 1)",
        }));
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
    // Compares pointers: the accessors must return the very widgets in the tabs, as the other
    // tests reach the tabs through them.
    QCOMPARE(tabs->widget(0), form.informationForm());
    QCOMPARE(tabs->widget(1), form.patientList());
    QCOMPARE(tabs->widget(2), form.annuaireList());
    QStringList header;
    // Looks at direct children only, so labels inside the tabs don't count, and labels without
    // text are skipped.
    for (QLabel *label : form.findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!label->text().isEmpty())
            header << label->text();
    }
    // The form names what it shows, not a placeholder.
    QCOMPARE(header, QStringList{"Centre"});

    // Loading another centre keeps the tab the user is on.
    tabs->setCurrentIndex(1);
    form.load(SqlHelper::recordById("centres", 2));
    // The tab is compared only once the lists are filled, so a switch made while they load is
    // caught too.
    waitForLists(&form);
    QCOMPARE(tabs->currentIndex(), 1);
}

void TestFullCentreForm::tabsListTheLoadedCentresRows()
{
    struct Step {
        int centre; // 0: a new centre, an empty record
        QStringList patients;
        QStringList staff;
    };
    const QList<Step> steps{
        {1, {"1|P-101|Inclus", "2|P-102|Pré-inclus"}, {"7|Martel|Claire", "8|Roux|Paul"}},
        {2, {"3|P-201|En suivi"}, {"9|Nguyen|Linh"}},
        {0, {}, {}},
        {3, {}, {"10|Martel|Claire"}},
    };

    // One form through every step: each load replaces both lists.
    FullCentreForm form;
    for (const Step &step : steps) {
        form.load(step.centre ? SqlHelper::recordById("centres", step.centre) : SqlHelper::emptyRecord("centres"));
        waitForLists(&form);
        QCOMPARE(columnNames(form.patientList()->tableModel()), QStringList({"id", "numero", "status"}));
        QCOMPARE(columnNames(form.annuaireList()->tableModel()), QStringList({"id", "nom", "prenom"}));
        QCOMPARE(listedRows(form.patientList()->tableModel()), step.patients);
        QCOMPARE(listedRows(form.annuaireList()->tableModel()), step.staff);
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
    const QStringList otherCentres = tableDump("centres").filter(QRegularExpression("^[23]\\|"));

    FullCentreForm form;
    form.load(SqlHelper::recordById("centres", 1));
    waitForLists(&form);
    form.informationForm()->fieldListWidget()->setFieldValue("etat", "suspendu");
    QVERIFY(form.save());

    QCOMPARE(TestDatabase::scalar("SELECT etat FROM centres WHERE id=1").toString(), QString("suspendu"));
    QCOMPARE(TestDatabase::scalar("SELECT nb_patient_prevu FROM centres WHERE id=1").toInt(), 40);
    QCOMPARE(tableDump("centres").filter(QRegularExpression("^[23]\\|")), otherCentres);
    for (const QString &table : others)
        QCOMPARE(tableDump(table), before.value(table));

    // A new centre is inserted under the next id.
    form.load(SqlHelper::emptyRecord("centres"));
    waitForLists(&form);
    FieldListWidget *fields = form.informationForm()->fieldListWidget();
    fields->setFieldValue("numero", "C-04");
    // A centre belongs to a protocol and an establishment.
    fields->setFieldValue("protocole_id", 1);
    fields->setFieldValue("etablissement_id", 1);
    QVERIFY(form.save());
    QCOMPARE(TestDatabase::scalar("SELECT numero FROM centres WHERE id=4").toString(), QString("C-04"));
    for (const QString &table : others)
        QCOMPARE(tableDump(table), before.value(table));
    // Only the new centre brings states (an edit writes the states it
    // changed, none here), and both saves wrote them under centres only.
    QCOMPARE(TestDatabase::scalar("SELECT COUNT(DISTINCT table_name) FROM fields").toInt(), 1);
    QCOMPARE(TestDatabase::scalar("SELECT MIN(table_name) FROM fields").toString(), QString("centres"));
}

// "typed" is the one value the test enters. For the staff it is a person's id, chosen so that the
// person isn't linked to that centre yet. Centre 3 has no patients, so its first row covers adding
// to an empty list.
void TestFullCentreForm::addingFromATabBelongsToTheCentre_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<int>("centre");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("typed");

    QTest::newRow("patient of centre 2") << "patient" << 2 << "numero" << QVariant("P-202");
    QTest::newRow("patient of centre 3, none yet") << "patient" << 3 << "numero" << QVariant("P-301");
    QTest::newRow("staff of centre 2") << "annuaire" << 2 << "annuaire_id" << QVariant(2);
    QTest::newRow("staff of centre 3") << "annuaire" << 3 << "annuaire_id" << QVariant(3);
}

void TestFullCentreForm::addingFromATabBelongsToTheCentre()
{
    QFETCH(QString, tab);
    QFETCH(int, centre);
    QFETCH(QString, column);
    QFETCH(QVariant, typed);

    FullCentreForm form;
    // Another centre first: the preset follows the centre loaded last.
    form.load(SqlHelper::recordById("centres", 1));
    waitForLists(&form);
    form.load(SqlHelper::recordById("centres", centre));
    waitForLists(&form);
    // The two lists are of different classes, so both branches are cast to their common base to
    // give the conditional one type.
    AbstractFormTableWidget *list = tab == "patient" ? static_cast<AbstractFormTableWidget *>(form.patientList())
                                                     : static_cast<AbstractFormTableWidget *>(form.annuaireList());
    const QString table = list->tableModel()->tableName();
    const QStringList before = tableDump(table);

    QVERIFY(list->findChild<QToolButton *>("addButton")->isEnabled());
    list->addRecord();
    auto *opened = qobject_cast<FieldListForm *>(list->openForm());
    QVERIFY(opened);
    FieldListWidget *fields = opened->fieldListWidget();
    // The centre is filled in before anything is typed. A value of 1 here would mean the preset
    // stayed with the centre loaded first.
    QCOMPARE(fields->fieldValue("centre_id").toLongLong(), qlonglong(centre));
    // The combo box must show the centre as readable text, for centre 2 "ORVELIA C-02 — CHU de
    // Valbreuse". fromUtf8() is used because the dash isn't ASCII.
    QCOMPARE(static_cast<ModelFieldWidget *>(fields->fieldWidget("centre_id"))->comboBox()->currentText(),
             QString::fromUtf8("ORVELIA C-0%1 — CHU de Valbreuse").arg(centre));
    // Nothing typed yet: leaving asks nothing.
    QVERIFY(!opened->isModified());

    fields->setFieldValue(column, typed);
    list->findChild<FormDialog *>()->save();
    // A successful save closes the form, so one that is still open means the record was refused.
    QVERIFY(!list->openForm());
    // The new row is found by the highest id, which holds because nothing else inserts into the
    // table meanwhile.
    const int id = TestDatabase::scalar("SELECT MAX(id) FROM " + table).toInt();
    QCOMPARE(tableDump(table).size(), before.size() + 1);
    QCOMPARE(TestDatabase::scalar(QString("SELECT centre_id FROM %1 WHERE id=%2").arg(table).arg(id)).toInt(), centre);
    QCOMPARE(TestDatabase::scalar(QString("SELECT %1 FROM %2 WHERE id=%3").arg(column, table).arg(id)).toString(),
             typed.toString());
    // The list has to show the new row without being loaded again by the test. The "|" after the
    // id stops 6, for example, from matching a row 60.
    QCOMPARE(listedRows(list->tableModel()).filter(QRegularExpression("^" + QString::number(id) + "\\|")).size(), 1);
}

// A record added here would have no centre to belong to. A saved centre is loaded first, so the
// buttons have to be switched off and not merely start that way.
void TestFullCentreForm::aNewCentreAddsNobody()
{
    FullCentreForm form;
    form.load(SqlHelper::recordById("centres", 1));
    waitForLists(&form);
    form.load(SqlHelper::emptyRecord("centres"));
    waitForLists(&form);
    for (AbstractFormTableWidget *list : {static_cast<AbstractFormTableWidget *>(form.patientList()),
                                          static_cast<AbstractFormTableWidget *>(form.annuaireList())}) {
        QVERIFY(!list->findChild<QToolButton *>("addButton")->isEnabled());
        // The shortcut calls it with the button disabled.
        list->addRecord();
        QVERIFY(!list->openForm());
    }
    // Both tables still hold the rows of init(): four patients and four links, plus one of each
    // under centre 0.
    QCOMPARE(TestDatabase::scalar("SELECT COUNT(*) FROM patients").toInt(), 5);
    QCOMPARE(TestDatabase::scalar("SELECT COUNT(*) FROM annuaires_centres").toInt(), 5);

    // Saved centres offer it again.
    form.load(SqlHelper::recordById("centres", 2));
    waitForLists(&form);
    QVERIFY(form.patientList()->findChild<QToolButton *>("addButton")->isEnabled());
    QVERIFY(form.annuaireList()->findChild<QToolButton *>("addButton")->isEnabled());
}

void TestFullCentreForm::ctrlHShowsTheHistoryOfTheFormTheKeysAreIn()
{
    auto *centre = new FullCentreForm;
    FormDialog dialog(centre);
    centre->load(SqlHelper::recordById("centres", 1));
    waitForLists(centre);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    const QString keys = QKeySequence(Qt::CTRL | Qt::Key_H).toString(QKeySequence::NativeText);
    auto *button = dialog.findChild<QPushButton *>("historyButton", Qt::FindDirectChildrenOnly);
    QVERIFY(button);
    QVERIFY2(button->toolTip().contains(keys), qPrintable(button->toolTip()));

    const auto historyFrom = [](QWidget *field) {
        // Back from a window shown before, the keys come here again.
        field->window()->activateWindow();
        if (!QTest::qWaitFor([field] { return QApplication::activeWindow() == field->window(); }))
            return QString("the form's window is not active");
        field->setFocus();
        QString title;
        ModalScript script;
        script.then("the history", dialogWith<RecordHistoryDialog>(), [&title](QWidget *w) {
            title = w->windowTitle();
            ModalScript::close(w);
        });
        QTest::keyClick(field, Qt::Key_H, Qt::ControlModifier);
        if (!script.done() || !script.unexpected().isEmpty())
            return script.report();
        return title;
    };
    // From the centre's own fields: the centre's.
    QWidget *number = centre->informationForm()->fieldListWidget()->fieldWidget("numero")->editor();
    const QString centreTitle = historyFrom(number);
    QVERIFY2(centreTitle.contains("C-01") && !centreTitle.contains("P-101"), qPrintable(centreTitle));

    // From a patient's form open in its tab: the patient's.
    centre->tabs()->setCurrentWidget(centre->patientList());
    CentrePatientTableWidget *patients = centre->patientList();
    auto *rows = patients->findChild<QTableView *>("tableView");
    QVERIFY(waitForLists(patients));
    QVERIFY(rows->model()->rowCount() > 0);
    rows->selectionModel()->select(rows->model()->index(0, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    patients->editRecord();
    auto *patient = qobject_cast<FieldListForm *>(patients->openForm());
    QVERIFY(patient);
    QTRY_VERIFY(patient->isVisible());
    const QString shown = patient->fieldListWidget()->fieldValue("numero").toString();
    const QString patientTitle = historyFrom(patient->fieldListWidget()->fieldWidget("numero")->editor());
    QVERIFY2(patientTitle.contains(shown), qPrintable(patientTitle + " / " + shown));
}

// Creates main() and the application the widgets need; the .moc include below belongs to the
// Q_OBJECT class defined in this source file.
QTEST_MAIN(TestFullCentreForm)
#include "tst_fullcentreform.moc"
