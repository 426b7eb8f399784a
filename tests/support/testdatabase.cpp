#include "testdatabase.h"

#include "store/connectionsetup.h"
#include "store/recordguard.h"
#include "store/schema.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSqlRecord>
#include <atomic>

namespace {
const char adminConnectionName[] = "cardine-test-admin";
std::atomic<int> counter{0};
} // namespace

TestDatabase::TestDatabase() = default;

TestDatabase::~TestDatabase()
{
    close();
}

QString TestDatabase::driver()
{
    const QString value = qEnvironmentVariable("CARDINE_TEST_DRIVER");
    return value.isEmpty() ? QStringLiteral("QSQLITE") : value;
}

QString TestDatabase::host()
{
    const QString value = qEnvironmentVariable("CARDINE_TEST_HOST");
    return value.isEmpty() ? QStringLiteral("127.0.0.1") : value;
}

int TestDatabase::port()
{
    // Gives 0 when the variable is unset or not a number; the tests take 0 as no port given.
    return qEnvironmentVariableIntValue("CARDINE_TEST_PORT");
}

QString TestDatabase::user()
{
    return qEnvironmentVariable("CARDINE_TEST_USER");
}

QString TestDatabase::password()
{
    return qEnvironmentVariable("CARDINE_TEST_PASSWORD");
}

QSqlDatabase TestDatabase::adminConnection()
{
    if (QSqlDatabase::contains(adminConnectionName)) {
        QSqlDatabase admin = QSqlDatabase::database(adminConnectionName, false);
        if (admin.isOpen())
            return admin;
    }
    // The server's own database: the one made for the test may not exist yet.
    QString error;
    // A failure is only warned about here; callers learn of it from isOpen() on the handle
    // returned.
    if (!setupFor(driver() == "QPSQL" ? "postgres" : "").open(adminConnectionName, &error))
        qWarning() << "cannot open the server's admin connection:" << error;
    return QSqlDatabase::database(adminConnectionName, false);
}

bool TestDatabase::createServerDatabase()
{
    QSqlDatabase admin = adminConnection();
    if (!admin.isOpen()) {
        m_error = "cannot reach the server to make the test's database";
        return false;
    }
    QSqlQuery query(admin);
    query.exec("DROP DATABASE IF EXISTS " + m_name);
    const QString create = driver() == "QPSQL" ? "CREATE DATABASE " + m_name + " ENCODING 'UTF8' TEMPLATE template0"
                                               : "CREATE DATABASE " + m_name + " CHARACTER SET utf8mb4";
    if (!query.exec(create)) {
        m_error = query.lastError().text();
        return false;
    }
    m_created = true;
    return true;
}

void TestDatabase::dropServerDatabase()
{
    // Makes a repeated close() harmless and keeps the fixture from dropping a database it did not
    // create.
    if (!m_created)
        return;
    {
        // The handle lives in this block because removeDatabase() must not run while a copy of the
        // connection is still around.
        QSqlDatabase admin = adminConnection();
        if (admin.isOpen())
            QSqlQuery(admin).exec("DROP DATABASE IF EXISTS " + m_name);
        admin.close();
    }
    QSqlDatabase::removeDatabase(adminConnectionName);
    m_created = false;
}

ConnectionSetup TestDatabase::setupFor(const QString &databaseName)
{
    ConnectionSetup setup;
    setup.driver = driver();
    setup.database = databaseName;
    if (!isSqlite()) {
        setup.hosts = host();
        setup.port = port();
        setup.user = user();
        setup.password = password();
    }
    return setup;
}

bool TestDatabase::open(bool withSchema)
{
    close();
    m_error.clear();
    const QString name = QString("cardine_t%1_%2").arg(QCoreApplication::applicationPid()).arg(counter++);
    if (isSqlite()) {
        m_name = m_dir.filePath(name + ".sqlite");
    } else {
        m_name = name;
        if (!createServerDatabase())
            return false;
    }
    // As the login opens the program's own, and as its lists then open theirs.
    const ConnectionSetup setup = setupFor(m_name);
    if (!setup.open(QString(), &m_error))
        return false;
    ConnectionSetup::setSession(setup);
    if (withSchema && !Schema::create(db(), &m_error))
        return false;
    return true;
}

void TestDatabase::close()
{
    // Only the default connection this fixture opened: another fixture may
    // have taken the name since.
    const QString defaultName = QLatin1String(QSqlDatabase::defaultConnection);
    if (!m_name.isEmpty() && QSqlDatabase::contains(defaultName)) {
        bool ours = false;
        {
            QSqlDatabase db = QSqlDatabase::database(defaultName, false);
            ours = db.databaseName() == m_name;
            if (ours)
                db.close();
        }
        if (ours)
            QSqlDatabase::removeDatabase(defaultName);
    }
    // Comes after the default connection is closed: PostgreSQL refuses to drop a database that
    // still has sessions.
    if (!isSqlite())
        dropServerDatabase();
}

QSqlDatabase TestDatabase::db() const
{
    return QSqlDatabase::database();
}

bool TestDatabase::clear()
{
    // The server's triggers record every delete, and refuse one of a locked
    // record: the reviews go first, the trail and the id counters last.
    // PostgreSQL skips the triggers altogether (the test user is a
    // superuser).
    const bool postgresql = driver() == "QPSQL";
    if (postgresql && !exec("SET session_replication_role = replica"))
        return false;
    QStringList tables = Schema::tableNames();
    const QStringList last{"record_reviews", "audit_trail", "cardine_ids"};
    for (const QString &table : last)
        tables.removeAll(table);
    bool ok = exec("DELETE FROM record_reviews");
    // Children first: the references refuse to orphan a row.
    for (auto it = tables.crbegin(); ok && it != tables.crend(); ++it)
        ok = exec("DELETE FROM " + *it);
    ok = ok && exec("DELETE FROM audit_trail") && exec("DELETE FROM cardine_ids");
    if (postgresql && !exec("SET session_replication_role = DEFAULT"))
        return false;
    return ok;
}

bool TestDatabase::run(const QStringList &statements)
{
    for (const QString &statement : statements) {
        if (!exec(statement))
            return false;
    }
    return true;
}

bool TestDatabase::seed(const QStringList &statements)
{
    return clear() && run(statements);
}

bool TestDatabase::attach(const QString &databaseName, QString *error)
{
    const ConnectionSetup setup = setupFor(databaseName);
    if (!setup.open(QString(), error))
        return false;
    ConnectionSetup::setSession(setup);
    return true;
}

QSqlDatabase TestDatabase::openOther(const QString &name)
{
    QString error;
    if (!setupFor(QSqlDatabase::database().databaseName()).open(name, &error))
        qWarning() << "cannot open" << name << error;
    return QSqlDatabase::database(name, false);
}

void TestDatabase::closeOther(const QString &name)
{
    {
        QSqlDatabase other = QSqlDatabase::database(name, false);
        other.close();
    }
    QSqlDatabase::removeDatabase(name);
}

bool TestDatabase::exec(const QString &statement)
{
    QSqlQuery query(db());
    if (!query.exec(statement)) {
        m_error = statement + ": " + query.lastError().text();
        return false;
    }
    return true;
}

bool TestDatabase::execWithoutReferences(const QStringList &statements)
{
    QString off;
    QString on;
    if (isSqlite()) {
        // A no-op inside a transaction.
        off = "PRAGMA foreign_keys = OFF";
        on = "PRAGMA foreign_keys = ON";
    } else if (driver() == "QPSQL") {
        // Skips the reference triggers; the test user is a superuser.
        off = "SET session_replication_role = replica";
        on = "SET session_replication_role = DEFAULT";
    } else {
        off = "SET FOREIGN_KEY_CHECKS = 0";
        on = "SET FOREIGN_KEY_CHECKS = 1";
    }
    if (!exec(off))
        return false;
    bool ok = true;
    for (const QString &statement : statements) {
        if (!exec(statement)) {
            ok = false;
            break;
        }
    }
    // Runs after a failed statement too, since the setting belongs to the connection and would
    // stay off for whatever the test runs next.
    const bool restored = exec(on);
    return ok && restored;
}

bool TestDatabase::dropRecordGuard()
{
    const QString engine = Schema::engineForDriver(driver());
    for (const QString &name : RecordGuard::triggerNames(engine)) {
        const QString statement = engine == "postgresql"
            ? QString("DROP TRIGGER IF EXISTS %1 ON %2").arg(name.section('.', 1), name.section('.', 0, 0))
            : QString("DROP TRIGGER IF EXISTS %1").arg(name.section('.', 1));
        // A table already dropped took its triggers with it.
        QSqlQuery(db()).exec(statement);
    }
    for (const QString &name : RecordGuard::routineNames(engine)) {
        if (engine == "postgresql") {
            if (!exec(QString("DROP FUNCTION IF EXISTS %1 CASCADE").arg(name)))
                return false;
        } else if (!exec(QString("DROP PROCEDURE IF EXISTS %1").arg(name))
                   || !exec(QString("DROP FUNCTION IF EXISTS %1").arg(name))) {
            return false;
        }
    }
    return true;
}

bool TestDatabase::waitForLockWaiters(int count, int timeoutMs)
{
    if (isSqlite()) {
        QTest::qWait(300);
        return true;
    }
    // MariaDB names no lock for a row it reads while it plans the statement
    // (a lookup by key): the others busy with a statement are the waiters.
    const QString waiting = driver() == "QPSQL"
        ? "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() AND wait_event_type = 'Lock'"
        : "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = DATABASE() AND COMMAND = 'Query' "
          "AND ID <> CONNECTION_ID()";
    return QTest::qWaitFor([&] { return scalar(waiting).toInt() >= count; }, timeoutMs);
}

QVariant TestDatabase::scalar(const QString &statement)
{
    QSqlQuery query;
    if (!query.exec(statement) || !query.next()) {
        qWarning() << statement << query.lastError().text();
        return QVariant();
    }
    return query.value(0);
}
