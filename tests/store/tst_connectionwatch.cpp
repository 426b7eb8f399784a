// Every connection of the program has its answers bounded, whichever thread
// waits on it, outside the window's own work too: a frozen server (SIGSTOP
// on its process, whose kernel still acknowledges) ends the wait past the
// bound, a server that answers within it or a connection that idles is
// left alone, and a failover's cut reaches the connections to the server
// left, and only those.

#include "databasetest.h"
#include "frozenprocess.h"
#include "store/connectioncut.h"
#include "store/connectionwatch.h"
#include "store/sqlfailure.h"
#include "store/sqlsession.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <csignal>
#include <sys/types.h>

namespace {

// The bound of the connection's statements, and so of its silence, kept
// short for the test.
constexpr int statementSeconds = 1;

QSqlDatabase openWatched(const QString &name, const QString &hosts = QString())
{
    ConnectionSetup setup = TestDatabase::setupFor(QSqlDatabase::database().databaseName());
    if (!hosts.isEmpty())
        setup.hosts = hosts;
    QString error;
    if (!setup.open(name, &error)) {
        qWarning() << "cannot open" << name << error;
        return QSqlDatabase();
    }
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (!SqlSession::configure(db, &error, statementSeconds))
        qWarning() << "cannot configure" << name << error;
    return db;
}

} // namespace

class TestConnectionWatch : public DatabaseTest
{
    Q_OBJECT
public:
    TestConnectionWatch() : DatabaseTest(Servers, "an SQLite file has no server to stop answering", false) { }

private slots:
    void aRequestIsCutOnlyPastTheServersSilence_data();
    void aRequestIsCutOnlyPastTheServersSilence();
    void aFailoverCutsTheConnectionsToTheServerLeft();
};

void TestConnectionWatch::aRequestIsCutOnlyPastTheServersSilence_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("answered");
    EngineRows rows("an SQLite file has no server to stop answering");
    // MariaDB's server is one process for every test running beside: its
    // client library bounds each read itself (ConnectOptions). A PostgreSQL
    // backend is the connection's own process.
    rows.add(PostgreSql, "frozen while the request waits") << "frozen" << false;
    rows.add(Servers, "answering within the bound, late") << "slow" << true;
    rows.add(Servers, "idle past the bound, then asked") << "idle" << true;
}

void TestConnectionWatch::aRequestIsCutOnlyPastTheServersSilence()
{
    QFETCH(QString, server);
    QFETCH(bool, answered);
    const bool postgresql = TestDatabase::driver() == "QPSQL";
    const auto close = qScopeGuard([] { TestDatabase::closeOther("watched"); });
    QSqlDatabase db = openWatched("watched");
    QVERIFY(db.isOpen());
    const qint64 boundMs = ConnectionWatch::silentBoundMs(statementSeconds);

    QString statement = "SELECT 1";
    qint64 pid = 0;
    if (server == "frozen") {
        QSqlQuery backend(db);
        QVERIFY(backend.exec("SELECT pg_backend_pid()") && backend.next());
        pid = backend.value(0).toLongLong();
        if (!freezeProcess(pid))
            QSKIP("cannot stop the server's processes from here");
    } else if (server == "slow") {
        // Within the server's own bound, past half the silence's.
        statement = postgresql ? "SELECT pg_sleep(0.9)" : "SELECT SLEEP(0.9)";
    } else {
        QTest::qWait(int(boundMs) + 1000);
    }
    const auto thaw = qScopeGuard([pid] {
        if (pid > 0)
            ::kill(pid_t(pid), SIGCONT);
    });

    // On this thread, outside the window's own work.
    QElapsedTimer clock;
    clock.start();
    QSqlQuery query(db);
    const bool ok = query.exec(statement) && query.next();
    const qint64 took = clock.elapsed();
    QVERIFY2(ok == answered, qPrintable(query.lastError().text()));
    if (!answered) {
        // Past the bound, not long after, as a lost connection.
        QVERIFY2(took >= boundMs - 300 && took < boundMs + 3000, qPrintable(QString::number(took)));
        QCOMPARE(SqlFailure::cause(query.lastError(), db), SqlFailure::ConnectionLost);
    }
}

void TestConnectionWatch::aFailoverCutsTheConnectionsToTheServerLeft()
{
    // The test servers listen on 127.0.0.2 as well: two servers, as far as
    // the connections can tell.
    if (TestDatabase::host() != "127.0.0.1")
        QSKIP("needs the test command's servers on 127.0.0.1 and 127.0.0.2");
    const auto close = qScopeGuard([] {
        TestDatabase::closeOther("stays");
        TestDatabase::closeOther("left");
    });
    QSqlDatabase stays = openWatched("stays", "127.0.0.1");
    QSqlDatabase left = openWatched("left", "127.0.0.2");
    if (!left.isOpen())
        QSKIP("the server does not listen on 127.0.0.2");
    QVERIFY(stays.isOpen());
    const QString server = ConnectionWatch::serverOf("left");
    QVERIFY2(server.startsWith("127.0.0.2:"), qPrintable(server));
    QVERIFY(ConnectionWatch::serverOf("stays") != server);

    QCOMPARE(ConnectionWatch::cutServer(server), 1);
    QSqlQuery onLeft(left);
    QVERIFY(!onLeft.exec("SELECT 1"));
    QCOMPARE(SqlFailure::cause(onLeft.lastError(), left), SqlFailure::ConnectionLost);
    QSqlQuery onStays(stays);
    QVERIFY2(onStays.exec("SELECT 1") && onStays.next(), qPrintable(onStays.lastError().text()));
}

QTEST_GUILESS_MAIN(TestConnectionWatch)
#include "tst_connectionwatch.moc"
