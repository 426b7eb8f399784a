#include "databasetest.h"
#include "lockgroup.h"
#include "serveraccount.h"
#include "sqlrows.h"
#include "store/currentuser.h"
#include "study/fieldquestions.h"
#include "study/recordreviews.h"

#include <QSemaphore>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <functional>

namespace {

using Action = FieldQuestions::Action;
using Outcome = FieldQuestions::Outcome;

// Where the field's question stands before the step: how to get there.
enum class Start {
    None,
    Open,
    Answered,
    ClosedCorrected,
    ClosedValidated
};

QList<Action> stepsTo(Start start)
{
    switch (start) {
    case Start::None:
        return {};
    case Start::Open:
        return {Action::Ask};
    case Start::Answered:
        return {Action::Ask, Action::Answer};
    case Start::ClosedCorrected:
        return {Action::Ask, Action::Answer, Action::CloseCorrected};
    case Start::ClosedValidated:
        return {Action::Ask, Action::CloseValidated};
    }
    return {};
}

QVariant stateOf(const QString &field)
{
    QSqlQuery query;
    query.exec(QString("SELECT state FROM fields WHERE table_name='patients' AND field_id='1' AND field_name='%1'")
                   .arg(field));
    return query.next() ? QVariant(query.value(0).toInt()) : QVariant();
}

qlonglong count(const QString &statement)
{
    QSqlQuery query;
    if (!query.exec(statement) || !query.next())
        return -1;
    return query.value(0).toLongLong();
}

QStringList trail()
{
    return queryRows("SELECT action, field_name, new_value, old_state, new_state FROM audit_trail "
                     "WHERE table_name='patients' AND record_id='1' ORDER BY id");
}

} // namespace

Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Start)

class TestFieldQuestions : public DatabaseTest
{
    Q_OBJECT
private slots:
    void init();

    void stepsFollowTheirRule_data();
    void stepsFollowTheirRule();
    void aFieldInQuestionUnverifiesItsRecord();
    void reviewsFollowTheirRules_data();
    void reviewsFollowTheirRules();
    void anAnswerAndACloseAtOnce();
    void onlyTheLockGroupLocks_data();
    void onlyTheLockGroupLocks();
    void aThreadReadsBackInOrder();

private:
    Outcome act(Action action, const QString &text = "texte", const QString &field = "numero");
};

void TestFieldQuestions::init()
{
    QVERIFY_DB(database,
               seed({
                   "INSERT INTO utilisateurs (id, pseudo) VALUES (1, 'mdurand')",
                   "INSERT INTO protocoles (id, nom) VALUES (1, 'ORVELIA')",
                   "INSERT INTO etablissements (id, nom) VALUES (1, 'CHU de Valbreuse')",
                   "INSERT INTO centres (id, numero, protocole_id, etablissement_id) VALUES (1, 'C-01', 1, 1)",
                   "INSERT INTO patients (id, centre_id, numero) VALUES (1, 1, 'P-001')",
               }));
    QString error;
    QVERIFY2(joinLockGroup(database, &error), qPrintable(error));
    // The fixture's own rows are no part of what the tests look at.
    QVERIFY2(database.exec("DELETE FROM audit_trail"), qPrintable(database.lastError()));
    CurrentUser::set(1, "mdurand");
}

Outcome TestFieldQuestions::act(Action action, const QString &text, const QString &field)
{
    FieldQuestions questions("patients", 1, "mdurand");
    return questions.act(action, 1, field, "n° patient", text);
}

void TestFieldQuestions::stepsFollowTheirRule_data()
{
    QTest::addColumn<Start>("start");
    QTest::addColumn<QVariant>("stateBefore"); // null: none stored
    QTest::addColumn<Action>("action");
    QTest::addColumn<bool>("done");
    QTest::addColumn<int>("status");     // of the field's newest question after it
    QTest::addColumn<QVariant>("state"); // of the field after it
    // The step's row on the field, then the state's when it changes; none
    // for a refusal.
    QTest::addColumn<QStringList>("trailRows");

    const QVariant none;
    QTest::newRow("ask, valid field") << Start::None << QVariant(1) << Action::Ask << true << 0 << QVariant(-1)
                                      << QStringList{"question|numero|texte||", "state|numero||1|-1"};
    QTest::newRow("ask, no state stored") << Start::None << none << Action::Ask << true << 0 << QVariant(-1)
                                          << QStringList{"question|numero|texte||", "state|numero|||-1"};
    QTest::newRow("ask, already open") << Start::Open << none << Action::Ask << false << 0 << QVariant(-1)
                                       << QStringList();
    QTest::newRow("ask, answered") << Start::Answered << none << Action::Ask << false << 1 << QVariant(-1)
                                   << QStringList();
    QTest::newRow("ask again, closed") << Start::ClosedCorrected << none << Action::Ask << true << 0 << QVariant(-1)
                                       << QStringList{"question|numero|texte||", "state|numero||0|-1"};
    QTest::newRow("answer, open") << Start::Open << none << Action::Answer << true << 1 << QVariant(-1)
                                  << QStringList{"answer|numero|texte||"};
    QTest::newRow("answer, answered") << Start::Answered << none << Action::Answer << true << 1 << QVariant(-1)
                                      << QStringList{"answer|numero|texte||"};
    QTest::newRow("answer, closed") << Start::ClosedValidated << none << Action::Answer << false << 2 << QVariant(1)
                                    << QStringList();
    QTest::newRow("answer, no question") << Start::None << QVariant(1) << Action::Answer << false << -1 << QVariant(1)
                                         << QStringList();
    QTest::newRow("close corrected, open") << Start::Open << none << Action::CloseCorrected << true << 2 << QVariant(0)
                                           << QStringList{"close|numero|texte||", "state|numero||-1|0"};
    QTest::newRow("close corrected, answered")
        << Start::Answered << none << Action::CloseCorrected << true << 2 << QVariant(0)
        << QStringList{"close|numero|texte||", "state|numero||-1|0"};
    QTest::newRow("close validated, answered")
        << Start::Answered << none << Action::CloseValidated << true << 2 << QVariant(1)
        << QStringList{"close|numero|texte||", "state|numero||-1|1"};
    QTest::newRow("close, closed") << Start::ClosedCorrected << none << Action::CloseValidated << false << 2
                                   << QVariant(0) << QStringList();
    QTest::newRow("reopen, closed") << Start::ClosedValidated << none << Action::Reopen << true << 0 << QVariant(-1)
                                    << QStringList{"reopen|numero|texte||", "state|numero||1|-1"};
    QTest::newRow("reopen, open") << Start::Open << none << Action::Reopen << false << 0 << QVariant(-1)
                                  << QStringList();
}

void TestFieldQuestions::stepsFollowTheirRule()
{
    QFETCH(Start, start);
    QFETCH(QVariant, stateBefore);
    QFETCH(Action, action);
    QFETCH(bool, done);
    QFETCH(int, status);
    QFETCH(QVariant, state);
    QFETCH(QStringList, trailRows);

    if (!stateBefore.isNull())
        QVERIFY(database.exec(QString("INSERT INTO fields (table_name, field_name, field_id, state) "
                                      "VALUES ('patients', 'numero', '1', %1)")
                                  .arg(stateBefore.toInt())));
    for (Action step : stepsTo(start))
        QCOMPARE(act(step), Outcome::Done);
    const QStringList before = trail();
    const qlonglong messages = count("SELECT COUNT(*) FROM question_messages");

    FieldQuestions questions("patients", 1, "mdurand");
    const Outcome outcome = questions.act(action, 1, "numero", "n° patient", "texte");
    QCOMPARE(outcome, done ? Outcome::Done : Outcome::Refused);
    if (!done)
        QVERIFY(!questions.refusal().isEmpty());

    FieldQuestions::Question question;
    QSqlError error;
    QVERIFY(FieldQuestions::read(QSqlDatabase::database(), "patients", 1, "numero", &question, &error));
    QCOMPARE(question.id ? question.status : -1, status);
    QCOMPARE(stateOf("numero"), state);
    // One trail row and one message per step stored, none for a refusal.
    const QStringList after = trail();
    QCOMPARE(after.mid(0, before.size()), before);
    QCOMPARE(after.mid(before.size()), trailRows);
    QCOMPARE(count("SELECT COUNT(*) FROM question_messages"), messages + (done ? 1 : 0));
    if (done) {
        QCOMPARE(questions.fieldState(), state.toInt());
        QCOMPARE(questions.question().id, question.id);
        QCOMPARE(question.messages.constLast().body, QString("texte"));
        QCOMPARE(question.messages.constLast().login, QString("mdurand"));
        QVERIFY(question.messages.constLast().when.isValid());
    }
}

void TestFieldQuestions::aFieldInQuestionUnverifiesItsRecord()
{
    QVERIFY(database.exec("INSERT INTO fields (table_name, field_name, field_id, state) VALUES "
                          "('patients', 'numero', '1', 1), ('patients', 'centre_id', '1', 1)"));
    RecordReviews reviews("patients", 1, "mdurand");
    QCOMPARE(reviews.verify(1, {{"numero", "n°"}, {"centre_id", "centre"}}), RecordReviews::Outcome::Done);
    QVERIFY(reviews.review().verified());

    QCOMPARE(act(Action::Ask), Outcome::Done);
    RecordReviews::Review review;
    QSqlError error;
    QVERIFY(RecordReviews::read(QSqlDatabase::database(), "patients", 1, &review, &error));
    QVERIFY(!review.verified());
    QCOMPARE(trail().mid(trail().size() - 3),
             (QStringList{"question|numero|texte||", "state|numero||1|-1", "unverify||||"}));
    QCOMPARE(count("SELECT COUNT(*) FROM record_reviews"), 0LL);
}

void TestFieldQuestions::reviewsFollowTheirRules_data()
{
    QTest::addColumn<QStringList>("before"); // steps taken first: ask, close, verify, lock
    QTest::addColumn<QString>("step");       // verify, lock, unlock, "unlock:" + reason, ask
    QTest::addColumn<bool>("done");
    QTest::addColumn<bool>("locked");   // after it
    QTest::addColumn<bool>("verified"); // after it

    QTest::newRow("verify, all valid") << QStringList() << "verify" << true << false << true;
    QTest::newRow("verify, a field not valid") << QStringList{"invalid"} << "verify" << false << false << false;
    QTest::newRow("verify, a field not applicable")
        << QStringList{"not applicable"} << "verify" << true << false << true;
    // A state another version stores is to do here.
    QTest::newRow("verify, a state not known") << QStringList{"unknown"} << "verify" << false << false << false;
    QTest::newRow("verify, a question open") << QStringList{"ask"} << "verify" << false << false << false;
    QTest::newRow("verify, questions closed") << QStringList{"ask", "close"} << "verify" << true << false << true;
    QTest::newRow("lock") << QStringList{"verify"} << "lock" << true << true << true;
    QTest::newRow("lock, a question open") << QStringList{"ask"} << "lock" << false << false << false;
    QTest::newRow("lock, locked") << QStringList{"lock"} << "lock" << false << true << false;
    QTest::newRow("unlock without a reason") << QStringList{"lock"} << "unlock:" << false << true << false;
    QTest::newRow("unlock without a reason, verified")
        << QStringList{"verify", "lock"} << "unlock:  " << false << true << true;
    QTest::newRow("unlock") << QStringList{"verify", "lock"} << "unlock:erreur de saisie" << true << false << true;
    QTest::newRow("unlock, not locked") << QStringList() << "unlock:rien" << false << false << false;
    QTest::newRow("question on a locked record") << QStringList{"lock"} << "ask" << false << true << false;
    QTest::newRow("verify, locked") << QStringList{"lock"} << "verify" << false << true << false;
}

void TestFieldQuestions::reviewsFollowTheirRules()
{
    QFETCH(QStringList, before);
    QFETCH(QString, step);
    QFETCH(bool, done);
    QFETCH(bool, locked);
    QFETCH(bool, verified);

    QVERIFY(database.exec(QString("INSERT INTO fields (table_name, field_name, field_id, state) VALUES "
                                  "('patients', 'numero', '1', 1), ('patients', 'centre_id', '1', %1)")
                              .arg(before.contains("invalid")              ? 0
                                       : before.contains("not applicable") ? 2
                                       : before.contains("unknown")        ? 9
                                                                           : 1)));
    const QMap<QString, QString> fields{{"numero", "n°"}, {"centre_id", "centre"}};
    // The review as the step said it found it.
    RecordReviews::Review found;
    const auto take = [&](const QString &what) {
        if (what == "ask" || what == "close") {
            FieldQuestions questions("patients", 1, "mdurand");
            // Closed as validated: the field is valid again.
            const Outcome outcome = what == "ask"
                ? questions.act(Action::Ask, 1, "centre_id", "centre", "texte")
                : questions.act(Action::CloseValidated, 1, "centre_id", "centre", "vu");
            found = questions.review();
            return outcome == Outcome::Done;
        }
        RecordReviews reviews("patients", 1, "mdurand");
        RecordReviews::Outcome outcome = RecordReviews::Outcome::Done;
        if (what == "verify")
            outcome = reviews.verify(1, fields);
        else if (what == "lock")
            outcome = reviews.lock(1);
        else if (what.startsWith("unlock:"))
            outcome = reviews.unlock(1, what.mid(7));
        found = reviews.review();
        return outcome == RecordReviews::Outcome::Done;
    };
    for (const QString &first : std::as_const(before))
        QVERIFY2(take(first), qPrintable(first));
    const QStringList trailBefore = trail();
    QCOMPARE(take(step), done);

    RecordReviews::Review review;
    QSqlError error;
    QVERIFY(RecordReviews::read(QSqlDatabase::database(), "patients", 1, &review, &error));
    QCOMPARE(review.locked(), locked);
    QCOMPARE(review.verified(), verified);
    // A refusal says how the record stands, for the form to show it so.
    if (!done) {
        QCOMPARE(found.locked(), locked);
        QCOMPARE(found.verified(), verified);
        QCOMPARE(found.lockedAt, review.lockedAt);
    }
    const QStringList added = trail().mid(trailBefore.size());
    QCOMPARE(added.size(), done ? 1 : 0);
    if (done && step.startsWith("unlock:"))
        QCOMPARE(added.constFirst(), QString("unlock||%1||").arg(step.mid(7)));
}

// Two users on the same question at once, each through a connection of its
// own: whichever comes second finds the question as the first left it.
void TestFieldQuestions::anAnswerAndACloseAtOnce()
{
    QCOMPARE(act(Action::Ask), Outcome::Done);
    const QString name = database.databaseName();
    // A third client holds the record while both steps start, so that both
    // wait on it and then race.
    QSqlQuery hold(TestDatabase::openOther("holder"));
    if (TestDatabase::isSqlite()) {
        QVERIFY_SQL(hold, exec("BEGIN IMMEDIATE"));
    } else {
        QVERIFY_SQL(hold, exec(TestDatabase::driver() == "QPSQL" ? "BEGIN" : "START TRANSACTION"));
        QVERIFY_SQL(hold, exec("SELECT id FROM patients WHERE id = 1 FOR UPDATE"));
    }

    QSemaphore started;
    struct Result {
        Outcome outcome = Outcome::Failed;
        QString why;
    };
    Result answer;
    Result close;
    const auto client = [&](const QString &connection, Action action, Result *result) {
        return QThread::create([&, connection, action, result] {
            {
                QString error;
                if (!TestDatabase::setupFor(name).open(connection, &error)) {
                    result->why = error;
                    started.release();
                    return;
                }
                FieldQuestions questions("patients", 1, connection, QSqlDatabase::database(connection, false));
                started.release();
                result->outcome = questions.act(action, 1, "numero", "n° patient", connection);
                result->why = questions.refusal() + questions.lastError().text();
            }
            QSqlDatabase::removeDatabase(connection);
        });
    };
    std::unique_ptr<QThread> answering(client("site", Action::Answer, &answer));
    std::unique_ptr<QThread> closing(client("monitor", Action::CloseCorrected, &close));
    answering->start();
    closing->start();
    QVERIFY(started.tryAcquire(2, 10000));
    QVERIFY(TestDatabase::waitForLockWaiters(2));
    QVERIFY_SQL(hold, exec(TestDatabase::isSqlite() ? "COMMIT" : "ROLLBACK"));
    QVERIFY(answering->wait(30000));
    QVERIFY(closing->wait(30000));
    hold = QSqlQuery();
    TestDatabase::closeOther("holder");

    // The close always lands; the answer only when it came first.
    QVERIFY2(close.outcome == Outcome::Done, qPrintable(close.why));
    QVERIFY2(answer.outcome == Outcome::Done || answer.outcome == Outcome::Refused, qPrintable(answer.why));
    const QStringList kinds = queryRows("SELECT kind FROM question_messages ORDER BY id");
    const QStringList steps =
        queryRows("SELECT action FROM audit_trail WHERE table_name='patients' AND action <> 'state' ORDER BY id");
    if (answer.outcome == Outcome::Done) {
        QCOMPARE(kinds, (QStringList{"question", "answer", "close"}));
        QCOMPARE(steps, (QStringList{"question", "answer", "close"}));
    } else {
        QVERIFY2(answer.why.contains("fermée"), qPrintable(answer.why));
        QCOMPARE(kinds, (QStringList{"question", "close"}));
        QCOMPARE(steps, (QStringList{"question", "close"}));
    }
    QCOMPARE(queryRows("SELECT status, outcome FROM questions"), QStringList{"2|corrected"});
    QCOMPARE(stateOf("numero"), QVariant(0));
}

void TestFieldQuestions::onlyTheLockGroupLocks_data()
{
    onlyOn(Servers, "an SQLite file's user may always lock");
}

void TestFieldQuestions::onlyTheLockGroupLocks()
{
    // A team member outside the group: every right on the data, no lock.
    QMap<QString, QString> grants;
    for (const QString &table :
         QStringList{"patients", "fields", "record_reviews", "questions", "audit_trail", "cardine_settings"})
        grants.insert(table, "ALL PRIVILEGES");
    ServerAccount member(database.db(), database.databaseName(), "q", grants);
    QVERIFY2(member.isMade(), qPrintable(member.error()));
    bool may = true;
    QString group;
    QSqlError error;
    QVERIFY2(RecordReviews::mayLock(member.db(), &may, &group, &error), qPrintable(error.text()));
    QVERIFY(!may);
    QCOMPARE(group, QString("cardine_monitors_test"));
    RecordReviews reviews("patients", 1, member.name(), member.db());
    QCOMPARE(reviews.lock(1), RecordReviews::Outcome::Refused);
    QVERIFY2(reviews.refusal().contains("cardine_monitors_test"), qPrintable(reviews.refusal()));
    QCOMPARE(count("SELECT COUNT(*) FROM record_reviews"), 0LL);
    // Nor unlocks what a member locked; the refusal tells the record as
    // it stands, verified and locked.
    QVERIFY(database.exec("INSERT INTO fields (table_name, field_name, field_id, state) VALUES "
                          "('patients', 'numero', '1', 1)"));
    RecordReviews monitor("patients", 1, "mdurand");
    QCOMPARE(monitor.verify(1, {{"numero", "n°"}}), RecordReviews::Outcome::Done);
    QCOMPARE(monitor.lock(1), RecordReviews::Outcome::Done);
    QCOMPARE(reviews.unlock(1, "erreur de saisie"), RecordReviews::Outcome::Refused);
    QVERIFY2(reviews.refusal().contains("cardine_monitors_test"), qPrintable(reviews.refusal()));
    QVERIFY(reviews.review().locked());
    QVERIFY(reviews.review().verified());
    QCOMPARE(reviews.review().lockedLogin, monitor.review().lockedLogin);
    QCOMPARE(count("SELECT COUNT(*) FROM record_reviews WHERE locked_at IS NOT NULL AND verified_at IS NOT NULL"), 1LL);
    // The test run's account is in it, and sees it among its groups.
    QVERIFY(RecordReviews::mayLock(QSqlDatabase::database(), &may, &group, &error));
    QVERIFY(may);
    QStringList groups;
    QVERIFY2(RecordReviews::groups(QSqlDatabase::database(), &groups, &error), qPrintable(error.text()));
    if (TestDatabase::driver() == "QMYSQL")
        QVERIFY2(groups.contains("cardine_monitors_test"), qPrintable(groups.join(',')));
}

void TestFieldQuestions::aThreadReadsBackInOrder()
{
    QCOMPARE(act(Action::Ask, "première"), Outcome::Done);
    QCOMPARE(act(Action::Answer, "deuxième\nsur deux lignes"), Outcome::Done);
    QCOMPARE(act(Action::CloseValidated, QString()), Outcome::Done);
    QCOMPARE(act(Action::Reopen, "encore"), Outcome::Done);
    // Another field's question is another question.
    QCOMPARE(act(Action::Ask, "ailleurs", "centre_id"), Outcome::Done);

    FieldQuestions::Question question;
    QSqlError error;
    QVERIFY(FieldQuestions::read(QSqlDatabase::database(), "patients", 1, "numero", &question, &error));
    QCOMPARE(question.status, int(FieldQuestions::Open));
    QCOMPARE(question.label, QString("n° patient"));
    QCOMPARE(question.askedLogin, QString("mdurand"));
    QStringList read;
    for (const FieldQuestions::Message &message : question.messages)
        read << message.kind + ":" + message.body;
    QCOMPARE(read, (QStringList{"question:première", "answer:deuxième\nsur deux lignes", "close:", "reopen:encore"}));

    QMap<QString, FieldQuestions::Question> open;
    QVERIFY(FieldQuestions::unclosed(QSqlDatabase::database(), "patients", 1, &open, &error));
    QCOMPARE(open.keys(), (QStringList{"centre_id", "numero"}));
    QCOMPARE(open.value("numero").messages.size(), 1);
    QCOMPARE(open.value("numero").messages.constFirst().body, QString("encore"));
}

QTEST_GUILESS_MAIN(TestFieldQuestions)
#include "tst_fieldquestions.moc"
