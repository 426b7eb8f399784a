#include "sqlsession.h"

#include "connectionwatch.h"
#include "schema.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <sqlite3.h>

namespace {

// SQLite's own busy handler sleeps up to 100 ms between tries: with several
// clients saving at once the file then stays idle most of the time, and
// eight clients save fewer records a second than one. Trying again every
// millisecond or so (jittered, so clients do not move in step) keeps the
// file busy, up to the same timeout.
int waitBriefly(void *limit, int tries)
{
    // About a millisecond a try.
    if (tries >= int(reinterpret_cast<quintptr>(limit)))
        return 0;
    QThread::usleep(500 + QRandomGenerator::global()->bounded(1000));
    return 1;
}

// The sqlite3 handle behind a QSQLITE connection, null when the driver
// gives none.
sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

const char *const returningProperty = "cardineInsertReturns";
const char *const statementSecondsProperty = "cardineStatementSeconds";
const char *const packetLimitProperty = "cardinePacketLimit";
const char *const clusterProperty = "cardineCluster";

} // namespace

bool SqlSession::configure(QSqlDatabase db, QString *error, int statementLimitSeconds)
{
    QStringList statements;
    const QString engine = Schema::engineForDriver(db.driverName());
    if (engine == "sqlite") {
        statements << "PRAGMA foreign_keys = ON" << QString("PRAGMA busy_timeout = %1").arg(busyTimeoutMs);
    } else if (engine == "mysql") {
        // STRICT_ALL_TABLES on top of whatever the server sets: a server
        // configured with sql_mode='' would otherwise cut long texts. And
        // none of the modes that change what the program's statements say:
        // a backslash that escapes nothing, double quotes around names
        // (with the modes that imply them). Only the session itself can
        // change its mode afterwards; SqlStatement still escapes as the
        // server reports it.
        QString mode = QStringLiteral("CONCAT(',', @@SESSION.sql_mode, ',STRICT_ALL_TABLES,')");
        for (const char *unwanted :
             {"NO_BACKSLASH_ESCAPES", "ANSI_QUOTES", "ANSI", "DB2", "MAXDB", "MSSQL", "ORACLE", "POSTGRESQL"})
            mode = QString("REPLACE(%1, ',%2,', ',')").arg(mode, QLatin1String(unwanted));
        statements << QString("SET SESSION sql_mode = TRIM(BOTH ',' FROM %1)").arg(mode)
                   << "SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED"
                   << QString("SET SESSION innodb_lock_wait_timeout = %1").arg(lockWaitSeconds)
                   << QString("SET SESSION max_statement_time = %1").arg(statementLimitSeconds);
    } else if (engine == "postgresql") {
        statements << QString("SET lock_timeout = '%1s'").arg(lockWaitSeconds)
                   << QString("SET statement_timeout = '%1s'").arg(statementLimitSeconds)
                   // A list's statement joins many small tables: its estimated
                   // cost passes the JIT threshold, and compiling it holds back
                   // its first rows by some 50 ms, for no gain at these sizes.
                   // Servers before 11 have no JIT.
                   << "SELECT set_config('jit', 'off', false) "
                      "WHERE current_setting('server_version_num')::integer >= 110000";
    }
    QSqlQuery query(db);
    for (const QString &statement : statements) {
        if (!query.exec(statement)) {
            if (error)
                *error = QString("%1: %2").arg(statement, query.lastError().text());
            return false;
        }
    }
    bool returns = engine == "postgresql" || (engine == "sqlite" && sqlite3_libversion_number() >= 3035000);
    qint64 packetLimit = 0;
    if (engine == "mysql") {
        static const QRegularExpression release("^(\\d+)\\.(\\d+)");
        const bool read = query.exec("SELECT VERSION(), @@max_allowed_packet") && query.next();
        const QString version = read ? query.value(0).toString() : QString();
        packetLimit = read ? query.value(1).toLongLong() : 0;
        const QRegularExpressionMatch match = release.match(version);
        returns = version.contains("MariaDB", Qt::CaseInsensitive) && match.hasMatch()
            && match.captured(1).toInt() * 100 + match.captured(2).toInt() >= 1005;
        query.finish();
    }
    db.driver()->setProperty(returningProperty, returns);
    db.driver()->setProperty(statementSecondsProperty, statementLimitSeconds);
    db.driver()->setProperty(packetLimitProperty, packetLimit);
    db.driver()->setProperty(clusterProperty, false);
    // A server that stops answering is left, whoever waits on it.
    ConnectionWatch::watch(db, statementLimitSeconds);
    // After the pragma, which stays the fallback.
    if (engine == "sqlite") {
        setBusyWait(db, busyTimeoutMs);
        // The driver's error codes then tell a refused reference from a
        // refused duplicate, a read-only folder from a read-only file.
        if (sqlite3 *handle = sqliteHandle(db))
            sqlite3_extended_result_codes(handle, 1);
    }
    return true;
}

void SqlSession::setBusyWait(QSqlDatabase db, int ms)
{
    if (sqlite3 *handle = sqliteHandle(db))
        sqlite3_busy_handler(handle, waitBriefly, reinterpret_cast<void *>(quintptr(std::max(0, ms))));
}

SqlStatement::Statements SqlSession::beginStatements(const QSqlDatabase &db)
{
    const QVariant seconds = db.driver() ? db.driver()->property(statementSecondsProperty) : QVariant();
    return {{QStringLiteral("BEGIN"), {}},
            {QString("SET LOCAL lock_timeout = '%1s'").arg(lockWaitSeconds), {}},
            {QString("SET LOCAL statement_timeout = '%1s'").arg(seconds.isValid() ? seconds.toInt() : statementSeconds),
             {}}};
}

qint64 SqlSession::packetLimit(const QSqlDriver *driver)
{
    return driver ? driver->property(packetLimitProperty).toLongLong() : 0;
}

bool SqlSession::insertReturns(const QSqlDatabase &db)
{
    return db.driver() && db.driver()->property(returningProperty).toBool();
}

bool SqlSession::isCluster(const QSqlDatabase &db)
{
    return db.driver() && db.driver()->property(clusterProperty).toBool();
}

void SqlSession::setCluster(const QSqlDatabase &db, bool cluster)
{
    if (db.driver())
        db.driver()->setProperty(clusterProperty, cluster);
}
