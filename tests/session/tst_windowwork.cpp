#include "databasetest.h"
#include "session/windowwork.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// Tools and benches read through the same code as the window, in a process
// without widgets: a wait long enough for the notice must not need one.
class TestWindowWork : public DatabaseTest
{
    Q_OBJECT
public:
    TestWindowWork() : DatabaseTest(Servers, "an SQLite file is read on the window's thread: there is no wait", false)
    { }

private slots:
    void aProcessWithoutWidgetsWaitsUnseen_data();
    void aProcessWithoutWidgetsWaitsUnseen();
};

void TestWindowWork::aProcessWithoutWidgetsWaitsUnseen_data()
{
    QTest::addColumn<int>("boundMs");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<bool>("answered");

    QTest::newRow("past the notice's delay")
        << int(WindowWork::defaultBoundMs) << int(WindowWork::Outcome::Done) << true;
    QTest::newRow("past its bound") << 400 << int(WindowWork::Outcome::TimedOut) << false;
}

void TestWindowWork::aProcessWithoutWidgetsWaitsUnseen()
{
    QFETCH(int, boundMs);
    QFETCH(int, outcome);
    QFETCH(bool, answered);
    const QString sleep = TestDatabase::driver() == "QPSQL" ? "SELECT pg_sleep(1)" : "SELECT SLEEP(1)";
    bool ok = false;
    QString error;
    const WindowWork::Outcome how = WindowWork::run(
        nullptr, "lecture",
        [&] {
            QSqlQuery query(QSqlDatabase::database());
            ok = query.exec(sleep) && query.next();
            error = query.lastError().text();
        },
        boundMs);
    QCOMPARE(int(how), outcome);
    QVERIFY2(ok == answered, qPrintable(error));
    // A cut connection is the reconnect's business; the next case needs one.
    if (!answered) {
        database.close();
        QVERIFY2(database.open(false), qPrintable(database.lastError()));
    }
}

QTEST_GUILESS_MAIN(TestWindowWork)
#include "tst_windowwork.moc"
