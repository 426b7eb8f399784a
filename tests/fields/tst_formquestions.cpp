#include "databasetest.h"
#include "fields/questiondialog.h"
#include "guitest.h"
#include "lockgroup.h"
#include "otheruser.h"
#include "peoplefixture.h"
#include "serveraccount.h"
#include "sqlrows.h"
#include "store/currentuser.h"
#include "study/fieldquestions.h"
#include "study/recordreviews.h"
#include "study/recordwrites.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QtTest>

#include <memory>

namespace {

QStringList personTrail()
{
    return queryRows("SELECT action, field_name, new_value, old_state, new_state FROM audit_trail "
                     "WHERE table_name='annuaires' AND record_id='1' ORDER BY id");
}

using Action = FieldQuestions::Action;

} // namespace

Q_DECLARE_METATYPE(QKeyCombination)

// A record's questions and its lock as its form shows them, with another
// client on a connection of its own.
class TestFormQuestions : public DatabaseTest
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void aQuestionAskedFromTheFormShowsOnTheField();
    void theQuestionWindowOpensOnItsTextBox();
    void aStepOnItsKey_data();
    void aStepOnItsKey();
    void aRecordLockedMeanwhileIsNotSaved();
    void aLockedRecordIsShownNotEdited();
    void aLockedRecordIsNotDeleted();
    void verifyTakesEveryFieldValid();
    void aRefusedStepShowsTheRecordAsStored_data();
    void aRefusedStepShowsTheRecordAsStored();
    void aRecordLockedWhileTypedIsUnlockedWithTheTyping();

private:
    bool lockFromAnotherClient();
    // What a client of another process does to the record's review: lock
    // or unlock it, as the program does.
    QString otherReviews(const QString &what);
    // The form's connection becomes an account's outside the lock group
    // (servers), until cleanup().
    bool workOutsideTheLockGroup();
    std::unique_ptr<OtherUser> other;
    std::unique_ptr<ServerAccount> outsider;
};

void TestFormQuestions::initTestCase()
{
    if (!openDatabase())
        return;
    other = std::make_unique<OtherUser>(database, 2, "autre");
    QVERIFY(other->isReady());
}

void TestFormQuestions::init()
{
    QVERIFY_DB(database,
               seed({
                   "INSERT INTO utilisateurs (id, pseudo) VALUES (1, 'mdurand')",
                   "INSERT INTO annuaires (id, nom, ville) VALUES (1, 'Martel', 'Lyon')",
                   "INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('annuaires', 'nom', '1', 1)",
               }));
    QString error;
    QVERIFY2(joinLockGroup(database, &error), qPrintable(error));
    CurrentUser::set(1, "mdurand");
}

void TestFormQuestions::cleanup()
{
    if (!outsider)
        return;
    QString error;
    QVERIFY2(TestDatabase::attach(database.databaseName(), &error), qPrintable(error));
    outsider.reset();
}

void TestFormQuestions::cleanupTestCase()
{
    other.reset();
    DatabaseTest::cleanupTestCase();
}

QString TestFormQuestions::otherReviews(const QString &what)
{
    const QString engine = TestDatabase::driver();
    const QString call = engine == "QPSQL" ? "SELECT" : "CALL";
    if (what == "lock") {
        if (engine != "QSQLITE")
            return other->send(QString("sql %1 cardine_lock('annuaires', 1)").arg(call));
        return other->send("sql INSERT INTO record_reviews (table_name, record_id, locked_login, locked_at) "
                           "VALUES ('annuaires', 1, 'autre', strftime('%Y-%m-%d %H:%M:%f', 'now'))");
    }
    if (engine != "QSQLITE")
        return other->send(QString("sql %1 cardine_unlock('annuaires', 1, 'levé ailleurs')").arg(call));
    return other->send("sql DELETE FROM record_reviews WHERE table_name = 'annuaires' AND record_id = 1");
}

bool TestFormQuestions::workOutsideTheLockGroup()
{
    QMap<QString, QString> grants;
    for (const QString &table : QStringList{"annuaires", "fields", "record_reviews", "questions", "question_messages",
                                            "audit_trail", "cardine_settings", "utilisateurs"})
        grants.insert(table, "ALL PRIVILEGES");
    outsider = std::make_unique<ServerAccount>(database.db(), database.databaseName(), "f", grants);
    if (!outsider->isMade()) {
        qWarning() << outsider->error();
        return false;
    }
    ConnectionSetup setup = TestDatabase::setupFor(database.databaseName());
    setup.user = outsider->name();
    setup.password = outsider->password();
    QString error;
    if (!setup.open(QString(), &error)) {
        qWarning() << error;
        return false;
    }
    ConnectionSetup::setSession(setup);
    return true;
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
    QCOMPARE(queryRows("SELECT state FROM fields WHERE table_name='annuaires' AND field_name='nom'"),
             QStringList{"-1"});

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

void TestFormQuestions::theQuestionWindowOpensOnItsTextBox()
{
    PersonFields form;
    form.load("annuaires", 1);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto *name = form.fieldWidget("nom")->findChild<QLineEdit *>();
    name->setFocus();
    QTest::keyClick(name, Qt::Key_F2, Qt::ShiftModifier);
    auto *dialog = form.findChild<QuestionDialog *>();
    QVERIFY(dialog);
    // Typed at once, as the window comes: the words are the question's,
    // whether the desktop has given it the keys yet or not.
    QTest::keyClicks(QApplication::focusWidget(), "Le nom");
    QTRY_COMPARE(QApplication::focusWidget(), dialog->textEdit());
    QTest::keyClicks(dialog->textEdit(), " differe.");
    QCOMPARE(dialog->textEdit()->toPlainText(), QString("Le nom differe."));
    QCOMPARE(form.fieldValue("nom"), QVariant("Martel"));

    // Tab leaves the box for the steps, typing nothing.
    QTest::keyClick(dialog->textEdit(), Qt::Key_Tab);
    QVERIFY(qobject_cast<QPushButton *>(QApplication::focusWidget()));
    QCOMPARE(dialog->textEdit()->toPlainText(), QString("Le nom differe."));
    // Every button says its key.
    for (Action action : {Action::Ask, Action::Answer, Action::CloseCorrected, Action::CloseValidated, Action::Reopen})
        QVERIFY2(dialog->button(action)->toolTip().contains('('), qPrintable(dialog->button(action)->toolTip()));
}

void TestFormQuestions::aStepOnItsKey_data()
{
    QTest::addColumn<QList<int>>("before"); // steps another user took first
    QTest::addColumn<QKeyCombination>("keys");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("stored"); // what was typed went with the step

    const QKeyCombination send(Qt::ControlModifier, Qt::Key_Return);
    QTest::newRow("Ctrl+Return asks") << QList<int>{} << send << int(FieldQuestions::Open) << -1 << true;
    QTest::newRow("Ctrl+Enter of the keypad asks")
        << QList<int>{} << QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Enter)
        << int(FieldQuestions::Open) << -1 << true;
    QTest::newRow("Ctrl+Return answers an open question")
        << QList<int>{int(Action::Ask)} << send << int(FieldQuestions::Answered) << -1 << true;
    QTest::newRow("Ctrl+Return asks again once closed")
        << QList<int>{int(Action::Ask), int(Action::CloseValidated)} << send << int(FieldQuestions::Open) << -1 << true;
    QTest::newRow("Alt+C closes as corrected")
        << QList<int>{int(Action::Ask)} << QKeyCombination(Qt::AltModifier, Qt::Key_C) << int(FieldQuestions::Closed)
        << 0 << true;
    QTest::newRow("Alt+V closes as validated")
        << QList<int>{int(Action::Ask), int(Action::Answer)} << QKeyCombination(Qt::AltModifier, Qt::Key_V)
        << int(FieldQuestions::Closed) << 1 << true;
    QTest::newRow("Alt+O reopens") << QList<int>{int(Action::Ask), int(Action::CloseCorrected)}
                                   << QKeyCombination(Qt::AltModifier, Qt::Key_O) << int(FieldQuestions::Open) << -1
                                   << true;
    // A step not offered: the question stays as the other user left it.
    QTest::newRow("Alt+O on an open question does nothing")
        << QList<int>{int(Action::Ask)} << QKeyCombination(Qt::AltModifier, Qt::Key_O) << int(FieldQuestions::Open)
        << -1 << false;
    QTest::newRow("Alt+V with no question does nothing")
        << QList<int>{} << QKeyCombination(Qt::AltModifier, Qt::Key_V) << int(FieldQuestions::None) << 1 << false;
}

void TestFormQuestions::aStepOnItsKey()
{
    QFETCH(QList<int>, before);
    QFETCH(QKeyCombination, keys);
    QFETCH(int, status);
    QFETCH(int, state);
    QFETCH(bool, stored);

    {
        FieldQuestions other("annuaires", QVariant(), "autre", TestDatabase::openOther("other"));
        for (int step : before)
            QCOMPARE(other.act(Action(step), 1, "nom", "nom", "de l'autre"), FieldQuestions::Outcome::Done);
    }
    TestDatabase::closeOther("other");

    PersonFields form;
    form.load("annuaires", 1);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QuestionDialog *dialog = form.showQuestion("nom");
    QVERIFY(dialog);
    QTRY_COMPARE(QApplication::focusWidget(), dialog->textEdit());
    QTest::keyClicks(dialog->textEdit(), "au clavier");
    QTest::keyClick(dialog->textEdit(), keys.key(), keys.keyboardModifiers());
    QCOMPARE(dialog->question().id ? dialog->question().status : int(FieldQuestions::None), status);
    QCOMPARE(form.fieldWidget("nom")->state(), state);
    QCOMPARE(dialog->textEdit()->toPlainText().isEmpty(), stored);
    QCOMPARE(queryRows("SELECT COUNT(*) FROM question_messages WHERE body = 'au clavier'"),
             QStringList{stored ? "1" : "0"});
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
    QVERIFY2(
        form.reviewTextLabel()->text().contains(TestDatabase::isSqlite() ? QString("autre") : TestDatabase::user()),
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

void TestFormQuestions::aRefusedStepShowsTheRecordAsStored_data()
{
    QTest::addColumn<QStringList>("before"); // this client's, before the load: valid, verify, lock, ask
    QTest::addColumn<QString>("meanwhile");  // another client's, after it: lock, unlock
    QTest::addColumn<bool>("outside");       // the form's account is outside the lock group
    QTest::addColumn<QString>("step");       // verify, lock, "unlock:" + reason, ask
    QTest::addColumn<QString>("said");       // in the refusal
    QTest::addColumn<bool>("locked");        // as stored after it, and as shown
    QTest::addColumn<bool>("verified");

    const QStringList verifiedAndLocked{"valid", "verify", "lock"};
    QTest::newRow("lock, locked meanwhile") << QStringList() << "lock" << false << "lock"
                                            << "verrouillée par" << true << false;
    QTest::newRow("lock, a question open") << QStringList{"ask"} << QString() << false << "lock"
                                           << "question" << false << false;
    QTest::newRow("unlock without a reason") << verifiedAndLocked << QString() << false << "unlock: "
                                             << "Dites pourquoi" << true << true;
    QTest::newRow("unlock, unlocked meanwhile") << QStringList{"lock"} << "unlock" << false << "unlock:erreur"
                                                << "n'est pas verrouillée" << false << false;
    QTest::newRow("verify, a field not valid") << QStringList() << QString() << false << "verify"
                                               << "ville" << false << false;
    QTest::newRow("verify, locked meanwhile") << QStringList{"valid"} << "lock" << false << "verify"
                                              << "verrouillée par" << true << false;
    QTest::newRow("a question, locked meanwhile") << QStringList() << "lock" << false << "ask"
                                                  << "verrouillée" << true << false;
    // An SQLite file's user may always lock.
    if (!TestDatabase::isSqlite()) {
        QTest::newRow("lock, outside the lock group") << QStringList() << QString() << true << "lock"
                                                      << "groupe" << false << false;
        QTest::newRow("unlock, outside the lock group")
            << verifiedAndLocked << QString() << true << "unlock:erreur de saisie"
            << "groupe" << true << true;
    }
}

void TestFormQuestions::aRefusedStepShowsTheRecordAsStored()
{
    QFETCH(QStringList, before);
    QFETCH(QString, meanwhile);
    QFETCH(bool, outside);
    QFETCH(QString, step);
    QFETCH(QString, said);
    QFETCH(bool, locked);
    QFETCH(bool, verified);

    RecordReviews reviews("annuaires", 1, "mdurand");
    for (const QString &first : std::as_const(before)) {
        if (first == "valid") {
            QVERIFY(database.exec("INSERT INTO fields (table_name, field_name, field_id, state) "
                                  "VALUES ('annuaires', 'ville', '1', 1)"));
        } else if (first == "ask") {
            FieldQuestions questions("annuaires", 1, "mdurand");
            QCOMPARE(questions.act(FieldQuestions::Action::Ask, 1, "nom", "nom", "Pourquoi ?"),
                     FieldQuestions::Outcome::Done);
        } else {
            const RecordReviews::Outcome outcome =
                first == "verify" ? reviews.verify(1, {{"nom", "nom"}, {"ville", "ville"}}) : reviews.lock(1);
            QVERIFY2(outcome == RecordReviews::Outcome::Done, qPrintable(first + ": " + reviews.refusal()));
        }
    }
    if (outside)
        QVERIFY(workOutsideTheLockGroup());
    PersonFields form;
    form.load("annuaires", 1);
    QCOMPARE(form.isLocked(), before.contains("lock"));
    if (!meanwhile.isEmpty())
        QCOMPARE(otherReviews(meanwhile), QString("done"));

    QString refusal;
    if (step == "ask") {
        QuestionDialog *dialog = form.showQuestion("ville");
        QVERIFY(dialog);
        dialog->textEdit()->setPlainText("Quelle ville ?");
        QVERIFY(!dialog->step(FieldQuestions::Action::Ask));
        refusal = dialog->findChild<QLabel *>("problemLabel")->text();
        delete dialog;
    } else {
        ModalScript script;
        script.then("the refusal", anyMessageBox(), readAndClose(&refusal));
        const bool done = step == "verify" ? form.verify() : step == "lock" ? form.lock() : form.unlock(step.mid(7));
        QVERIFY(!done);
        QVERIFY2(script.done() && script.unexpected().isEmpty(), qPrintable(script.report()));
    }
    QVERIFY2(refusal.contains(said), qPrintable(refusal));

    RecordReviews::Review stored;
    QSqlError error;
    QVERIFY2(RecordReviews::read(QSqlDatabase::database(), "annuaires", 1, &stored, &error), qPrintable(error.text()));
    QCOMPARE(stored.locked(), locked);
    QCOMPARE(stored.verified(), verified);
    // The form shows the record as stored, and offers what applies to it.
    QCOMPARE(form.isLocked(), locked);
    QCOMPARE(form.review().verified(), verified);
    QCOMPARE(form.review().lockedLogin, stored.lockedLogin);
    QCOMPARE(form.lockToolButton()->text(), locked ? QString("déverrouiller") : QString("verrouiller"));
    QCOMPARE(form.verifyToolButton()->isEnabled(), !locked && !verified);
    QCOMPARE(form.fieldWidget("ville")->isEnabled(), !locked);
    QCOMPARE(form.reviewTextLabel()->text().contains("vérifiée"), verified);
}

// Typed while another client locked the record: the save is refused, the
// typing stays, and once unlocked it is saved; no step asks for a save
// that cannot be made.
void TestFormQuestions::aRecordLockedWhileTypedIsUnlockedWithTheTyping()
{
    PersonFields form;
    form.load("annuaires", 1);
    form.setFieldValue("ville", "Grenoble");
    QCOMPARE(otherReviews("lock"), QString("done"));
    {
        ModalScript script;
        QString said;
        script.then("the save refused", anyMessageBox(), readAndClose(&said));
        QVERIFY(!form.save());
        QVERIFY2(script.done() && script.unexpected().isEmpty(), qPrintable(script.report()));
        QVERIFY2(said.contains("verrouillée par"), qPrintable(said));
    }
    QVERIFY(form.isLocked());
    QCOMPARE(form.fieldValue("ville").toString(), QString("Grenoble"));
    {
        ModalScript script;
        QVERIFY(form.unlock("Correction demandée"));
        QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.report()));
    }
    QVERIFY(!form.isLocked());
    QCOMPARE(form.fieldValue("ville").toString(), QString("Grenoble"));
    QVERIFY(form.isModified());
    ModalScript script;
    QVERIFY(form.save());
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.report()));
    QCOMPARE(queryRows("SELECT nom, ville FROM annuaires"), QStringList{"Martel|Grenoble"});
}

CARDINE_TEST_MAIN_WITH_OTHER_USER(TestFormQuestions)
#include "tst_formquestions.moc"
