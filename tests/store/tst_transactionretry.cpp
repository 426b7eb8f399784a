#include "browse/etablissementtablewidget.h"
#include "databasetest.h"
#include "fields/fieldlistwidget.h"
#include "forms/etablissementform.h"
#include "guitest.h"
#include "list/sqltablemodel.h"
#include "listwait.h"
#include "otheruser.h"
#include "store/recordids.h"
#include "store/sqlhelper.h"
#include "store/sqlsession.h"
#include "store/transactionretry.h"

#include <QMessageBox>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {

// A server that rolls back the first `failures` writes of an operation on a
// table as it would against another client's transaction: a trigger raising
// a serialization failure (PostgreSQL) or a deadlock (MariaDB, as Galera
// reports a certification conflict), counted by a sequence, which no
// rollback takes back.
bool refuseWrites(const QString &table, const QString &operation, int failures)
{
    QStringList statements;
    if (TestDatabase::driver() == "QPSQL") {
        statements << "DROP TRIGGER IF EXISTS refuse_writes ON " + table << "DROP SEQUENCE IF EXISTS refusals"
                   << "CREATE SEQUENCE refusals"
                   << QString("CREATE OR REPLACE FUNCTION refuse_writes() RETURNS trigger AS $$ BEGIN "
                              "IF nextval('refusals') <= %1 THEN "
                              "RAISE EXCEPTION 'rolled back on purpose' USING ERRCODE = '40001'; END IF; "
                              "RETURN COALESCE(NEW, OLD); END $$ LANGUAGE plpgsql")
                          .arg(failures)
                   << QString("CREATE TRIGGER refuse_writes BEFORE %1 ON %2 FOR EACH ROW "
                              "EXECUTE FUNCTION refuse_writes()")
                          .arg(operation, table);
    } else {
        statements << "DROP TRIGGER IF EXISTS refuse_writes"
                   << "DROP SEQUENCE IF EXISTS refusals"
                   << "CREATE SEQUENCE refusals NOCACHE"
                   << QString("CREATE TRIGGER refuse_writes BEFORE %1 ON %2 FOR EACH ROW BEGIN "
                              "IF NEXTVAL(refusals) <= %3 THEN SIGNAL SQLSTATE '40001' "
                              "SET MYSQL_ERRNO = 1213, MESSAGE_TEXT = 'rolled back on purpose'; END IF; END")
                          .arg(operation, table)
                          .arg(failures);
    }
    QSqlQuery query;
    for (const QString &statement : statements) {
        if (!query.exec(statement)) {
            qWarning() << statement << query.lastError().text();
            return false;
        }
    }
    return true;
}

// PostgreSQL ties a trigger's name to its table, so the table has to be named there; MariaDB looks
// the name up in the schema. The sequence stays behind until the next refuseWrites drops it.
void stopRefusing(const QString &table)
{
    QSqlQuery query;
    query.exec(TestDatabase::driver() == "QPSQL" ? "DROP TRIGGER IF EXISTS refuse_writes ON " + table
                                                 : QString("DROP TRIGGER IF EXISTS refuse_writes"));
}

// How many writes the trigger saw.
int writesTried()
{
    return TestDatabase::scalar(TestDatabase::driver() == "QPSQL" ? "SELECT nextval('refusals')"
                                                                  : "SELECT NEXTVAL(refusals)")
               .toInt()
        - 1;
}

// "57014 context" is a statement timeout met in a row lock wait, first in
// line for the row; a waiter queued behind another gets no context line.
QSqlError nativeError(const QString &code)
{
    if (code == "57014 context")
        return QSqlError("driver text",
                         "ERROR:  canceling statement due to statement timeout\n"
                         "CONTEXT:  while locking tuple (0,6) in relation \"cardine_ids\"",
                         QSqlError::StatementError, "57014");
    if (code == "57014")
        return QSqlError("driver text", "ERROR:  canceling statement due to statement timeout",
                         QSqlError::StatementError, "57014");
    return QSqlError("driver text", "database text", QSqlError::StatementError, code);
}

} // namespace

class TestTransactionRetry : public DatabaseTest
{
    Q_OBJECT
private slots:
    void init();

    void onlyARollbackOrAnEndedLockWaitRunsAgain_data();
    void onlyARollbackOrAnEndedLockWaitRunsAgain();
    void pauseGrowsWithJitterUpToItsBound();
    void attemptsAreBounded();

    void writeRolledBackByTheServerRunsAgainAsAWhole_data();
    void writeRolledBackByTheServerRunsAgainAsAWhole();
    void statementBoundMetWaitingForARowLockRunsAgain_data();
    void statementBoundMetWaitingForARowLockRunsAgain();
};

void TestTransactionRetry::init()
{
    QVERIFY_DB(database,
               seed({
                   "INSERT INTO etablissements (id, nom, adresse) VALUES (1, 'CHU Nord', 'Lille')",
                   "INSERT INTO etablissements (id, nom, adresse) VALUES (2, 'CHU Sud', 'Marseille')",
                   "INSERT INTO utilisateurs (id, pseudo) VALUES (1, 'cmartel')",
               }));
    QVERIFY(database.exec("INSERT INTO table_monitors (id, table_nom, table_id, utilisateur_id) "
                          "VALUES (1, 'etablissements', '2', 1)"));
}

void TestTransactionRetry::onlyARollbackOrAnEndedLockWaitRunsAgain_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("runsAgain");
    QTest::newRow("PostgreSQL serialization failure") << "40001" << true;
    QTest::newRow("PostgreSQL deadlock") << "40P01" << true;
    QTest::newRow("MariaDB deadlock, Galera certification") << "1213" << true;
    QTest::newRow("MariaDB lock wait timeout") << "1205" << true;
    // A lock wait that ended, as MariaDB's does: another run usually gets
    // the lock, its holder being done by then.
    QTest::newRow("PostgreSQL lock timeout") << "55P03" << true;
    // Holders one after another (commits waiting for a standby after a
    // failover) kept the lock past the statement's bound.
    QTest::newRow("PostgreSQL statement bound met, first in line for the row") << "57014 context" << true;
    QTest::newRow("PostgreSQL statement bound met, queued behind another waiter") << "57014" << true;
    QTest::newRow("MariaDB statement bound met") << "1969" << true;
    QTest::newRow("SQLite busy") << "5" << false;
    QTest::newRow("duplicate key") << "23505" << false;
    QTest::newRow("MariaDB duplicate entry") << "1062" << false;
    QTest::newRow("MariaDB server gone") << "2006" << false;
    QTest::newRow("PostgreSQL connection failure") << "08006" << false;
    QTest::newRow("no code") << "" << false;
}

void TestTransactionRetry::onlyARollbackOrAnEndedLockWaitRunsAgain()
{
    QFETCH(QString, code);
    QFETCH(bool, runsAgain);
    QCOMPARE(TransactionRetry::isRetryable(nativeError(code)), runsAgain);
    TransactionRetry retry;
    // The count includes the first run, so it starts at 1 and reaches 2 only when another run is
    // granted.
    QCOMPARE(retry.again(nativeError(code)), runsAgain);
    QCOMPARE(retry.attempts(), runsAgain ? 2 : 1);
}

// The second argument of pauseMs stands for the random draw, so 0.0 and 0.999 give the two ends of
// each pause's range without any chance in the test.
void TestTransactionRetry::pauseGrowsWithJitterUpToItsBound()
{
    int previousLongest = 0;
    for (int failed = 1; failed <= TransactionRetry::maxAttempts; ++failed) {
        const int shortest = TransactionRetry::pauseMs(failed, 0.0);
        const int longest = TransactionRetry::pauseMs(failed, 0.999);
        QVERIFY2(shortest >= 1, qPrintable(QString::number(failed)));
        QVERIFY2(shortest < longest, qPrintable(QString("no jitter after %1 failures").arg(failed)));
        QVERIFY(longest <= TransactionRetry::longestPauseMs);
        QVERIFY2(longest >= previousLongest, qPrintable(QString("shrinks after %1 failures").arg(failed)));
        previousLongest = longest;
    }
    // Growth has to outweigh jitter: the shortest pause after three failures is still longer than
    // the longest after one. The next check keeps the bound meaningful, since the last pause must
    // get past half of it.
    QVERIFY(TransactionRetry::pauseMs(3, 0.0) > TransactionRetry::pauseMs(1, 0.999));
    QVERIFY(TransactionRetry::pauseMs(TransactionRetry::maxAttempts, 0.999) > TransactionRetry::longestPauseMs / 2);
}

void TestTransactionRetry::attemptsAreBounded()
{
    // Every run allowed, within the time allowed: the bound in time did not
    // end them first.
    TransactionRetry retry;
    int runs = 1;
    while (retry.again(nativeError("40001")))
        ++runs;
    QCOMPARE(runs, TransactionRetry::maxAttempts);
    QCOMPARE(retry.attempts(), TransactionRetry::maxAttempts);
}

void TestTransactionRetry::writeRolledBackByTheServerRunsAgainAsAWhole_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("failures");
    EngineRows rows("SQLite waits for its write lock and never rolls a transaction back against another");
    for (const char *operation : {"add", "save", "delete", "tag", "untag"}) {
        rows.add(Servers, qPrintable(QString("%1 rolled back twice").arg(operation))) << operation << 2;
        rows.add(Servers, qPrintable(QString("%1 rolled back every time").arg(operation))) << operation << 1000;
    }
}

void TestTransactionRetry::writeRolledBackByTheServerRunsAgainAsAWhole()
{
    QFETCH(QString, operation);
    QFETCH(int, failures);

    const QHash<QString, QPair<QString, QString>> writes = {
        {"add", {"etablissements", "INSERT"}},    {"save", {"etablissements", "UPDATE"}},
        {"delete", {"etablissements", "DELETE"}}, {"tag", {"table_monitors", "INSERT"}},
        {"untag", {"table_monitors", "DELETE"}},
    };
    const QString table = writes.value(operation).first;
    QVERIFY(refuseWrites(table, writes.value(operation).second, failures));
    const auto cleanup = qScopeGuard([table] { stopRefusing(table); });
    const bool stored = failures < TransactionRetry::maxAttempts;

    EtablissementTableWidget browser;
    QVERIFY(waitForLoad(&browser));
    auto *view = browser.findChild<QTableView *>("tableView");
    QVERIFY(view);
    EtablissementForm form;
    const QString typed = "Clinique du Lac";
    if (operation == "add")
        form.load(SqlHelper::emptyRecord("etablissements"));
    else
        form.load(SqlHelper::recordById("etablissements", 1));
    form.fieldListWidget()->setFieldValue("nom", typed);

    const QHash<QString, QString> failureText = {
        {"add", "cannot save..."},
        {"save", "cannot save..."},
        {"delete", QString::fromUtf8("La suppression a échoué ; rien n'a été supprimé.")},
        {"tag", QString::fromUtf8("Le suivi n'a pas pu être ajouté.")},
        {"untag", QString::fromUtf8("Le suivi n'a pas pu être retiré.")},
    };
    QString informative;
    ModalScript script;
    if (operation == "delete")
        script.then("the question", messageBoxWithText("Supprimer cet enregistrement ?"),
                    [](QWidget *w) { qobject_cast<QMessageBox *>(w)->button(QMessageBox::Yes)->click(); });
    if (!stored)
        script.then("the failure", messageBoxWithText(failureText.value(operation)), [&informative](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            informative = box->informativeText();
            box->accept();
        });

    bool done = false;
    if (operation == "add" || operation == "save") {
        done = form.save();
    } else {
        selectIds(&browser, {operation == "untag" ? 2 : 1});
        if (operation == "delete")
            browser.remRecord();
        else if (operation == "tag")
            browser.addTag();
        else
            browser.remTag();
    }
    QVERIFY2(script.done(), qPrintable(script.report()));
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.report()));

    // Every run but the last was rolled back: one row, or none, whatever
    // the number of runs.
    const auto count = [](const QString &statement) { return TestDatabase::scalar(statement).toInt(); };
    if (operation == "add") {
        QCOMPARE(done, stored);
        QCOMPARE(count("SELECT COUNT(*) FROM etablissements WHERE nom = 'Clinique du Lac'"), stored ? 1 : 0);
        // Each field's state once: no run left rows behind.
        QCOMPARE(count("SELECT COUNT(*) FROM fields WHERE table_name = 'etablissements'"),
                 stored ? count("SELECT COUNT(DISTINCT field_name) FROM fields") : 0);
        QVERIFY(!stored || count("SELECT COUNT(*) FROM fields") > 0);
    } else if (operation == "save") {
        QCOMPARE(done, stored);
        QCOMPARE(count("SELECT COUNT(*) FROM etablissements WHERE id = 1 AND nom = 'Clinique du Lac'"), stored ? 1 : 0);
    } else if (operation == "delete") {
        QCOMPARE(count("SELECT COUNT(*) FROM etablissements WHERE id = 1"), stored ? 0 : 1);
    } else if (operation == "tag") {
        QCOMPARE(count("SELECT COUNT(*) FROM table_monitors WHERE table_id = '1'"), stored ? 1 : 0);
    } else {
        QCOMPARE(count("SELECT COUNT(*) FROM table_monitors WHERE table_id = '2'"), stored ? 0 : 1);
    }
    QCOMPARE(writesTried(), stored ? failures + 1 : TransactionRetry::maxAttempts);
    if (!stored) {
        // Said as any refusal by another client's save; the typing stays.
        QCOMPARE(informative, QString::fromUtf8("Un autre utilisateur enregistre en même temps : réessayez."));
        QCOMPARE(form.fieldListWidget()->fieldValue("nom").toString(), typed);
    }
}

void TestTransactionRetry::statementBoundMetWaitingForARowLockRunsAgain_data()
{
    QTest::addColumn<bool>("newRecord");
    QTest::addColumn<bool>("queued");
    // The record's row, or the id counter's row a new record takes its id
    // under; the save first in line for the row, or queued behind another
    // waiter (PostgreSQL then names no row lock in the error).
    EngineRows rows("SQLite locks the whole file, waited for with its own notice");
    rows.add(Servers, "a record's row, first in line") << false << false;
    rows.add(Servers, "a record's row, behind another waiter") << false << true;
    rows.add(Servers, "the id counter's row, behind another waiter") << true << true;
}

void TestTransactionRetry::statementBoundMetWaitingForARowLockRunsAgain()
{
    QFETCH(bool, newRecord);
    QFETCH(bool, queued);

    // The row held by another user's open transaction, past the bound of
    // the save's statements (1 s here), then let go.
    const QString row = newRecord ? QString("%1 WHERE table_name = 'etablissements'").arg(RecordIds::tableName)
                                  : QString("etablissements WHERE id = 1");
    QVERIFY(database.exec(
        QString("INSERT INTO %1 (table_name, last_id) VALUES ('etablissements', 2)").arg(RecordIds::tableName)));
    OtherUser holder(database);
    QVERIFY(holder.isReady());
    QCOMPARE(holder.send("sql BEGIN"), QString("done"));
    QCOMPARE(holder.send("sql SELECT * FROM " + row + " FOR UPDATE"), QString("done"));
    std::unique_ptr<OtherUser> waiter;
    if (queued) {
        waiter = std::make_unique<OtherUser>(database, 1, "troisieme");
        QVERIFY(waiter->isReady());
        waiter->post(newRecord
                         ? "sql UPDATE " + row.section(' ', 0, 0) + " SET last_id = last_id " + row.section(' ', 1)
                         : "sql UPDATE " + row.section(' ', 0, 0) + " SET adresse = 'Roubaix' " + row.section(' ', 1));
        QVERIFY(TestDatabase::waitForLockWaiters(1));
    }
    QString error;
    QVERIFY2(SqlSession::configure(QSqlDatabase::database(), &error, 1), qPrintable(error));
    const auto bound = qScopeGuard([] { SqlSession::configure(QSqlDatabase::database()); });

    EtablissementForm form;
    form.load(newRecord ? SqlHelper::emptyRecord("etablissements") : SqlHelper::recordById("etablissements", 1));
    form.fieldListWidget()->setFieldValue("nom", "Clinique du Lac");
    bool letGo = false;
    QTimer::singleShot(1800, [&holder, &letGo] {
        holder.post("sql COMMIT");
        letGo = true;
    });
    ModalScript none;
    QVERIFY(form.save());
    QVERIFY2(none.unexpected().isEmpty(), qPrintable(none.report()));
    // It waited for the row, and ran again past its first bound.
    QVERIFY(letGo);
    QCOMPARE(holder.answer(), QString("done"));
    if (waiter)
        QCOMPARE(waiter->answer(), QString("done"));
    QCOMPARE(TestDatabase::scalar("SELECT COUNT(*) FROM etablissements WHERE nom = 'Clinique du Lac'").toInt(), 1);
}

CARDINE_TEST_MAIN_WITH_OTHER_USER(TestTransactionRetry)
#include "tst_transactionretry.moc"
