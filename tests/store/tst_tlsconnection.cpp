// Encrypted connections to the test run's servers, which offer TLS with a
// throw-away authority's certificate for 127.0.0.1 (CARDINE_TEST_CA_FILE;
// an authority that signed nothing, CARDINE_TEST_OTHER_CA_FILE). Each choice
// connects, or is refused with the reason; a server that offers no TLS,
// feigned, is refused before it gets the login.

#include "databasetest.h"
#include "silentserver.h"
#include "store/connectionsetup.h"

#include <QSqlDatabase>
#include <QTemporaryFile>
#include <QtTest>

#include <poll.h>
#include <thread>

namespace {

// A server that offers no TLS, on 127.0.0.1, for one connection: as
// PostgreSQL, it answers a client's request for TLS with "N"; as MariaDB,
// it greets without the TLS flag. It records whatever the client sends
// next. (Qt's network module is not linked into the tests.)
class PlainServer
{
public:
    enum class Engine {
        Postgresql,
        Mariadb
    };
    explicit PlainServer(Engine engine) : m_fd(listenOnLoopback(&m_port))
    {
        if (m_fd < 0)
            return;
        m_thread = std::thread([this, engine] {
            const int client = ::accept(m_fd, nullptr, nullptr);
            if (client < 0)
                return;
            if (engine == Engine::Postgresql) {
                // An SSLRequest, or a GSSENCRequest first: 8 bytes, each
                // answered "not here".
                char request[8];
                for (int i = 0; i < 2 && ::recv(client, request, sizeof request, MSG_WAITALL) == sizeof request; ++i) {
                    m_requests.append(request, sizeof request);
                    ::send(client, "N", 1, MSG_NOSIGNAL);
                    if (request[7] == 0x2f) // 80877103: TLS asked; nothing else comes before it
                        break;
                }
            } else {
                const QByteArray greeting = mariadbGreeting();
                ::send(client, greeting.constData(), size_t(greeting.size()), MSG_NOSIGNAL);
            }
            // Until the client hangs up, or has said all it has to say and
            // waits for an answer that never comes.
            pollfd wait{client, POLLIN, 0};
            char buffer[4096];
            while (::poll(&wait, 1, 1000) > 0) {
                const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                m_received.append(buffer, int(got));
            }
            ::close(client);
        });
    }
    ~PlainServer() { stop(); }
    int port() const { return m_port; }
    // What came after the refusal of TLS, once the connection is over.
    QByteArray received()
    {
        stop();
        return m_received;
    }
    QByteArray requests()
    {
        stop();
        return m_requests;
    }
    Q_DISABLE_COPY(PlainServer)

private:
    // Protocol 10 as MariaDB 10.11 sends it, its capabilities without
    // CLIENT_SSL (0x800): protocol 4.1, transactions, secure connection,
    // multiple statements and results, plugin authentication, connection
    // attributes.
    static QByteArray mariadbGreeting()
    {
        const quint32 capabilities =
            0x2 | 0x4 | 0x8 | 0x200 | 0x2000 | 0x8000 | 0x10000 | 0x20000 | 0x40000 | 0x80000 | 0x100000 | 0x200000;
        QByteArray body;
        body.append(char(10)).append("10.11.19-MariaDB").append('\0');
        body.append("\x07\0\0\0", 4);         // connection id
        body.append("abcdefgh").append('\0'); // scramble, first part
        body.append(char(capabilities & 0xff)).append(char((capabilities >> 8) & 0xff));
        body.append(char(45));    // utf8mb4
        body.append("\x02\0", 2); // autocommit
        body.append(char((capabilities >> 16) & 0xff)).append(char(capabilities >> 24));
        body.append(char(21)).append(QByteArray(10, '\0'));
        body.append("ijklmnopqrst").append('\0').append("mysql_native_password").append('\0');
        QByteArray packet;
        packet.append(char(body.size() & 0xff)).append(char((body.size() >> 8) & 0xff)).append('\0').append('\0');
        return packet + body;
    }
    void stop()
    {
        if (m_fd < 0)
            return;
        // Ends a wait for a client that never came.
        ::shutdown(m_fd, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_fd);
        m_fd = -1;
    }

    int m_port = 0;
    int m_fd = -1;
    std::thread m_thread;
    QByteArray m_requests;
    QByteArray m_received;
};

} // namespace

class TestTlsConnection : public DatabaseTest
{
    Q_OBJECT
public:
    TestTlsConnection() : DatabaseTest(Servers, "a file is not reached over a network") { }

private slots:
    void eachChoiceConnectsOrSaysWhy_data();
    void eachChoiceConnectsOrSaysWhy();
    void aServerInClearGetsNoLogin_data();
    void aServerInClearGetsNoLogin();
};

void TestTlsConnection::eachChoiceConnectsOrSaysWhy_data()
{
    QTest::addColumn<QString>("tls");
    QTest::addColumn<QString>("ca");         // "ours", "other", "none"
    QTest::addColumn<QString>("host");       // empty: the test run's
    QTest::addColumn<QString>("postgresql"); // empty: connects, with this status; else the refusal
    QTest::addColumn<QString>("mariadb");

    const QString clear = "Connexion au serveur non chiffrée";
    const QString notVerified = "Connexion chiffrée, certificat du serveur non vérifié";
    const QString verified = "Connexion chiffrée, certificat du serveur vérifié";
    const QString otherAuthority = "!n'est pas signé par l'autorité choisie";
    // libpq encrypts when the server offers it; MariaDB's client only when asked.
    QTest::newRow("off") << "off"
                         << "none"
                         << "" << notVerified << clear;
    QTest::newRow("required") << "required"
                              << "none"
                              << "" << notVerified << notVerified;
    QTest::newRow("verified, the server's authority") << "verified"
                                                      << "ours"
                                                      << "" << verified << verified;
    QTest::newRow("verified, another authority") << "verified"
                                                 << "other"
                                                 << "" << otherAuthority << otherAuthority;
    // The run's servers listen on 127.0.0.2 too, which their certificate
    // does not name.
    const QString otherName = "!Le nom du serveur ne correspond pas";
    QTest::newRow("verified, the server by another name") << "verified"
                                                          << "ours"
                                                          << "127.0.0.2" << otherName << otherName;
    QTest::newRow("verified, no authority") << "verified"
                                            << "none"
                                            << ""
                                            << "!ne peut pas être lu"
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

void TestTlsConnection::aServerInClearGetsNoLogin_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("tls");
    // Each engine's rows in that engine's run.
    for (const QString &driver : {QStringLiteral("QPSQL"), QStringLiteral("QMYSQL")}) {
        if (driver != TestDatabase::driver())
            continue;
        for (const QString &tls : {QStringLiteral("required"), QStringLiteral("verified")})
            QTest::addRow("%s, %s", qPrintable(driver), qPrintable(tls)) << driver << tls;
    }
}

void TestTlsConnection::aServerInClearGetsNoLogin()
{
    QFETCH(QString, driver);
    QFETCH(QString, tls);
    const bool postgresql = driver == "QPSQL";
    PlainServer server(postgresql ? PlainServer::Engine::Postgresql : PlainServer::Engine::Mariadb);
    QVERIFY(server.port() > 0);
    // Any file will do: a server in clear shows no certificate to check.
    QTemporaryFile ca;
    QVERIFY(ca.open());
    ca.write("an authority the server never gets to show it knows\n");
    ca.close();

    ConnectionSetup setup;
    setup.driver = driver;
    setup.hosts = QString("127.0.0.1:%1").arg(server.port());
    setup.database = "cardine_plain";
    setup.user = "cardine_plain_login";
    setup.password = "never-in-clear";
    setup.caFile = tls == "verified" ? ca.fileName() : QString();
    setup.tls = ConnectionSetup::tlsFromName(tls, setup.caFile);
    QString error;
    const bool opened = setup.open("tls-clear", &error);
    QSqlDatabase::database("tls-clear", false).close();
    QSqlDatabase::removeDatabase("tls-clear");

    QVERIFY(!opened);
    const QByteArray received = server.received();
    QVERIFY2(!received.contains(setup.user.toUtf8()), "the login went out in clear");
    QVERIFY2(received.isEmpty(), received.toHex(' ').constData());
    QVERIFY2(error.startsWith("Le serveur ne chiffre pas la connexion : elle est refusée."), qPrintable(error));
    // libpq asks for TLS before anything else (SSLRequest, 80877103), after
    // GSS encryption where it has a Kerberos ticket.
    if (postgresql)
        QVERIFY2(server.requests().endsWith(QByteArray::fromHex("0000000804d2162f")),
                 server.requests().toHex(' ').constData());
}

QTEST_MAIN(TestTlsConnection)
#include "tst_tlsconnection.moc"
