// Encrypted connections to the test run's servers, which offer TLS with a
// throw-away authority's certificate for 127.0.0.1 (CARDINE_TEST_CA_FILE;
// an authority that signed nothing, CARDINE_TEST_OTHER_CA_FILE). Each choice
// connects, or is refused with the reason.

#include "silentserver.h"
#include "store/connectionsetup.h"
#include "testdatabase.h"

#include <QSqlDatabase>
#include <QtTest>

#include <thread>

namespace {

// A PostgreSQL server as one without TLS answers a client's request for it
// ("N"), on 127.0.0.1, for one connection. (Qt's network module is not
// linked into the tests.)
class ClearPostgresql
{
public:
    ClearPostgresql() : m_fd(listenOnLoopback(&m_port))
    {
        if (m_fd < 0)
            return;
        m_thread = std::thread([fd = m_fd] {
            const int client = ::accept(fd, nullptr, nullptr);
            if (client < 0)
                return;
            char request[8];
            if (::recv(client, request, sizeof request, MSG_WAITALL) == sizeof request)
                ::send(client, "N", 1, 0);
            // The client gives up; whatever it sends next goes unread.
            char rest[256];
            while (::recv(client, rest, sizeof rest, 0) > 0) {
            }
            ::close(client);
        });
    }
    ~ClearPostgresql()
    {
        if (m_fd < 0)
            return;
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        if (m_thread.joinable())
            m_thread.join();
    }
    int port() const { return m_port; }
    Q_DISABLE_COPY(ClearPostgresql)

private:
    int m_port = 0;
    int m_fd = -1;
    std::thread m_thread;
};

} // namespace

class TestTlsConnection : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void eachChoiceConnectsOrSaysWhy_data();
    void eachChoiceConnectsOrSaysWhy();
    void aServerInClearIsRefusedWhenEncryptionIsRequired();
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
    const QString otherAuthority = "!n'est pas signé par l'autorité choisie";
    // libpq encrypts when the server offers it; MariaDB's client only when asked.
    QTest::newRow("off") << "off" << "none" << "" << notVerified << clear;
    QTest::newRow("required") << "required" << "none" << "" << notVerified << notVerified;
    QTest::newRow("verified, the server's authority") << "verified" << "ours" << "" << verified << verified;
    QTest::newRow("verified, another authority") << "verified" << "other" << "" << otherAuthority << otherAuthority;
    // The run's servers listen on 127.0.0.2 too, which their certificate
    // does not name.
    const QString otherName = "!Le nom du serveur ne correspond pas";
    QTest::newRow("verified, the server by another name") << "verified" << "ours" << "127.0.0.2" << otherName
                                                          << otherName;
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

void TestTlsConnection::aServerInClearIsRefusedWhenEncryptionIsRequired()
{
    // The run's MariaDB offers TLS; its greeting is too long to feign here.
    if (TestDatabase::driver() != "QPSQL")
        QSKIP("feigns a PostgreSQL server without TLS");
    ClearPostgresql server;
    QVERIFY(server.port() > 0);
    ConnectionSetup setup = TestDatabase::setupFor(database.databaseName());
    setup.hosts = QString("127.0.0.1:%1").arg(server.port());
    setup.port = -1;
    setup.tls = ConnectionSetup::Tls::Required;
    QString error;
    const bool opened = setup.open("tls-clear", &error);
    QSqlDatabase::database("tls-clear", false).close();
    QSqlDatabase::removeDatabase("tls-clear");
    QVERIFY(!opened);
    QVERIFY2(error.contains("Le serveur ne chiffre pas la connexion"), qPrintable(error));
}

QTEST_MAIN(TestTlsConnection)
#include "tst_tlsconnection.moc"
