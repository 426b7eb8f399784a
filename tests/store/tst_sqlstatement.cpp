#include "databasetest.h"
#include "store/sqlsession.h"
#include "store/sqlstatement.h"
#include "store/sqltransaction.h"

#include <QDate>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// Statements with values go out in one round trip, with no named statement
// left on the server: what a pooler in transaction mode needs.
class TestSqlStatement : public DatabaseTest
{
    Q_OBJECT

private slots:
    void init();
    void valuesArriveAsTyped_data();
    void valuesArriveAsTyped();
    void noNamedStatementStaysOnTheServer_data();
    void noNamedStatementStaysOnTheServer();
    void aTransactionCarriesItsOwnBounds_data();
    void aTransactionCarriesItsOwnBounds();
    void aBoundRefusedAtBeginLeavesNoTransactionBehind_data();
    void aBoundRefusedAtBeginLeavesNoTransactionBehind();
    void statementsSentTogetherReportEachRefusal_data();
    void statementsSentTogetherReportEachRefusal();
};

void TestSqlStatement::init()
{
    QVERIFY_DB(database, clear());
}

void TestSqlStatement::valuesArriveAsTyped_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("text with a question mark") << "nom" << QVariant(QString("pourquoi ? et '?'"));
    QTest::newRow("text that closes a literal") << "nom" << QVariant(QString("x', NULL); DELETE FROM protocoles; --"));
    QTest::newRow("backslashes") << "nom" << QVariant(QString("\\' \\\\ \\n"));
    QTest::newRow("empty text") << "nom" << QVariant(QString(""));
    QTest::newRow("null text") << "nom" << QVariant(QMetaType::fromType<QString>());
    QTest::newRow("negative number") << "duree_total" << QVariant(-12);
    QTest::newRow("null number") << "duree_total" << QVariant(QMetaType::fromType<int>());
}

void TestSqlStatement::valuesArriveAsTyped()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QSqlQuery query(database.db());
    // A question mark inside a literal of the text is no placeholder.
    QVERIFY2(SqlStatement::exec(query, QString("INSERT INTO protocoles (id, code, %1) VALUES (?, '?', ?)").arg(column),
                                {7, value}),
             qPrintable(query.lastError().text()));
    QCOMPARE(TestDatabase::scalar("SELECT COUNT(*) FROM protocoles").toInt(), 1);
    QCOMPARE(TestDatabase::scalar("SELECT code FROM protocoles WHERE id = 7").toString(), QString("?"));
    const QVariant stored = TestDatabase::scalar(QString("SELECT %1 FROM protocoles WHERE id = 7").arg(column));
    QCOMPARE(stored.isNull(), value.isNull());
    if (!value.isNull())
        QCOMPARE(stored.toString(), value.toString());

    QVERIFY2(SqlStatement::exec(query, "SELECT id FROM protocoles WHERE code = ? AND id = ?", {"?", 7}),
             qPrintable(query.lastError().text()));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 7);
}

void TestSqlStatement::noNamedStatementStaysOnTheServer_data()
{
    onlyOn(PostgreSql, "PostgreSQL's named statements are the ones a pooler loses");
}

void TestSqlStatement::noNamedStatementStaysOnTheServer()
{
    QSqlQuery query(database.db());
    QVERIFY(SqlStatement::exec(query, "SELECT COUNT(*) FROM protocoles WHERE nom = ? OR id = ?", {"ONCO", 3}));
    QVERIFY(query.next());
    // Asked while the query above still holds whatever it made.
    QSqlQuery prepared(database.db());
    QVERIFY(prepared.exec("SELECT COUNT(*) FROM pg_prepared_statements"));
    QVERIFY(prepared.next());
    QCOMPARE(prepared.value(0).toInt(), 0);
}

void TestSqlStatement::aTransactionCarriesItsOwnBounds_data()
{
    onlyOn(PostgreSql, "only PostgreSQL is behind a pooler that shares server connections");
}

void TestSqlStatement::aTransactionCarriesItsOwnBounds()
{
    // As a pooler may hand over a server connection whose session never
    // heard this client's settings.
    QSqlQuery reset(database.db());
    QVERIFY(reset.exec("SET lock_timeout = 0"));
    QVERIFY(reset.exec("SET statement_timeout = 0"));
    {
        SqlTransaction transaction(database.db());
        QVERIFY2(transaction.isOpen(), qPrintable(transaction.lastError().text()));
        QCOMPARE(TestDatabase::scalar("SHOW lock_timeout").toString(), QString("%1s").arg(SqlSession::lockWaitSeconds));
        QCOMPARE(TestDatabase::scalar("SHOW statement_timeout").toString(),
                 QString("%1s").arg(SqlSession::statementSeconds));
        QSqlQuery write(database.db());
        QVERIFY(write.exec("INSERT INTO protocoles (id, nom) VALUES (1, 'ONCO')"));
        QVERIFY2(transaction.commit(), qPrintable(transaction.lastError().text()));
    }
    QCOMPARE(TestDatabase::scalar("SELECT COUNT(*) FROM protocoles").toInt(), 1);
    // SET LOCAL ends with the transaction.
    QCOMPARE(TestDatabase::scalar("SHOW lock_timeout").toString(), QString("0"));
}

void TestSqlStatement::aBoundRefusedAtBeginLeavesNoTransactionBehind_data()
{
    onlyOn(PostgreSql, "only PostgreSQL sets a transaction's bounds inside it");
}

void TestSqlStatement::aBoundRefusedAtBeginLeavesNoTransactionBehind()
{
    // A bound the server refuses, after BEGIN has run in the same trip.
    QSqlDriver *driver = database.db().driver();
    const QVariant seconds = driver->property("cardineStatementSeconds");
    driver->setProperty("cardineStatementSeconds", -5);
    {
        SqlTransaction refused(database.db());
        QVERIFY(!refused.isOpen());
        QVERIFY2(refused.lastError().text().contains("statement_timeout"), qPrintable(refused.lastError().text()));
    }
    driver->setProperty("cardineStatementSeconds", seconds);
    // The next transaction is a transaction of its own, not one aborted.
    {
        SqlTransaction transaction(database.db());
        QVERIFY2(transaction.isOpen(), qPrintable(transaction.lastError().text()));
        QSqlQuery write(database.db());
        QVERIFY2(write.exec("INSERT INTO protocoles (id, nom) VALUES (1, 'ONCO')"),
                 qPrintable(write.lastError().text()));
        QVERIFY2(transaction.commit(), qPrintable(transaction.lastError().text()));
    }
    QCOMPARE(TestDatabase::scalar("SELECT COUNT(*) FROM protocoles").toInt(), 1);
}

void TestSqlStatement::statementsSentTogetherReportEachRefusal_data()
{
    QTest::addColumn<int>("refused"); // which statement meets a taken id; 0 for none

    QTest::newRow("all stored") << 0;
    QTest::newRow("the first refused") << 1;
    QTest::newRow("the second refused") << 2;
    QTest::newRow("the last refused") << 3;
}

void TestSqlStatement::statementsSentTogetherReportEachRefusal()
{
    QFETCH(int, refused);
    QVERIFY(database.exec("INSERT INTO protocoles (id, nom) VALUES (9, 'pris')"));
    const auto insert = [&](int position, int id) {
        return std::make_pair(QString("INSERT INTO protocoles (id, nom) VALUES (?, ?)"),
                              QVariantList{position == refused ? 9 : id, QString("n° %1").arg(id)});
    };
    const SqlStatement::Statements statements = {insert(1, 1),
                                                 insert(2, 2),
                                                 insert(3, 3),
                                                 {"SELECT nom FROM protocoles WHERE id IN (?, ?) ORDER BY id", {1, 3}}};
    QSqlError error;
    bool stored = false;
    {
        SqlTransaction transaction(database.db());
        QVERIFY2(transaction.isOpen(), qPrintable(transaction.lastError().text()));
        QSqlQuery query(database.db());
        stored = SqlStatement::execAll(query, statements, &error);
        // Left on the last statement's result.
        if (stored) {
            QVERIFY(query.next());
            QCOMPARE(query.value(0).toString(), QString("n° 1"));
            QVERIFY(query.next());
            QCOMPARE(query.value(0).toString(), QString("n° 3"));
            query.finish();
            QVERIFY2(transaction.commit(), qPrintable(transaction.lastError().text()));
        }
    }
    QCOMPARE(stored, refused == 0);
    QCOMPARE(error.isValid(), refused != 0);
    // Nothing was kept of a refused run, and the connection goes on.
    QCOMPARE(TestDatabase::scalar("SELECT COUNT(*) FROM protocoles").toInt(), refused == 0 ? 4 : 1);
}

QTEST_GUILESS_MAIN(TestSqlStatement)
#include "tst_sqlstatement.moc"
