// A session on a replicated database outlives the server it was on: the
// PostgreSQL primary stopped and its standby promoted, or a Galera node
// stopped. Needs the servers that scripts/cluster-test.sh starts, named by
// CARDINE_TEST_PG_PRIMARY and CARDINE_TEST_PG_STANDBY ("host:port"), with
// the control scripts CARDINE_TEST_PG_PRIMARY_CTL and
// CARDINE_TEST_PG_STANDBY_CTL (pg_ctl arguments), and by
// CARDINE_TEST_GALERA_HOSTS with CARDINE_TEST_GALERA_CTL (stops node N);
// skipped without them.

#include "browse/etablissementtablewidget.h"
#include "list/sqltablemodel.h"
#include "connection/logindialog.h"
#include "connection/reconnector.h"
#include "fields/fieldlistwidget.h"
#include "forms/etablissementform.h"
#include "guitest.h"
#include "listwait.h"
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
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        qWarning() << program << arguments << process.readAllStandardError() << process.readAllStandardOutput();
        return false;
    }
    return true;
}

// Points the fixture (TestDatabase) at one server.
void useServer(const QString &driver, const ServerHosts::Host &host)
{
    qputenv("CARDINE_TEST_DRIVER", driver.toUtf8());
    qputenv("CARDINE_TEST_HOST", host.name.toUtf8());
    qputenv("CARDINE_TEST_PORT", QByteArray::number(host.port));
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
    QTest::addColumn<int>("first");    // the server the session starts on
    QTest::addColumn<int>("takeover"); // the one it must go on on
    const QString primary = qEnvironmentVariable("CARDINE_TEST_PG_PRIMARY");
    const QString standby = qEnvironmentVariable("CARDINE_TEST_PG_STANDBY");
    // The standby listed first: only the primary takes writes until then.
    QTest::newRow("PostgreSQL primary stopped, standby promoted") << "QPSQL" << standby + ", " + primary << 1 << 0;
    QTest::newRow("Galera node stopped") << "QMYSQL" << qEnvironmentVariable("CARDINE_TEST_GALERA_HOSTS") << 0 << 1;
}

void TestFailover::sessionGoesOnOnTheServerThatTakesOver()
{
    QFETCH(QString, driver);
    QFETCH(QString, hosts);
    QFETCH(int, first);
    QFETCH(int, takeover);
    const QList<ServerHosts::Host> servers = ServerHosts(hosts).hosts();
    const bool postgresql = driver == "QPSQL";
    const QString stopper = qEnvironmentVariable(postgresql ? "CARDINE_TEST_PG_PRIMARY_CTL" : "CARDINE_TEST_GALERA_CTL");
    if (servers.size() < 2 || stopper.isEmpty())
        QSKIP("needs the replicated servers of scripts/cluster-test.sh");

    // The database, made on the first server, reaches the others by
    // replication.
    useServer(driver, servers.at(first));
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
    QCOMPARE(currentServer(), QString::number(servers.at(first).port));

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
    if (postgresql) {
        QVERIFY(run(stopper, {"stop", "-m", "fast"}));
        QVERIFY(run(qEnvironmentVariable("CARDINE_TEST_PG_STANDBY_CTL"), {"promote"}));
    } else {
        QVERIFY(run(stopper, {QString::number(first + 1)}));
    }
    // The fixture drops its database through the server that took over.
    useServer(driver, servers.at(takeover));

    // Nothing asked, nothing lost: the list loads, the typed record saves.
    ModalScript none;
    // A list opened first loads on a connection of its own, on its worker
    // thread, made from the settings of the program's: to the server that
    // took over as well, not to the one that is gone.
    EtablissementTableWidget another;
    QVERIFY(waitForLoad(&another));
    QCOMPARE(another.tableModel()->rowCount(), 2);
    QVERIFY(!another.findChild<QWidget *>("loadFailurePanel")->isVisibleTo(&another));
    browser.tableModel()->refresh();
    QCOMPARE(browser.tableModel()->rowCount(), 2);
    QCOMPARE(currentServer(), QString::number(servers.at(takeover).port));
    QVERIFY(edit.save());
    QVERIFY(add.save());
    QVERIFY2(none.unexpected().isEmpty(), qPrintable(none.report()));
    QCOMPARE(TestDatabase::scalar("SELECT nom FROM etablissements WHERE id = 2").toString(), QString("Clinique du Lac"));
    QCOMPARE(TestDatabase::scalar("SELECT nom FROM etablissements WHERE id = 3").toString(), QString("Centre Neuf"));
    // The new record's states went with it, one per field.
    QStringList fields = add.fieldListWidget()->fieldNames();
    fields.removeAll(QString());
    QCOMPARE(TestDatabase::scalar("SELECT COUNT(*) FROM fields WHERE field_id = '3'").toInt(), int(fields.size()));
    browser.tableModel()->refresh();
    QCOMPARE(browser.tableModel()->rowCount(), 3);

}

QTEST_MAIN(TestFailover)
#include "tst_failover.moc"
