// Encrypted connections to the test run's servers: its PostgreSQL offers
// TLS with a throw-away authority's certificate (CARDINE_TEST_CA_FILE; an
// authority that signed nothing, CARDINE_TEST_OTHER_CA_FILE), its MariaDB
// offers none, so that a server in clear is refused whatever is asked of
// it. Each choice connects, or is refused with the reason.

#include "store/connectionsetup.h"
#include "testdatabase.h"

#include <QSqlDatabase>
#include <QtTest>

class TestTlsConnection : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void eachChoiceConnectsOrSaysWhy_data();
    void eachChoiceConnectsOrSaysWhy();
    void cleanupTestCase();

private:
    TestDatabase database;
};

void TestTlsConnection::initTestCase()
{
    if (TestDatabase::isSqlite())
        QSKIP("a file is not reached over a network");
    QVERIFY2(database.open(), qPrintable(database.lastError()));
}

void TestTlsConnection::cleanupTestCase()
{
    database.close();
}

void TestTlsConnection::eachChoiceConnectsOrSaysWhy_data()
{
    QTest::addColumn<QString>("tls");
    QTest::addColumn<QString>("ca");   // "ours", "other", "none"
    QTest::addColumn<QString>("host"); // empty: the test run's
    QTest::addColumn<QString>("postgresql"); // empty: connects, with this status; else the refusal
    QTest::addColumn<QString>("mariadb");

    const QString clear = "Connexion au serveur non chiffrée";
    const QString notVerified = "Connexion chiffrée, certificat du serveur non vérifié";
    const QString verified = "Connexion chiffrée, certificat du serveur vérifié";
    const QString noTls = "!Le serveur ne chiffre pas la connexion";
    // The test run's MariaDB offers no TLS: nothing encrypted is taken.
    const QString noCheck = noTls;
    QTest::newRow("off") << "off" << "none" << "" << notVerified << clear;
    QTest::newRow("required") << "required" << "none" << "" << notVerified << noTls;
    QTest::newRow("verified, the server's authority") << "verified" << "ours" << "" << verified << noCheck;
    QTest::newRow("verified, another authority") << "verified" << "other" << ""
                                                 << "!n'est pas signé par l'autorité choisie" << noCheck;
    // MariaDB's "localhost" is its local socket, which the run's server has
    // elsewhere: refused too.
    QTest::newRow("verified, the server by another name") << "verified" << "ours" << "localhost"
                                                          << "!Le nom du serveur ne correspond pas" << "!";
    QTest::newRow("verified, no authority") << "verified" << "none" << "" << "!ne peut pas être lu"
                                            << "!ne peut pas être lu";
}

void TestTlsConnection::eachChoiceConnectsOrSaysWhy()
{
    QFETCH(QString, tls);
    QFETCH(QString, ca);
    QFETCH(QString, host);
    QFETCH(QString, postgresql);
    QFETCH(QString, mariadb);
    const QString outcome = TestDatabase::driver() == "QPSQL" ? postgresql : mariadb;
    const QString ours = qEnvironmentVariable("CARDINE_TEST_CA_FILE");
    if (ours.isEmpty())
        QSKIP("needs the test command's certificates (scripts/test.sh)");

    ConnectionSetup setup = TestDatabase::setupFor(database.databaseName());
    if (!host.isEmpty())
        setup.hosts = host;
    setup.caFile = ca == "ours" ? ours : ca == "other" ? qEnvironmentVariable("CARDINE_TEST_OTHER_CA_FILE") : QString();
    setup.tls = ConnectionSetup::tlsFromName(tls, setup.caFile);
    QString error;
    const bool opened = setup.open("tls-test", &error);
    const auto closeIt = qScopeGuard([] {
        QSqlDatabase::database("tls-test", false).close();
        QSqlDatabase::removeDatabase("tls-test");
    });
    if (outcome.startsWith('!')) {
        QVERIFY2(!opened, "connected where it should have been refused");
        QVERIFY2(error.contains(outcome.mid(1)), qPrintable(error));
    } else {
        QVERIFY2(opened, qPrintable(error));
        QCOMPARE(ConnectionSetup::encryption(QSqlDatabase::database("tls-test", false), setup.tls), outcome);
    }
}

QTEST_MAIN(TestTlsConnection)
#include "tst_tlsconnection.moc"
