/*
 * Keeps one counter row per table through a single insert-or-update statement, worded for the
 * engine behind the connection. take() raises the counter and reads the new value back, while
 * record() only lifts it to an id already in use. Both check the table name first, run on the
 * connection they are given and fill *error when they return false.
 */
#include "recordids.h"

#include "schema.h"

#include <QDebug>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>

#include <limits>

namespace {

// Table names go into the statements' text (one round trip, no prepared
// statement to make and drop): only names the schema could hold.
bool plainName(const QString &table)
{
    // One lower-case letter or underscore, then up to 63 more characters, digits included:
    // together the 64 that the counter table's name column holds.
    static const QRegularExpression name("^[a-z_][a-z0-9_]{0,63}$");
    return name.match(table).hasMatch();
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
    // An empty table has no MAX(id); COALESCE makes that 0, so its first id is 1.
    const QString highest = QString("COALESCE((SELECT MAX(id) FROM %1), 0)").arg(table);
    QString statement;
    if (engine == "mysql") {
        // No RETURNING on an update: the connection's LAST_INSERT_ID()
        // carries the value out, read at once.
        statement = QString("INSERT INTO %1 (table_name, last_id) VALUES ('%2', LAST_INSERT_ID(%3 + 1)) "
                            "ON DUPLICATE KEY UPDATE last_id = LAST_INSERT_ID(GREATEST(COALESCE(last_id, 0), %3) + 1)")
                        .arg(tableName, table, highest);
    } else {
        // SQLite's MAX with two arguments is the larger of them, but NULL if either is, hence the
        // COALESCE around last_id. With the counter at 7 and the highest id at 12 the statement
        // gives 13; with 12 and 9 it gives 13 too.
        const QString larger = engine == "postgresql" ? "GREATEST" : "MAX";
        statement = QString("INSERT INTO %1 (table_name, last_id) VALUES ('%2', %3 + 1) "
                            "ON CONFLICT (table_name) DO UPDATE SET last_id = %4(COALESCE(%1.last_id, 0), %3) + 1 "
                            "RETURNING last_id")
                        .arg(tableName, table, highest, larger);
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    bool ok = query.exec(statement);
    // LAST_INSERT_ID() belongs to the connection, so another client's take between the two
    // statements cannot change what is read here.
    if (ok && engine == "mysql")
        ok = query.exec("SELECT LAST_INSERT_ID()");
    if (!ok || !query.next()) {
        *error = query.lastError();
        qDebug() << "cannot take an id of" << table << error->text();
        return false;
    }
    // Read as 64 bits so that a counter beyond the range of int is noticed below instead of being
    // cut. By then the counter is already raised: only the caller's rollback takes that back.
    const qlonglong taken = query.value(0).toLongLong();
    query.finish();
    if (taken <= 0 || taken > std::numeric_limits<int>::max()) {
        *error = QSqlError(QString("the ids of %1 are used up").arg(table), QString(), QSqlError::StatementError);
        return false;
    }
    *id = int(taken);
    return true;
}

// With the counter at 12, recording 9 leaves 12 and recording 20 makes it 20. A table without a
// counter row gets one that starts at id.
bool RecordIds::record(QSqlDatabase db, const QString &table, qlonglong id, QSqlError *error)
{
    if (!plainName(table)) {
        *error = badName(table);
        return false;
    }
    const QString engine = Schema::engineForDriver(db.driverName());
    QString statement = QString("INSERT INTO %1 (table_name, last_id) VALUES ('%2', %3) ").arg(tableName, table).arg(id);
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
        qDebug() << "cannot record id" << id << "of" << table << error->text();
        return false;
    }
    return true;
}
