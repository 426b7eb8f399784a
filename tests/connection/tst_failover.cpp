// A session on a replicated database outlives the server it was on: the
// PostgreSQL primary stopped and its standby promoted, or a Galera node
// stopped. Needs the servers that scripts/cluster-test.sh starts, named by
// CARDINE_TEST_PG_PRIMARY and CARDINE_TEST_PG_STANDBY ("host:port"), with
// the control scripts CARDINE_TEST_PG_PRIMARY_CTL and
// CARDINE_TEST_PG_STANDBY_CTL (pg_ctl arguments), and by
// CARDINE_TEST_GALERA_HOSTS with CARDINE_TEST_GALERA_CTL (stops node N),
// and by CARDINE_TEST_PATRONI_HOSTS with CARDINE_TEST_PATRONI_FAULT (kills
// or freezes the leader, once a standby can take over); skipped without
// them.

#include "browse/etablissementtablewidget.h"
#include "connection/logindialog.h"
#include "fields/fieldlistwidget.h"
#include "forms/etablissementform.h"
#include "guitest.h"
#include "list/sqltablemodel.h"
#include "listwait.h"
#include "session/reconnector.h"
#include "store/serverhosts.h"
#include "store/sqlhelper.h"
#include "testdatabase.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QProcess>
#include <QtTest>

Q_CONSTRUCTOR_FUNCTION(sandboxSettings)

namespace {

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning() << program << arguments << process.readAllStandardError() << process.readAllStandardOutput();
        return false;
    }
    return true;
}

// Points the fixture (TestDatabase) at one server, or at whichever of a
// list takes writes.
void useServer(const QString &driver, const QString &hosts, int port)
{
    qputenv("CARDINE_TEST_DRIVER", driver.toUtf8());
    qputenv("CARDINE_TEST_HOST", hosts.toUtf8());
    qputenv("CARDINE_TEST_PORT", QByteArray::number(port));
}

QString currentServer()
{
    QSqlQuery query;
    const bool postgresql = TestDatabase::driver() == "QPSQL";
    if (!query.exec(postgresql ? "SELECT inet_server_port()" : "SELECT @@port") || !query.next())
        return query.lastError().text();
    return query.value(0).toString();
}

} // namespace

class TestFailover : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sessionGoesOnOnTheServerThatTakesOver_data();
    void sessionGoesOnOnTheServerThatTakesOver();
};

void TestFailover::initTestCase()
{
    QCoreApplication::setOrganizationName("Velmar-test");
    QCoreApplication::setApplicationName("Cardine-tst_failover");
}

void TestFailover::sessionGoesOnOnTheServerThatTakesOver_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("hosts");
    QTest::addColumn<int>("first");    // the server the session starts on, -1: the leader
    QTest::addColumn<int>("takeover"); // the one it must go on on, -1: another
    QTest::addColumn<QString>("fault");
    const QString primary = qEnvironmentVariable("CARDINE_TEST_PG_PRIMARY");
    const QString standby = qEnvironmentVariable("CARDINE_TEST_PG_STANDBY");
    // The standby listed first: only the primary takes writes until then.
    QTest::newRow("PostgreSQL primary stopped, standby promoted")
        << "QPSQL" << standby + ", " + primary << 1 << 0 << "stop";
    QTest::newRow("Galera node stopped") << "QMYSQL" << qEnvironmentVariable("CARDINE_TEST_GALERA_HOSTS") << 0 << 1
                                         << "stop";
    // Patroni promotes a standby; a frozen leader thaws as a standby.
    const QString patroni = qEnvironmentVariable("CARDINE_TEST_PATRONI_HOSTS");
    QTest::newRow("Patroni leader frozen 30 s") << "QPSQL" << patroni << -1 << -1 << "freeze";
    QTest::newRow("Patroni leader killed") << "QPSQL" << patroni << -1 << -1 << "kill";
}

void TestFailover::sessionGoesOnOnTheServerThatTakesOver()
{
    QFETCH(QString, driver);
    QFETCH(QString, hosts);
    QFETCH(int, first);
    QFETCH(int, takeover);
    QFETCH(QString, fault);
    const QList<ServerHosts::Host> servers = ServerHosts(hosts).hosts();
    const bool postgresql = driver == "QPSQL";
    const QString stopper = qEnvironmentVariable(fault != "stop"  ? "CARDINE_TEST_PATRONI_FAULT"
                                                     : postgresql ? "CARDINE_TEST_PG_PRIMARY_CTL"
                                                                  : "CARDINE_TEST_GALERA_CTL");
    if (servers.size() < 2 || stopper.isEmpty())
        QSKIP("needs the replicated servers of scripts/cluster-test.sh");

    // The database, made on the first server (or the leader), reaches the
    // others by replication.
    if (first >= 0)
        useServer(driver, servers.at(first).name, servers.at(first).port);
    else
        useServer(driver, hosts, 0);
    TestDatabase database;
    QVERIFY2(database.open(), qPrintable(database.lastError()));
    QVERIFY(database.exec("INSERT INTO etablissements (id, nom, adresse) VALUES (1, 'CHU Nord', 'Lille')"));
    QVERIFY(database.exec("INSERT INTO etablissements (id, nom, adresse) VALUES (2, 'CHU Sud', 'Marseille')"));
    database.db().close();
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));

    // Logged in as a user does, with every server in the settings.
    QSettings().clear();
    storeServer(driver, hosts, database.databaseName());
    {
        LoginDialog login;
        login.findChild<QLineEdit *>("lineEditUser")->setText(TestDatabase::user());
        login.findChild<QLineEdit *>("lineEditPass")->setText(TestDatabase::password());
        ModalScript none;
        login.findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        QVERIFY2(none.unexpected().isEmpty(), qPrintable(none.report()));
        QCOMPARE(login.result(), int(QDialog::Accepted));
    }
    const QString before = currentServer();
    if (first >= 0)
        QCOMPARE(before, QString::number(servers.at(first).port));

    EtablissementTableWidget browser;
    QVERIFY(waitForLoad(&browser));
    QCOMPARE(browser.tableModel()->rowCount(), 2);
    EtablissementForm edit;
    edit.load(SqlHelper::recordById("etablissements", 2));
    edit.fieldListWidget()->setFieldValue("nom", "Clinique du Lac");
    EtablissementForm add;
    add.load(SqlHelper::emptyRecord("etablissements"));
    add.fieldListWidget()->setFieldValue("nom", "Centre Neuf");

    // The server the session is on goes away; another takes over.
    if (fault == "kill" || fault == "freeze") {
        QVERIFY(run(stopper, fault == "kill" ? QStringList{"kill"} : QStringList{"freeze", "30"}));
    } else if (postgresql) {
        QVERIFY(run(stopper, {"stop", "-m", "fast"}));
        QVERIFY(run(qEnvironmentVariable("CARDINE_TEST_PG_STANDBY_CTL"), {"promote"}));
    } else {
        QVERIFY(run(stopper, {QString::number(first + 1)}));
    }
    QElapsedTimer sinceFault;
    sinceFault.start();
    // The fixture drops its database through the server that took over.
    if (takeover >= 0)
        useServer(driver, servers.at(takeover).name, servers.at(takeover).port);

    // Nothing asked, nothing lost: the list loads, the typed record saves.
    ModalScript none;
    // A list opened first loads on a connection of its own, on its worker
    // thread, made from the settings of the program's: to the server that
    // took over as well, not to the one that is gone.
    EtablissementTableWidget another;
    // A failover's election and a frozen server's bound come first.
    QVERIFY(waitForLoad(&another, 60000));
    QCOMPARE(another.tableModel()->rowCount(), 2);
    QVERIFY(!another.findChild<QWidget *>("loadFailurePanel")->isVisibleTo(&another));
    browser.tableModel()->refresh();
    QVERIFY(waitForLoad(&browser, 60000));
    QCOMPARE(browser.tableModel()->rowCount(), 2);
    QVERIFY2(edit.save(), qPrintable(none.report()));
    QVERIFY2(add.save(), qPrintable(none.report()));
    QVERIFY2(none.unexpected().isEmpty(), qPrintable(none.report()));
    // The saves took the session to the server that took over.
    if (takeover >= 0)
        QCOMPARE(currentServer(), QString::number(servers.at(takeover).port));
    else
        QVERIFY(currentServer() != before);
    // A frozen leader that thaws is demoted, and what was saved stays.
    if (fault == "freeze")
        QTest::qWait(std::max(0, 35000 - int(sinceFault.elapsed())));
    QCOMPARE(TestDatabase::scalar("SELECT nom FROM etablissements WHERE id = 2").toString(),
             QString("Clinique du Lac"));
    QCOMPARE(TestDatabase::scalar("SELECT nom FROM etablissements WHERE id = 3").toString(), QString("Centre Neuf"));
    // The new record's states went with it, one per field.
    QStringList fields = add.fieldListWidget()->fieldNames();
    fields.removeAll(QString());
    QCOMPARE(TestDatabase::scalar("SELECT COUNT(*) FROM fields WHERE field_id = '3'").toInt(), int(fields.size()));
    browser.tableModel()->refresh();
    QVERIFY(waitForLoad(&browser, 60000));
    QCOMPARE(browser.tableModel()->rowCount(), 3);
    QVERIFY2(none.unexpected().isEmpty(), qPrintable(none.report()));
}

QTEST_MAIN(TestFailover)
#include "tst_failover.moc"
