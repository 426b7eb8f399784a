#include "heldcommits.h"
#include "sqlrows.h"
#include "store/commitoutcome.h"
#include "store/currentuser.h"
#include "store/sqlhelper.h"
#include "study/fieldstates.h"
#include "study/recordsave.h"
#include "testdatabase.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <thread>

// A save whose commit the server holds back, and whose connection is then
// killed: the save is never said refused while it may have landed. It says
// unconfirmed, with what to ask the server; the server's answer and what the
// database holds agree. PostgreSQL waits for a synchronous standby that is
// not there (the commit is the server's once the connection goes), MariaDB's
// backup lock blocks every commit (it never lands). Both are settings of the
// whole server: the test runs alone (RUN_SERIAL).
namespace {

// Kills a session of the server from a connection of its own once the
// session waits in its commit: the thread that sent the commit is held in it.
class CommitKiller
{
public:
    explicit CommitKiller(qlonglong session) : m_thread([this, session] { run(session); }) { }
    ~CommitKiller() { wait(); }
    void wait()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    bool killed() const { return m_killed; }
    QString states() const { return m_states; }

private:
    void run(qlonglong session)
    {
        {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(QLatin1String(QSqlDatabase::defaultConnection), "killer");
            const bool postgresql = TestDatabase::driver() == "QPSQL";
            QSqlQuery query(db);
            const QString state = postgresql ? "SELECT wait_event FROM pg_stat_activity WHERE pid = %1"
                                             : "SELECT STATE FROM information_schema.PROCESSLIST WHERE ID = %1";
            const QString gone = postgresql ? "SELECT COUNT(*) FROM pg_stat_activity WHERE pid = %1"
                                            : "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1";
            QElapsedTimer waited;
            waited.start();
            while (db.open() && waited.elapsed() < 20000) {
                if (query.exec(state.arg(session)) && query.next()) {
                    const QString now = query.value(0).toString();
                    if (!m_states.endsWith(now))
                        m_states += " / " + now;
                    if (now == "SyncRep" || now.contains("backup lock", Qt::CaseInsensitive)) {
                        m_killed = query.exec(postgresql ? QString("SELECT pg_terminate_backend(%1)").arg(session)
                                                         : QString("KILL %1").arg(session));
                        // A killed session ends in its own time: until it
                        // has, commits let go would still take its own.
                        while (m_killed && waited.elapsed() < 20000 && query.exec(gone.arg(session)) && query.next()
                               && query.value(0).toInt() > 0)
                            QThread::msleep(20);
                        break;
                    }
                }
                QThread::msleep(20);
            }
            db.close();
        }
        QSqlDatabase::removeDatabase("killer");
    }

    std::atomic<bool> m_killed{false};
    QString m_states;
    std::thread m_thread;
};

} // namespace

class TestUnconfirmedSave : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void aCommitCutWhileHeldIsUnconfirmed_data();
    void aCommitCutWhileHeldIsUnconfirmed();

private:
    TestDatabase database;
};

void TestUnconfirmedSave::initTestCase()
{
    if (TestDatabase::isSqlite())
        QSKIP("a file commits on the spot: no commit goes unanswered");
    QVERIFY2(database.open(), qPrintable(database.lastError()));
}

void TestUnconfirmedSave::init()
{
    QVERIFY2(database.clear(), qPrintable(database.lastError()));
    for (const char *statement : {
             "INSERT INTO utilisateurs (id, pseudo) VALUES (1, 'cmartel')",
             "INSERT INTO annuaires (id, nom, ville) VALUES (1, 'Martel', 'Lyon')",
         })
        QVERIFY2(database.exec(statement), qPrintable(database.lastError()));
    CurrentUser::set(1, "cmartel");
}

void TestUnconfirmedSave::cleanup()
{
    HeldCommits::close();
}

void TestUnconfirmedSave::cleanupTestCase()
{
    CurrentUser::set(CurrentUser::fallbackId, QString());
    database.close();
}

void TestUnconfirmedSave::aCommitCutWhileHeldIsUnconfirmed_data()
{
    QTest::addColumn<bool>("fresh");
    QTest::newRow("a new record") << true;
    QTest::newRow("a stored record") << false;
}

void TestUnconfirmedSave::aCommitCutWhileHeldIsUnconfirmed()
{
    QFETCH(bool, fresh);
    const bool postgresql = TestDatabase::driver() == "QPSQL";

    RecordSave::Loaded loaded;
    if (fresh) {
        loaded.record = SqlHelper::emptyRecord("annuaires");
    } else {
        bool found = false;
        QVERIFY(SqlHelper::readRecord("annuaires", 1, &loaded.record, &found) && found);
        loaded.stored = true;
    }
    RecordSave::Typed typed;
    typed.columns = {"ville"};
    typed.states = {"ville"};
    typed.record = loaded.record;
    typed.record.setValue("nom", "Martel");
    typed.record.setValue("ville", "Paris");
    typed.values = {{"nom", "Martel"}, {"ville", "Paris"}};
    typed.stateOf = {{"nom", 0}, {"ville", 1}};

    const qlonglong session =
        TestDatabase::scalar(postgresql ? "SELECT pg_backend_pid()" : "SELECT CONNECTION_ID()").toLongLong();
    QVERIFY(session > 0);
    QVERIFY(HeldCommits::hold());
    RecordSave save("annuaires", 1, "cmartel");
    RecordSave::Outcome outcome = RecordSave::Outcome::Saved;
    QString states;
    bool killed = false;
    {
        CommitKiller killer(session);
        outcome = save.save(loaded, typed);
        killer.wait();
        killed = killer.killed();
        states = killer.states();
    }
    QVERIFY(HeldCommits::release());
    QVERIFY2(killed, qPrintable("the session was never seen waiting in its commit:" + states));
    QCOMPARE(outcome, RecordSave::Outcome::Unconfirmed);
    const CommitOutcome::Handle handle = save.unansweredCommit();
    QVERIFY(handle.isValid());
    const int id = save.attemptedId();
    QVERIFY(fresh ? id > 1 : id == 1);
    // What it would be, had it landed.
    QCOMPARE(save.written().record.value("ville").toString(), QString("Paris"));
    QCOMPARE(save.written().states.value("ville").toInt(), 1);

    // The program's connection is gone; another one asks.
    QSqlDatabase db = QSqlDatabase::database();
    db.close();
    QVERIFY2(db.open(), qPrintable(db.lastError().text()));
    QSqlError error;
    const CommitOutcome::State state = CommitOutcome::ask(db, handle, &error);
    QVERIFY2(!error.isValid(), qPrintable(error.text()));
    // PostgreSQL had committed before it waited for its standby; MariaDB's
    // session went with its transaction, and the server cannot say.
    QCOMPARE(state, postgresql ? CommitOutcome::State::Committed : CommitOutcome::State::Unknown);
    bool landed = !postgresql;
    QVERIFY2(RecordSave::landed("annuaires", typed, id, loaded.stored, &landed, &error), qPrintable(error.text()));
    QCOMPARE(landed, postgresql);
    QCOMPARE(queryRows(QString("SELECT ville FROM annuaires WHERE id = %1").arg(id)),
             postgresql  ? QStringList{"Paris"}
                 : fresh ? QStringList()
                         : QStringList{"Lyon"});
}

QTEST_GUILESS_MAIN(TestUnconfirmedSave)
#include "tst_unconfirmedsave.moc"
