#include "store/connectoptions.h"
#include "store/serverhosts.h"

#include <QSqlDatabase>
#include <QtTest>

using Hosts = QList<ServerHosts::Host>;
// QtTest stores column values as variants, so addColumn and QFETCH need the list type declared as
// a metatype.
Q_DECLARE_METATYPE(Hosts)

class TestServerHosts : public QObject
{
    Q_OBJECT
private slots:
    void settingsTextGivesTheServers_data();
    void settingsTextGivesTheServers();
    void connectionTakesTheServers_data();
    void connectionTakesTheServers();
};

void TestServerHosts::settingsTextGivesTheServers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Hosts>("hosts");
    QTest::newRow("empty") << "" << Hosts{};
    QTest::newRow("host") << "db.example.org" << Hosts{{"db.example.org", -1}};
    QTest::newRow("host and port") << "db1:5433" << Hosts{{"db1", 5433}};
    QTest::newRow("IPv6 with port") << "[::1]:5432" << Hosts{{"::1", 5432}};
    QTest::newRow("bare IPv6") << "::1" << Hosts{{"::1", -1}};
    QTest::newRow("two servers") << "db1:5432, db2:5432" << Hosts{{"db1", 5432}, {"db2", 5432}};
    // Blanks around an entry are dropped and the empty entry between the two commas yields no
    // host, so three remain.
    QTest::newRow("three, mixed, spaces and a stray comma")
        << " db1 ,[fe80::2]:3307,, db3:3308 " << Hosts{{"db1", -1}, {"fe80::2", 3307}, {"db3", 3308}};
}

void TestServerHosts::settingsTextGivesTheServers()
{
    QFETCH(QString, text);
    QFETCH(Hosts, hosts);
    QCOMPARE(ServerHosts(text).hosts(), hosts);
}

void TestServerHosts::connectionTakesTheServers_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("hostName");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("extraOptions");
    // libpq picks among all of them the one that takes writes.
    QTest::newRow("PostgreSQL, one server") << "QPSQL"
                                            << "db1:5433" << 0 << "db1" << 5433 << "";
    QTest::newRow("PostgreSQL, primary and standby")
        << "QPSQL"
        << "db1:5432, db2:5433" << 0 << "db1,db2" << -1 << ";port=5432,5433;target_session_attrs=read-write";
    QTest::newRow("PostgreSQL, default ports")
        << "QPSQL"
        << "db1, db2" << 0 << "db1,db2" << -1 << ";target_session_attrs=read-write";
    QTest::newRow("PostgreSQL, one default port")
        << "QPSQL"
        << "db1, db2:5433" << 0 << "db1,db2" << -1 << ";port=,5433;target_session_attrs=read-write";
    // MariaDB: one node at a time.
    QTest::newRow("MariaDB, first node") << "QMYSQL"
                                         << "n1:3306, n2:3307, n3" << 0 << "n1" << 3306 << "";
    QTest::newRow("MariaDB, second node") << "QMYSQL"
                                          << "n1:3306, n2:3307, n3" << 1 << "n2" << 3307 << "";
    QTest::newRow("MariaDB, default port") << "QMYSQL"
                                           << "n1:3306, n2:3307, n3" << 2 << "n3" << -1 << "";
}

void TestServerHosts::connectionTakesTheServers()
{
    QFETCH(QString, driver);
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(QString, hostName);
    QFETCH(int, port);
    QFETCH(QString, extraOptions);
    if (!QSqlDatabase::drivers().contains(driver))
        QSKIP("driver not installed");
    {
        // The inner block ends the handle's life before removeDatabase(), which requires that none
        // is left in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, "hosts");
        ServerHosts(text).apply(db, index, ConnectOptions::readWriteTimeoutSeconds);
        QCOMPARE(db.hostName(), hostName);
        QCOMPARE(db.port(), port);
        // The whole string is compared, so the driver's usual options must come first and
        // unchanged.
        QCOMPARE(db.connectOptions(), ConnectOptions::forDriver(driver) + extraOptions);
    }
    QSqlDatabase::removeDatabase("hosts");
}

QTEST_GUILESS_MAIN(TestServerHosts)
#include "tst_serverhosts.moc"
