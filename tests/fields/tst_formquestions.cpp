#include "fields/questiondialog.h"
#include "guitest.h"
#include "peoplefixture.h"
#include "sqlrows.h"
#include "store/currentuser.h"
#include "study/fieldquestions.h"
#include "study/recordreviews.h"
#include "study/recordwrites.h"
#include "databasetest.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QtTest>

namespace {

QStringList personTrail()
{
    return queryRows("SELECT action, field_name, new_value, old_state, new_state FROM audit_trail "
                     "WHERE table_name='annuaires' AND record_id='1' ORDER BY id");
}

} // namespace

// A record's questions and its lock as its form shows them, with another
// client on a connection of its own.
class TestFormQuestions : public DatabaseTest
{
    Q_OBJECT
private slots:
    void init();

    void aQuestionAskedFromTheFormShowsOnTheField();
    void aRecordLockedMeanwhileIsNotSaved();
    void aLockedRecordIsShownNotEdited();
    void aLockedRecordIsNotDeleted();
    void verifyTakesEveryFieldValid();

private:
    bool lockFromAnotherClient();
};

void TestFormQuestions::init()
{
    QVERIFY_DB(database, seed({
        "INSERT INTO utilisateurs (id, pseudo) VALUES (1, 'mdurand')",
        "INSERT INTO annuaires (id, nom, ville) VALUES (1, 'Martel', 'Lyon')",
        "INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('annuaires', 'nom', '1', 1)",
    }));
    if (!TestDatabase::isSqlite()) {
        const QString group = "cardine_monitors_test";
        QSqlQuery query;
        if (TestDatabase::driver() == "QPSQL") {
            query.exec(QString("CREATE ROLE %1").arg(group)); // may exist from another run
        } else {
            QVERIFY(query.exec(QString("CREATE ROLE IF NOT EXISTS %1").arg(group)));
            QVERIFY(query.exec(QString("GRANT %1 TO CURRENT_USER").arg(group)));
        }
        QVERIFY(database.exec(QString("INSERT INTO cardine_settings (name, value) VALUES ('lock_group', '%1')").arg(group)));
    }
    CurrentUser::set(1, "mdurand");
}

bool TestFormQuestions::lockFromAnotherClient()
{
    bool locked = false;
    {
        RecordReviews other("annuaires", 1, "autre", TestDatabase::openOther("other"));
        locked = other.lock(1) == RecordReviews::Outcome::Done;
        if (!locked)
            qWarning() << other.refusal() << other.lastError().text();
    }
    TestDatabase::closeOther("other");
    return locked;
}

void TestFormQuestions::aQuestionAskedFromTheFormShowsOnTheField()
{
    PersonFields form;
    form.load("annuaires", 1);
    QuestionDialog *dialog = form.showQuestion("nom");
    QVERIFY(dialog);
    QVERIFY(dialog->button(FieldQuestions::Action::Ask)->isVisible());
    QVERIFY(!dialog->button(FieldQuestions::Action::Answer)->isVisible());
    dialog->textEdit()->setPlainText("Le nom diffère de la pièce d'identité.");
    dialog->button(FieldQuestions::Action::Ask)->click();
    QCOMPARE(dialog->question().status, int(FieldQuestions::Open));
    QVERIFY(dialog->textEdit()->toPlainText().isEmpty());

    // The field is in error, and says why.
    QCOMPARE(form.fieldWidget("nom")->state(), -1);
    QTreeWidgetItem *item = form.fieldItem("nom");
    QVERIFY(!item->icon(1).isNull());
    QVERIFY2(item->toolTip(1).contains("pièce d'identité"), qPrintable(item->toolTip(1)));
    QVERIFY(form.stateButton("nom")->toolTip().contains("mdurand"));
    QCOMPARE(form.openQuestion("nom").id, dialog->question().id);

    // The next save starts from the state the question set: no conflict,
    // nothing of it written twice.
    form.setFieldValue("ville", "Lyon 3e");
    ModalScript script;
    QVERIFY(form.save());
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.report()));
    QCOMPARE(queryRows("SELECT state FROM fields WHERE table_name='annuaires' AND field_name='nom'"), QStringList{"-1"});

    // A reload shows the question; once closed as corrected it goes, and
    // the field waits for the monitor.
    PersonFields again;
    again.load("annuaires", 1);
    QVERIFY(!again.fieldItem("nom")->icon(1).isNull());
    QuestionDialog *second = again.showQuestion("nom");
    QCOMPARE(second->question().messages.size(), 1);
    second->textEdit()->setPlainText("Corrigé d'après la carte.");
    second->button(FieldQuestions::Action::CloseCorrected)->click();
    QCOMPARE(second->question().status, int(FieldQuestions::Closed));
    QCOMPARE(again.fieldWidget("nom")->state(), 0);
    QVERIFY(again.fieldItem("nom")->icon(1).isNull());
    QCOMPARE(again.openQuestion("nom").id, 0);
    delete dialog;

    // Its window goes when the form shows another record.
    QVERIFY(database.exec("INSERT INTO annuaires (id, nom) VALUES (2, 'Roux')"));
    QPointer<QuestionDialog> open = second;
    again.load("annuaires", 2);
    QTRY_VERIFY(open.isNull());
}

void TestFormQuestions::aRecordLockedMeanwhileIsNotSaved()
{
    PersonFields form;
    form.load("annuaires", 1);
    form.setFieldValue("ville", "Grenoble");
    form.fieldWidget("nom")->setState(0);
    QVERIFY(lockFromAnotherClient());
    const QStringList trailBefore = personTrail();

    ModalScript script;
    QString said;
    script.then("the refusal", anyMessageBox(), readAndClose(&said));
    QVERIFY(!form.save());
    QVERIFY2(script.done(), qPrintable(script.report()));
    // On a server the lock is the account's that took it.
    const QString locker = TestDatabase::isSqlite() ? QString("autre") : TestDatabase::user();
    QVERIFY2(said.contains("verrouillée par " + locker), qPrintable(said));
    // Nothing written; what was typed is still there, and the form now
    // shows the record locked.
    QCOMPARE(queryRows("SELECT nom, ville FROM annuaires"), QStringList{"Martel|Lyon"});
    QCOMPARE(queryRows("SELECT field_name, state FROM fields"), QStringList{"nom|1"});
    QCOMPARE(personTrail(), trailBefore);
    QCOMPARE(form.fieldValue("ville").toString(), QString("Grenoble"));
    QVERIFY(form.isLocked());
    QVERIFY(!form.fieldWidget("ville")->isEnabled());
}

void TestFormQuestions::aLockedRecordIsShownNotEdited()
{
    QVERIFY(lockFromAnotherClient());
    PersonFields form;
    form.load("annuaires", 1);
    QVERIFY(form.isLocked());
    QVERIFY(!form.fieldWidget("nom")->isEnabled());
    QVERIFY2(form.reviewTextLabel()->text().contains(TestDatabase::isSqlite() ? QString("autre") : TestDatabase::user()),
             qPrintable(form.reviewTextLabel()->text()));
    QCOMPARE(form.lockToolButton()->text(), QString("déverrouiller"));
    // Its states stay as they are.
    form.stateButton("nom")->click();
    QCOMPARE(form.fieldWidget("nom")->state(), 1);
    QVERIFY(!form.isModified());

    // A question on it is refused, and says why.
    QuestionDialog *dialog = form.showQuestion("nom");
    dialog->textEdit()->setPlainText("Pourquoi ?");
    QVERIFY(!dialog->step(FieldQuestions::Action::Ask));
    QCOMPARE(dialog->textEdit()->toPlainText(), QString("Pourquoi ?"));
    QVERIFY(dialog->findChild<QLabel *>("problemLabel")->text().contains("verrouillée"));
    delete dialog;

    // Unlocked with a reason, it is a form again.
    QVERIFY(form.unlock("Correction demandée par le promoteur"));
    QVERIFY(!form.isLocked());
    QVERIFY(form.fieldWidget("nom")->isEnabled());
    QCOMPARE(personTrail().constLast(), QString("unlock||Correction demandée par le promoteur||"));
}

void TestFormQuestions::aLockedRecordIsNotDeleted()
{
    QVERIFY(lockFromAnotherClient());
    RecordWrites writes("annuaires", 1, "mdurand");
    QList<int> missing;
    QCOMPARE(writes.remove({1}, &missing), RecordWrites::Outcome::Locked);
    QCOMPARE(writes.lockedId(), 1);
    QCOMPARE(queryRows("SELECT nom FROM annuaires"), QStringList{"Martel"});
    QCOMPARE(queryRows("SELECT field_name FROM fields"), QStringList{"nom"});
}

void TestFormQuestions::verifyTakesEveryFieldValid()
{
    PersonFields form;
    form.load("annuaires", 1);
    // "ville" has no state: not valid.
    ModalScript script;
    QString said;
    script.then("the refusal", anyMessageBox(), readAndClose(&said));
    QVERIFY(!form.verify());
    QVERIFY2(said.contains("ville"), qPrintable(said));
    QVERIFY(script.done());

    form.fieldWidget("ville")->setState(1);
    QVERIFY(form.save());
    QVERIFY(form.verify());
    QVERIFY(form.review().verified());
    QVERIFY(!form.verifyToolButton()->isEnabled());
    // A change takes the mark away with it.
    form.setFieldValue("ville", "Vienne");
    QVERIFY(form.save());
    QVERIFY(!form.review().verified());
    QCOMPARE(queryRows("SELECT COUNT(*) FROM record_reviews"), QStringList{"0"});
    // The server records the mark's going with the change that took it.
    const QStringList trail = personTrail();
    QCOMPARE(trail.filter("unverify").size(), 1);
    QCOMPARE(trail.mid(trail.size() - 3).filter("unverify"), QStringList{"unverify||||"});
}

QTEST_MAIN(TestFormQuestions)
#include "tst_formquestions.moc"
