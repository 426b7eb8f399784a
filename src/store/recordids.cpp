#include "recordids.h"

#include "schema.h"

#include <QDebug>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Table names go into the statements' text (one round trip, no prepared
// statement to make and drop): only names the schema could hold.
bool plainName(const QString &table)
{
    static const QRegularExpression name("^[a-z_][a-z0-9_]{0,63}$");
    return name.match(table).hasMatch();
}

QSqlError badName(const QString &table)
{
    return QSqlError(QString("no id counter for the table name \"%1\"").arg(table), QString(),
                     QSqlError::StatementError);
}

} // namespace

bool RecordIds::next(QSqlDatabase db, const QString &table, int *id, QSqlError *error)
{
    if (!plainName(table)) {
        *error = badName(table);
        return false;
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // Both in one round trip; either may be missing (an empty table, a
    // table no record was ever added to through the counter).
    const QString statement = QString("SELECT (SELECT MAX(id) FROM %1), (SELECT MAX(last_id) FROM %2 "
                                      "WHERE table_name = '%1')")
                                  .arg(table, tableName);
    if (!query.exec(statement) || !query.next()) {
        *error = query.lastError();
        qDebug() << "cannot read the highest id of" << table << error->text();
        return false;
    }
    const qlonglong highest = std::max(query.value(0).toLongLong(), query.value(1).toLongLong());
    if (highest >= std::numeric_limits<int>::max()) {
        *error = QSqlError(QString("the ids of %1 are used up").arg(table), QString(), QSqlError::StatementError);
        return false;
    }
    *id = int(highest + 1);
    return true;
}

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
