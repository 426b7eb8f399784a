#include "accountrights.h"

#include "fieldquestions.h"
#include "recordreviews.h"
#include "store/databasesettings.h"
#include "store/recordids.h"
#include "store/schema.h"
#include "store/sqlfailure.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

QStringList neededRights(const QString &table)
{
    // The trail and the reviews are the server's own to write (RecordGuard).
    if (table == "audit_trail" || table == RecordReviews::tableName)
        return {};
    if (table == FieldQuestions::messagesTable)
        return {"INSERT"};
    if (table == RecordIds::tableName || table == FieldQuestions::tableName)
        return {"INSERT", "UPDATE"};
    if (table == DatabaseSettings::tableName)
        return {};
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
    const QList<Schema::Table> &tables = Schema::tables();
    QList<QStringList> lacking(tables.size());
    if (engine == "postgresql") {
        // Every right of every table in one round trip.
        QStringList asked;
        for (const Schema::Table &table : tables) {
            for (const QString &right : neededRights(table.name))
                asked << QString("has_table_privilege('%1', '%2')").arg(table.name, right);
        }
        if (!query.exec("SELECT " + asked.join(", ")) || !query.next()) {
            *error = query.lastError().text();
            return false;
        }
        int column = 0;
        for (qsizetype t = 0; t < tables.size(); ++t) {
            for (const QString &right : neededRights(tables.at(t).name)) {
                if (!query.value(column++).toBool())
                    lacking[t] << right;
            }
        }
        query.finish();
    } else {
        for (qsizetype t = 0; t < tables.size(); ++t) {
            for (const QString &right : neededRights(tables.at(t).name)) {
                if (query.exec(probe(tables.at(t), right)))
                    continue;
                if (SqlFailure::cause(query.lastError(), engine) != SqlFailure::Denied) {
                    *error = query.lastError().text();
                    return false;
                }
                lacking[t] << right;
            }
        }
    }
    for (qsizetype t = 0; t < tables.size(); ++t) {
        if (!lacking.at(t).isEmpty())
            *missing << QString("%1: %2").arg(tables.at(t).name, lacking.at(t).join(", "));
    }
    return true;
}
