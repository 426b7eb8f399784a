#ifndef TESTDATABASE_H
#define TESTDATABASE_H

#include "store/connectionsetup.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

// Fails the test with the driver's text when a statement fails.
#define QVERIFY_SQL(q, stmt) QVERIFY2((q).stmt, qPrintable(QString("%1: %2").arg(#stmt, (q).lastError().text())))

// The engine a test run uses comes from the environment that the test
// command sets: CARDINE_TEST_DRIVER (QSQLITE when unset), and for a server
// CARDINE_TEST_HOST, CARDINE_TEST_PORT, CARDINE_TEST_USER and
// CARDINE_TEST_PASSWORD. Each fixture gets a database of its own, so test
// executables may run in parallel against one server.
class TestDatabase
{
public:
    TestDatabase();
    ~TestDatabase();

    static QString driver();
    static bool isSqlite() { return driver() == "QSQLITE"; }
    static QString host();
    static int port();
    static QString user();
    static QString password();

    // Creates a fresh database, opens it as Qt's default connection and,
    // when withSchema, creates every table of the schema in it.
    bool open(bool withSchema = true);
    void close();

    QSqlDatabase db() const;
    QString databaseName() const { return m_name; }
    QString lastError() const { return m_error; }

    // Empties every table, keeping the schema.
    bool clear();

    // Statements run in turn, up to the first that fails.
    bool run(const QStringList &statements);
    // A test's own rows: every table emptied, then the statements run.
    bool seed(const QStringList &statements);

    // Opens, as the default connection, a database another fixture made
    // (its databaseName()), configured as the program configures its own:
    // for another process of the test.
    static bool attach(const QString &databaseName, QString *error);

    // Another client of the same database: a connection of its own under
    // that name, configured as the program configures its own. Close it
    // with closeOther().
    static QSqlDatabase openOther(const QString &name);
    static void closeOther(const QString &name);

    // A statement that must succeed; its failure text goes to lastError().
    bool exec(const QString &statement);

    // Statements run with the references unchecked, for the orphans a
    // database upgraded from before references can hold; checking is back
    // on afterwards whatever happened.
    bool execWithoutReferences(const QStringList &statements);

    // Takes away the server's record of writes (RecordGuard), as a database
    // made by a version before it was: no trigger, no routine.
    bool dropRecordGuard();

    // The first value of a query's first row; invalid, with a warning
    // naming the statement, when there is none.
    static QVariant scalar(const QString &statement);

    // Until at least that many other sessions of this run's database wait
    // for a lock another holds, as the server tells: false when they never
    // do. A file's waiters cannot be seen from outside: they get a moment
    // to reach the lock.
    static bool waitForLockWaiters(int count, int timeoutMs = 10000);

    // How this run's engine is reached, for a database of that name.
    static ConnectionSetup setupFor(const QString &databaseName);

private:
    bool createServerDatabase();
    void dropServerDatabase();
    QSqlDatabase adminConnection();

    QTemporaryDir m_dir;
    QString m_name;
    QString m_error;
    bool m_created = false;
};

#endif // TESTDATABASE_H
