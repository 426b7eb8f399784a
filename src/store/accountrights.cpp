#include "accountrights.h"

#include "recordids.h"
#include "schema.h"
#include "sqlfailure.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

QStringList neededRights(const QString &table)
{
    if (table == "audit_trail")
        return {"INSERT"};
    if (table == RecordIds::tableName)
        return {"INSERT", "UPDATE"};
    return {"INSERT", "UPDATE", "DELETE"};
}

// A statement that touches no row but needs the right: the server checks
// rights before it looks for rows, roles and wide grants included.
QString probe(const Schema::Table &table, const QString &right)
{
    const QString column = table.columns.constFirst().name;
    if (right == "INSERT")
        return QString("INSERT INTO %1 (%2) SELECT %2 FROM %1 WHERE 1 = 0").arg(table.name, column);
    if (right == "UPDATE")
        return QString("UPDATE %1 SET %2 = %2 WHERE 1 = 0").arg(table.name, column);
    return QString("DELETE FROM %1 WHERE 1 = 0").arg(table.name);
}

} // namespace

bool AccountRights::missing(const QSqlDatabase &db, QStringList *missing, QString *error)
{
    missing->clear();
    const QString engine = Schema::engineForDriver(db.driverName());
    if (engine == "sqlite")
        return true;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    for (const Schema::Table &table : Schema::tables()) {
        const QStringList rights = neededRights(table.name);
        QStringList lacking;
        if (engine == "postgresql") {
            // One round trip per table.
            QStringList asked;
            for (const QString &right : rights)
                asked << QString("has_table_privilege('%1', '%2')").arg(table.name, right);
            if (!query.exec("SELECT " + asked.join(", ")) || !query.next()) {
                *error = query.lastError().text();
                return false;
            }
            for (int i = 0; i < rights.size(); ++i) {
                if (!query.value(i).toBool())
                    lacking << rights.at(i);
            }
            query.finish();
        } else {
            for (const QString &right : rights) {
                if (query.exec(probe(table, right)))
                    continue;
                if (SqlFailure::cause(query.lastError(), engine) != SqlFailure::Denied) {
                    *error = query.lastError().text();
                    return false;
                }
                lacking << right;
            }
        }
        if (!lacking.isEmpty())
            *missing << QString("%1: %2").arg(table.name, lacking.join(", "));
    }
    return true;
}
