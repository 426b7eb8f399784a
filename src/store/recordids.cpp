#include "recordids.h"

#include "logging.h"
#include "schema.h"
#include "sqlsession.h"
#include "sqlstatement.h"

#include <QDebug>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <limits>

namespace {

// Table names go into the statements' text (one round trip, no prepared
// statement to make and drop): only names the schema could hold.
bool plainName(const QString &table)
{
    // ^[a-z_][a-z0-9_]{0,63}$, checked on every take: no expression run.
    if (table.isEmpty() || table.size() > 64 || (table.front() >= u'0' && table.front() <= u'9'))
        return false;
    return std::all_of(table.cbegin(), table.cend(),
                       [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_'; });
}

QSqlError badName(const QString &table)
{
    return QSqlError(QString("no id counter for the table name \"%1\"").arg(table), QString(),
                     QSqlError::StatementError);
}

} // namespace

bool RecordIds::take(QSqlDatabase db, const QString &table, int *id, QSqlError *error)
{
    if (!plainName(table)) {
        *error = badName(table);
        return false;
    }
    const QString engine = Schema::engineForDriver(db.driverName());
    const bool sqlite = engine == "sqlite";
    const bool mysql = engine == "mysql";
    const bool postgresql = engine == "postgresql";
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // SQLite's write lock, taken at the transaction's start, covers it all:
    // one statement reads the counter and the highest id. MariaDB reads
    // the highest id in the same statement, correlated with the locked row:
    // evaluated only once that row is read, so after any wait for its lock,
    // where a subquery of its own would have been read at the statement's
    // start, before the wait. A Galera node gives its share of the ids (the
    // auto-increment step and offset it is set to, one class of residues
    // per node): the row lock holds on one node only, and two nodes taking
    // the same id would meet at certification again and again. The node's
    // own values as they are now, not the session's: Galera sets them anew
    // when a node leaves or joins, and a session opened before would keep
    // the old share, which overlaps the new shares of the others. PostgreSQL
    // reads a statement, subqueries included, from a snapshot taken at its
    // start: the highest id comes from a second statement, sent with the
    // lock in the same round trip, whose snapshot is taken once the lock is
    // held.
    const QString combined =
        QString("SELECT c.last_id, (SELECT MAX(t.id) FROM %2 t) FROM %1 c WHERE c.table_name = '%2'")
            .arg(tableName, table);
    const QString locked = QString("SELECT last_id FROM %1 WHERE table_name = '%2' FOR UPDATE").arg(tableName, table);
    SqlStatement::Statements lock;
    if (mysql)
        lock.append(
            {QString("SELECT c.last_id, (SELECT MAX(t.id) FROM %2 t WHERE t.id > COALESCE(c.last_id, 0)), "
                     "%3 "
                     "FROM %1 c WHERE c.table_name = '%2' FOR UPDATE")
                 .arg(tableName, table,
                      SqlSession::isCluster(db) ? "@@global.auto_increment_increment, @@global.auto_increment_offset"
                                                : "@@auto_increment_increment, @@auto_increment_offset"),
             {}});
    else if (postgresql)
        lock << std::make_pair(locked, QVariantList()) << std::make_pair(combined, QVariantList());
    else if (sqlite)
        lock.append({combined, {}});
    else
        lock.append({locked, {}});
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!SqlStatement::execAll(query, lock, error)) {
            qCDebug(storeLog) << "cannot lock the ids of" << table << error->text();
            return false;
        }
        if (query.next())
            break;
        query.finish();
        // A table without its counter's row (a database not made by
        // cardine-db) gets one, once; another client making it meanwhile
        // is as good.
        QSqlQuery make(db);
        const QString insert = sqlite ? "INSERT OR IGNORE INTO %1 (table_name, last_id) VALUES ('%2', 0)"
            : mysql                   ? "INSERT IGNORE INTO %1 (table_name, last_id) VALUES ('%2', 0)"
                                      : "INSERT INTO %1 (table_name, last_id) VALUES ('%2', 0) "
                                        "ON CONFLICT (table_name) DO NOTHING";
        if (!make.exec(QString(insert).arg(tableName, table))) {
            *error = make.lastError();
            return false;
        }
    }
    if (!query.isValid()) {
        *error = QSqlError(QString("the id counter of %1 has no row").arg(table), QString(), QSqlError::StatementError);
        return false;
    }
    const qlonglong counter = query.value(0).toLongLong();
    qlonglong above = counter;
    qlonglong step = 1;
    qlonglong offset = 1;
    if (mysql) {
        above = std::max(counter, query.value(1).toLongLong());
        step = query.value(2).toLongLong();
        offset = query.value(3).toLongLong();
        query.finish();
    } else if (postgresql || sqlite) {
        above = std::max(counter, query.value(1).toLongLong());
        query.finish();
    } else {
        query.finish();
        // Read once the row is locked, as above.
        if (!query.exec(QString("SELECT MAX(id) FROM %1").arg(table)) || !query.next()) {
            *error = query.lastError();
            qCDebug(storeLog) << "cannot read the highest id of" << table << error->text();
            return false;
        }
        above = std::max(counter, query.value(0).toLongLong());
        query.finish();
    }
    const qlonglong next = nextOf(above, step, offset);
    if (next > std::numeric_limits<int>::max()) {
        *error = QSqlError(QString("the ids of %1 are used up").arg(table), QString(), QSqlError::StatementError);
        return false;
    }
    *id = int(next);
    return true;
}

qlonglong RecordIds::nextOf(qlonglong above, qlonglong step, qlonglong offset)
{
    if (step <= 1)
        return above + 1;
    // The server ignores an offset above the step.
    const qlonglong residue = (offset > step ? 1 : std::max<qlonglong>(offset, 1)) % step;
    const qlonglong first = above + 1;
    return first + ((residue - first % step) % step + step) % step;
}

bool RecordIds::record(QSqlDatabase db, const QString &table, qlonglong id, QSqlError *error)
{
    if (!plainName(table)) {
        *error = badName(table);
        return false;
    }
    const QString engine = Schema::engineForDriver(db.driverName());
    QString statement =
        QString("INSERT INTO %1 (table_name, last_id) VALUES ('%2', %3) ").arg(tableName, table).arg(id);
    if (engine == "mysql")
        statement += "ON DUPLICATE KEY UPDATE last_id = GREATEST(COALESCE(last_id, 0), VALUES(last_id))";
    else if (engine == "postgresql")
        statement += QString("ON CONFLICT (table_name) DO UPDATE SET last_id = "
                             "GREATEST(COALESCE(%1.last_id, 0), EXCLUDED.last_id)")
                         .arg(tableName);
    else
        statement += "ON CONFLICT (table_name) DO UPDATE SET last_id = MAX(COALESCE(last_id, 0), excluded.last_id)";
    QSqlQuery query(db);
    if (!query.exec(statement)) {
        *error = query.lastError();
        qCDebug(storeLog) << "cannot record id" << id << "of" << table << error->text();
        return false;
    }
    return true;
}
