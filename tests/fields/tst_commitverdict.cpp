#include "databasetest.h"
#include "guitest.h"
#include "heldcommits.h"
#include "peoplefixture.h"
#include "sqlrows.h"
#include "store/currentuser.h"
#include "store/sqlhelper.h"

#include <QMessageBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

// A save's verdict is the server's: a commit the server holds back is
// never said to have failed while it may still land, nothing of the form is
// sent again until the server has answered, and then the record is stored
// once. The servers are made to hold commits for real: PostgreSQL waits for
// a synchronous standby that is not there, MariaDB's backup lock blocks
// every commit. Both are settings of the whole server: the test runs alone
// (RUN_SERIAL).
class TestCommitVerdict : public DatabaseTest
{
    Q_OBJECT
public:
    TestCommitVerdict() : DatabaseTest(Servers, "a file commits on the spot: no commit goes unanswered") { }

private slots:
    void init();
    void cleanup();

    void aHeldCommitIsUnconfirmedThenStoredOnce_data();
    void aHeldCommitIsUnconfirmedThenStoredOnce();
    void aCommitCutAndRolledBackRunsAgainOnce_data();
    void aCommitCutAndRolledBackRunsAgainOnce();

private:
    int rowsNamed(const QString &name);
};

void TestCommitVerdict::init()
{
    QVERIFY_DB(database, clear());
    CurrentUser::set(1, "cmartel");
}

void TestCommitVerdict::cleanup()
{
    HeldCommits::close();
}

int TestCommitVerdict::rowsNamed(const QString &name)
{
    // Read by the administrator: the program's own connection may be the
    // one the server holds.
    QSqlQuery query(HeldCommits::admin());
    if (!query.exec(QString("SELECT COUNT(*) FROM annuaires WHERE nom = '%1'").arg(name)) || !query.next())
        return -1;
    return query.value(0).toInt();
}

void TestCommitVerdict::aHeldCommitIsUnconfirmedThenStoredOnce_data()
{
    onlyOn(PostgreSql, "MariaDB drops a commit held by its backup lock once the client is gone: see the other case");
}

void TestCommitVerdict::aHeldCommitIsUnconfirmedThenStoredOnce()
{
    PersonFields form;
    form.load(SqlHelper::emptyRecord("annuaires"));
    form.setFieldValue("nom", "Attendu");
    QVERIFY(HeldCommits::hold(500));

    QString said;
    {
        ModalScript script;
        script.then("the unconfirmed save", anyMessageBox(), readAndClose(&said));
        QVERIFY(!form.save());
        QVERIFY2(script.done() && script.unexpected().isEmpty(), qPrintable(script.report()));
    }
    QVERIFY2(said.contains("n'a pas confirmé"), qPrintable(said));
    // Not said to have failed: it is there once the standby answers.
    QCOMPARE(rowsNamed("Attendu"), 0);
    QCOMPARE(form.fieldValue("nom").toString(), QString("Attendu"));

    // Saved again while still held: nothing is sent.
    {
        ModalScript script;
        script.then("still unconfirmed", anyMessageBox(), readAndClose(&said));
        QVERIFY(!form.save());
        QVERIFY2(script.done() && script.unexpected().isEmpty(), qPrintable(script.report()));
    }
    QVERIFY2(said.contains("toujours pas confirmé"), qPrintable(said));

    // The server answers; what was typed since goes with the next save, on
    // the record the first one made.
    QVERIFY(HeldCommits::release());
    QTRY_COMPARE_WITH_TIMEOUT(rowsNamed("Attendu"), 1, 10000);
    form.setFieldValue("ville", "Lyon");
    {
        ModalScript script;
        script.then("the save that landed", anyMessageBox(), readAndClose(&said));
        QVERIFY(form.save());
        QVERIFY2(script.done() && script.unexpected().isEmpty(), qPrintable(script.report()));
    }
    QVERIFY2(said.contains("a abouti"), qPrintable(said));
    QCOMPARE(queryRows("SELECT nom, ville FROM annuaires", HeldCommits::admin()), QStringList{"Attendu|Lyon"});
    QCOMPARE(queryRows("SELECT COUNT(*) FROM annuaires", HeldCommits::admin()), QStringList{"1"});
}

void TestCommitVerdict::aCommitCutAndRolledBackRunsAgainOnce_data()
{
    onlyOn(MariaDb, "PostgreSQL keeps a held commit: see the other case");
}

void TestCommitVerdict::aCommitCutAndRolledBackRunsAgainOnce()
{
    PersonFields form;
    form.load(SqlHelper::emptyRecord("annuaires"));
    form.setFieldValue("nom", "Coupé");
    QVERIFY(HeldCommits::hold(500));
    // Held past the window's bound, then let go while the save runs again.
    QTimer release;
    release.setSingleShot(true);
    connect(&release, &QTimer::timeout, this, [] { HeldCommits::release(); });
    release.start(20000);
    ModalScript script;
    QVERIFY(form.save());
    QVERIFY2(script.done() && script.unexpected().isEmpty(), qPrintable(script.report()));
    QCOMPARE(rowsNamed(QString::fromUtf8("Coupé")), 1);
    QCOMPARE(queryRows("SELECT COUNT(*) FROM annuaires", HeldCommits::admin()), QStringList{"1"});
}

QTEST_MAIN(TestCommitVerdict)
#include "tst_commitverdict.moc"
