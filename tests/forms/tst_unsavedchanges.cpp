#include "browse/centrepatienttablewidget.h"
#include "browse/centretablewidget.h"
#include "browse/fullcentreform.h"
#include "databasetest.h"
#include "fields/abstractfieldwidget.h"
#include "fields/fieldlistwidget.h"
#include "forms/centreform.h"
#include "forms/fieldlistform.h"
#include "forms/formdialog.h"
#include "guitest.h"
#include "list/sqltablemodel.h"
#include "listwait.h"
#include "sqlrows.h"
#include "store/sqlhelper.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

namespace {

enum class Leave {
    Escape,
    Annuler,
    Close,
    SaveButton
};
enum class Answer {
    None,
    Save,
    Discard,
    Cancel
};

const QString question = QString::fromUtf8("Enregistrer les modifications ?");

// The save question, about a form whose title the informative text names;
// any form when about is empty.
ModalScript::Match questionAbout(const QString &about)
{
    // Captured by value because the matcher runs later, when a window appears. An empty about
    // matches too, since every string contains the empty one.
    return [about](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        return box && box->text() == question && box->informativeText().contains(about);
    };
}

void answer(QWidget *w, Answer how)
{
    auto *box = static_cast<QMessageBox *>(w);
    box->button(how == Answer::Save          ? QMessageBox::Save
                    : how == Answer::Discard ? QMessageBox::Discard
                                             : QMessageBox::Cancel)
        ->click();
}

// Gives the dialog on the browser's current page, or null when that page is something else, such
// as the list. The tests take null as the sign that the dialog has closed.
FormDialog *openDialog(AbstractFormTableWidget *browser)
{
    waitForLists(browser);
    return qobject_cast<FormDialog *>(browser->findChild<QStackedWidget *>("stackedWidget")->currentWidget());
}

QLineEdit *editor(AbstractForm *form, const QString &field)
{
    // The cast is unchecked, so the form must be a FieldListForm; findChild() then takes the line
    // edit inside the field's widget.
    return static_cast<FieldListForm *>(form)->fieldListWidget()->fieldWidget(field)->findChild<QLineEdit *>();
}

// Rows are looked up in the view's own model, since selectRow() takes that model's row numbers,
// and by id rather than by position. An id that is not listed leaves the selection as it was.
void selectId(AbstractFormTableWidget *browser, int id)
{
    waitForLists(browser);
    auto *table = browser->findChild<QTableView *>("tableView");
    QAbstractItemModel *shown = table->model();
    for (int row = 0; row < shown->rowCount(); ++row) {
        if (shown->index(row, 0).data(SqlTableModel::IdRole).toInt() == id)
            table->selectRow(row);
    }
}

// Escape is pressed where the user typed: it reaches the dialog through
// the form.
void leave(FormDialog *dialog, Leave how, QWidget *typedIn)
{
    switch (how) {
    case Leave::Escape:
        // The one case that uses typedIn; the others accept a null pointer there.
        QTest::keyClick(typedIn, Qt::Key_Escape);
        break;
    case Leave::Annuler:
        dialog->findChild<QPushButton *>("cancelButton")->click();
        break;
    case Leave::Close:
        dialog->close();
        break;
    case Leave::SaveButton:
        dialog->findChild<QPushButton *>("saveButton")->click();
        break;
    }
}

} // namespace
// Lets addColumn() and QFETCH() carry these types. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Leave)
Q_DECLARE_METATYPE(Answer)
Q_DECLARE_METATYPE(QList<Answer>)

class TestUnsavedChanges : public DatabaseTest
{
    Q_OBJECT
private slots:
    void init();

    void leavingAForm_data();
    void leavingAForm();
    void centreAsksAboutItsTabsFormFirst_data();
    void centreAsksAboutItsTabsFormFirst();
    void anotherCentreShowsItsOwnLists_data();
    void anotherCentreShowsItsOwnLists();
};

void TestUnsavedChanges::init()
{
    QVERIFY_DB(database,
               seed({
                   "INSERT INTO protocoles (id, nom) VALUES (1, 'ORVELIA')",
                   "INSERT INTO etablissements (id, nom) VALUES (1, 'CHU de Valbreuse')",
                   "INSERT INTO centres (id, numero, etat, protocole_id, etablissement_id) VALUES "
                   "(1, 'C-01', 'actif', 1, 1), (2, 'C-02', 'actif', 1, 1)",
                   "INSERT INTO statuts_patient (id, nom) VALUES (0, 'Pré-inclus'), (1, 'Inclus'), (2, 'En suivi'), "
                   "(3, 'Fin d''étude')",
                   "INSERT INTO patients (id, centre_id, numero, status) VALUES (1, 1, 'P-101', 1), (2, 2, 'P-201', 0)",
               }));
}

void TestUnsavedChanges::leavingAForm_data()
{
    QTest::addColumn<Leave>("how");
    QTest::addColumn<QString>("typedStatus"); // after " bis" typed into the number
    QTest::addColumn<Answer>("reply");        // None: not asked
    QTest::addColumn<bool>("staysOpen");
    QTest::addColumn<QString>("stored");

    const QList<QPair<Leave, const char *>> ways{
        {Leave::Escape, "Escape"}, {Leave::Annuler, "annuler"}, {Leave::Close, "close"}};
    for (const auto &way : ways) {
        const QByteArray name(way.second);
        QTest::newRow(name + ", untouched: leaves unasked") << way.first << "" << Answer::None << false << "P-101";
        QTest::newRow(name + ", Save: stored") << way.first << "" << Answer::Save << false << "P-101 bis";
        QTest::newRow(name + ", Discard: nothing written") << way.first << "" << Answer::Discard << false << "P-101";
        QTest::newRow(name + ", Cancel: stays with the typing") << way.first << "" << Answer::Cancel << true << "P-101";
    }
    QTest::newRow("annuler, Save refused: stays with the typing")
        << Leave::Annuler << "99999999999999999999" << Answer::Save << true << "P-101";
}

void TestUnsavedChanges::leavingAForm()
{
    QFETCH(Leave, how);
    QFETCH(QString, typedStatus);
    QFETCH(Answer, reply);
    QFETCH(bool, staysOpen);
    QFETCH(QString, stored);

    CentrePatientTableWidget browser;
    browser.setCentreId(1);
    browser.show();
    selectId(&browser, 1);
    browser.editRecord();
    FormDialog *dialog = openDialog(&browser);
    QVERIFY(dialog);
    AbstractForm *form = dialog->hostedForm();
    QLineEdit *numero = editor(form, "numero");
    if (reply != Answer::None) {
        // end(false) moves the cursor without selecting, so the typing is appended: "P-101"
        // becomes "P-101 bis".
        numero->end(false);
        QTest::keyClicks(numero, " bis");
    }
    if (!typedStatus.isEmpty()) {
        editor(form, "status")->clear();
        QTest::keyClicks(editor(form, "status"), typedStatus);
    }
    QCOMPARE(form->isModified(), reply != Answer::None);
    const QStringList statesBefore = tableDump("fields");

    ModalScript script;
    // Queued before leave(), which does not return while a modal question is open.
    if (reply != Answer::None)
        script.then("the question", questionAbout("Patient"), [reply](QWidget *w) { answer(w, reply); });
    // The refusal appears after the question has been answered with Save, so this step is queued
    // second.
    if (!typedStatus.isEmpty())
        script.then("the refusal", messageBoxWithText("cannot save..."),
                    [](QWidget *w) { static_cast<QMessageBox *>(w)->button(QMessageBox::Ok)->click(); });
    leave(dialog, how, numero);
    QVERIFY2(script.done(), qPrintable(script.report()));
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.report()));

    // From here on the dialog is only compared by address, because it may be gone once it has
    // closed.
    QCOMPARE(openDialog(&browser) == dialog, staysOpen);
    QCOMPARE(browser.openForm() == form, staysOpen);
    // numero belongs to the form, so it is read only when the form is known to be still open.
    if (staysOpen)
        QCOMPARE(numero->text(), QString("P-101 bis"));
    QCOMPARE(TestDatabase::scalar("SELECT numero FROM patients WHERE id=1").toString(), stored);
    // A save may write field states, so they are compared for the other replies.
    if (reply != Answer::Save)
        QCOMPARE(tableDump("fields"), statesBefore);
    QCOMPARE(TestDatabase::scalar("SELECT COUNT(*) FROM patients").toInt(), 2);
}

void TestUnsavedChanges::centreAsksAboutItsTabsFormFirst_data()
{
    QTest::addColumn<Leave>("how");
    QTest::addColumn<bool>("centreTyped");
    QTest::addColumn<QList<Answer>>("replies"); // the patient's, then the centre's
    QTest::addColumn<bool>("centreStaysOpen");
    QTest::addColumn<bool>("patientStaysOpen");
    QTest::addColumn<bool>("patientStored");
    QTest::addColumn<bool>("centreStored");

    using L = QList<Answer>;
    QTest::newRow("annuler, patient Cancel: both stay")
        << Leave::Annuler << false << L{Answer::Cancel} << true << true << false << false;
    QTest::newRow("annuler, patient Discard: both close, nothing written")
        << Leave::Annuler << false << L{Answer::Discard} << false << false << false << false;
    QTest::newRow("annuler, patient Save: patient stored, both close")
        << Leave::Annuler << false << L{Answer::Save} << false << false << true << false;
    QTest::newRow("annuler, both modified: patient dropped, then the centre kept open")
        << Leave::Annuler << true << L{Answer::Discard, Answer::Cancel} << true << false << false << false;
    QTest::newRow("Escape, both modified: both saved")
        << Leave::Escape << true << L{Answer::Save, Answer::Save} << false << false << true << true;
    QTest::newRow("save, patient Cancel: nothing saved, both stay")
        << Leave::SaveButton << true << L{Answer::Cancel} << true << true << false << false;
    QTest::newRow("save, patient Discard: the centre saved")
        << Leave::SaveButton << true << L{Answer::Discard} << false << false << false << true;
    QTest::newRow("save, patient Save: both saved")
        << Leave::SaveButton << true << L{Answer::Save} << false << false << true << true;
}

void TestUnsavedChanges::centreAsksAboutItsTabsFormFirst()
{
    QFETCH(Leave, how);
    QFETCH(bool, centreTyped);
    QFETCH(QList<Answer>, replies);
    QFETCH(bool, centreStaysOpen);
    QFETCH(bool, patientStaysOpen);
    QFETCH(bool, patientStored);
    QFETCH(bool, centreStored);

    CentreTableWidget centres;
    centres.show();
    selectId(&centres, 1);
    centres.editRecord();
    FormDialog *centreDialog = openDialog(&centres);
    QVERIFY(centreDialog);
    auto *full = qobject_cast<FullCentreForm *>(centreDialog->hostedForm());
    QVERIFY(full);
    QLineEdit *etat = editor(full->informationForm(), "etat");
    if (centreTyped) {
        etat->end(false);
        QTest::keyClicks(etat, " suspendu");
    }

    // A patient started in the patient tab, then back to the centre's page.
    full->tabs()->setCurrentWidget(full->patientList());
    full->patientList()->addRecord();
    AbstractForm *patient = full->patientList()->openForm();
    QVERIFY(patient);
    QTest::keyClicks(editor(patient, "numero"), "P-NEW");
    full->tabs()->setCurrentWidget(full->informationForm());
    QVERIFY(full->isModified());

    ModalScript script;
    script.then("the question about the patient", questionAbout("Patient"),
                [&](QWidget *w) { answer(w, replies.at(0)); });
    if (replies.size() > 1)
        script.then("the question about the centre", questionAbout(""), [&](QWidget *w) { answer(w, replies.at(1)); });
    leave(centreDialog, how, etat);
    QVERIFY2(script.done(), qPrintable(script.report()));
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.report()));

    QCOMPARE(openDialog(&centres) == centreDialog, centreStaysOpen);
    QCOMPARE(full->patientList()->openForm() == patient, patientStaysOpen);
    if (patientStaysOpen) {
        QCOMPARE(editor(patient, "numero")->text(), QString("P-NEW"));
        QCOMPARE(full->tabs()->currentWidget(), full->patientList());
    }
    QCOMPARE(TestDatabase::scalar("SELECT COUNT(*) FROM patients WHERE numero='P-NEW'").toInt(), patientStored ? 1 : 0);
    QCOMPARE(TestDatabase::scalar("SELECT etat FROM centres WHERE id=1").toString(),
             centreStored ? QString("actif suspendu") : QString("actif"));
}

void TestUnsavedChanges::anotherCentreShowsItsOwnLists_data()
{
    // Both ways replace the centre while a patient form with typing is open: by load() directly,
    // without a question, or through the dialogs, with one.
    QTest::addColumn<bool>("throughTheBrowser");
    QTest::newRow("the form loaded with another centre") << false;
    QTest::newRow("the first centre's dialog left by Discard, the second opened") << true;
}

void TestUnsavedChanges::anotherCentreShowsItsOwnLists()
{
    QFETCH(bool, throughTheBrowser);
    const QStringList patientsBefore = tableDump("patients");

    CentreTableWidget centres;
    centres.show();
    selectId(&centres, 1);
    centres.editRecord();
    auto *full = qobject_cast<FullCentreForm *>(openDialog(&centres)->hostedForm());
    QVERIFY(full);
    full->patientList()->addRecord();
    QVERIFY(full->patientList()->openForm());
    QTest::keyClicks(editor(full->patientList()->openForm(), "numero"), "P-NEW");

    ModalScript script;
    if (throughTheBrowser) {
        script.then("the question about the patient", questionAbout("Patient"),
                    [](QWidget *w) { answer(w, Answer::Discard); });
        leave(openDialog(&centres), Leave::Annuler, nullptr);
        QVERIFY(!openDialog(&centres));
        selectId(&centres, 2);
        centres.editRecord();
        // The same form object serves the second centre, so lists or a patient form left from the
        // first could still show.
        QCOMPARE(centres.recordForm(), full);
    } else {
        // No step is queued for this way: load() must drop the open patient form without asking.
        full->load(SqlHelper::recordById("centres", 2));
    }
    QVERIFY2(script.done(), qPrintable(script.report()));
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.report()));

    QVERIFY(!full->patientList()->openForm());
    QCOMPARE(full->patientList()->findChild<QStackedWidget *>("stackedWidget")->currentIndex(), 0);
    // Patient 2 is the one row of centre 2 in the fixture.
    QCOMPARE(listedIds(full->patientList()), QList<int>{2});
    QVERIFY(!full->isModified());
    QCOMPARE(tableDump("patients"), patientsBefore);
}

QTEST_MAIN(TestUnsavedChanges)
#include "tst_unsavedchanges.moc"
