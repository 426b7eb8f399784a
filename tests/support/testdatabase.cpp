#include "testdatabase.h"

#include "store/schema.h"
#include "store/sqlsession.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSqlRecord>
#include <atomic>

namespace {
const char adminConnectionName[] = "cardine-test-admin";
std::atomic<int> counter{0};
}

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
    QSqlDatabase admin = QSqlDatabase::contains(adminConnectionName)
                             ? QSqlDatabase::database(adminConnectionName, false)
                             : QSqlDatabase::addDatabase(driver(), adminConnectionName);
    admin.setHostName(host());
    if (port() > 0)
        admin.setPort(port());
    admin.setUserName(user());
    admin.setPassword(password());
    admin.setDatabaseName(driver() == "QPSQL" ? "postgres" : "");
    return admin;
}

bool TestDatabase::createServerDatabase()
{
    QSqlDatabase admin = adminConnection();
    if (!admin.open()) {
        m_error = admin.lastError().text();
        return false;
    }
    QSqlQuery query(admin);
    query.exec("DROP DATABASE IF EXISTS " + m_name);
    const QString create = driver() == "QPSQL"
                               ? "CREATE DATABASE " + m_name + " ENCODING 'UTF8' TEMPLATE template0"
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
    if (!m_created)
        return;
    {
        QSqlDatabase admin = adminConnection();
        if (admin.isOpen() || admin.open())
            QSqlQuery(admin).exec("DROP DATABASE IF EXISTS " + m_name);
        admin.close();
    }
    QSqlDatabase::removeDatabase(adminConnectionName);
    m_created = false;
}

bool TestDatabase::open(bool withSchema)
{
    close();
    m_error.clear();
    const QString name = QString("cardine_t%1_%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(counter++);
    QSqlDatabase db;
    if (isSqlite()) {
        m_name = m_dir.filePath(name + ".sqlite");
        db = QSqlDatabase::addDatabase(driver());
        db.setDatabaseName(m_name);
    } else {
        m_name = name;
        if (!createServerDatabase())
            return false;
        db = QSqlDatabase::addDatabase(driver());
        db.setHostName(host());
        if (port() > 0)
            db.setPort(port());
        db.setUserName(user());
        db.setPassword(password());
        db.setDatabaseName(m_name);
    }
    if (!db.open()) {
        m_error = db.lastError().text();
        return false;
    }
    if (!SqlSession::configure(db, &m_error))
        return false;
    if (withSchema && !Schema::create(db, &m_error))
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
    if (!isSqlite())
        dropServerDatabase();
}

QSqlDatabase TestDatabase::db() const
{
    return QSqlDatabase::database();
}

bool TestDatabase::clear()
{
    // Children first: the references refuse to orphan a row.
    const QStringList tables = Schema::tableNames();
    for (auto it = tables.crbegin(); it != tables.crend(); ++it) {
        if (!exec("DELETE FROM " + *it))
            return false;
    }
    return true;
}

bool TestDatabase::attach(const QString &databaseName, QString *error)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(driver());
    db.setDatabaseName(databaseName);
    if (!isSqlite()) {
        db.setHostName(host());
        if (port() > 0)
            db.setPort(port());
        db.setUserName(user());
        db.setPassword(password());
    }
    if (!db.open()) {
        *error = db.lastError().text();
        return false;
    }
    return SqlSession::configure(db, error);
}

QSqlDatabase TestDatabase::openOther(const QString &name)
{
    QSqlDatabase other = QSqlDatabase::cloneDatabase(QSqlDatabase::database(), name);
    if (!other.open()) {
        qWarning() << "cannot open" << name << other.lastError().text();
        return other;
    }
    QString error;
    if (!SqlSession::configure(other, &error))
        qWarning() << "cannot configure" << name << error;
    return other;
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
    const bool restored = exec(on);
    return ok && restored;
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
