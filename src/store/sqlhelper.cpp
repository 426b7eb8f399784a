#include "sqlhelper.h"

#include "logging.h"
#include "recordids.h"
#include "schema.h"
#include "sqlstatement.h"
#include "sqltransaction.h"
#include "transactionretry.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QStringList>

#include <optional>

namespace {

QSqlError lastFailure;

void fail(const QSqlQuery &query, const QString &what = QString())
{
    lastFailure = query.lastError();
    qCDebug(storeLog) << what << lastFailure.text();
}

// An id as it goes into statement text: a checked integer, never raw text.
bool recordId(const QSqlRecord &record, int *id)
{
    const QVariant value = record.value("id");
    if (value.isNull())
        return false;
    bool ok = false;
    *id = value.toString().trimmed().toInt(&ok);
    return ok;
}

QString quotedId(int id)
{
    return "'" + QString::number(id) + "'";
}

bool rowExists(const QString &table, int id)
{
    QSqlQuery query;
    query.setForwardOnly(true);
    return query.exec("SELECT id from " + table + " where id=" + quotedId(id)) && query.next();
}

// Text columns take an empty string for a missing value; the others NULL,
// which is all that PostgreSQL and strict MySQL accept for numbers and dates.
QVariant insertValue(const QString &table, const QSqlField &field)
{
    if (!field.value().isNull())
        return field.value().toString();
    if (field.metaType().id() == QMetaType::QString && Schema::isTextColumn(table, field.name()))
        return QString("");
    return QVariant(field.metaType());
}

} // namespace

QSqlError SqlHelper::lastError()
{
    return lastFailure;
}

SqlHelper::SqlHelper(const QString &table, QObject *parent) : QObject(parent), tableName(table)
{ }

int SqlHelper::lastId(const QString &table)
{
    QSqlQuery query;
    query.setForwardOnly(true);
    if (!query.exec("SELECT MAX(id) AS lastId FROM " + table) || !query.next())
        return 0;
    return query.value(0).toInt();
}

QSqlRecord SqlHelper::emptyRecord(const QString &table)
{
    // The schema's tables are described: no statement, so none that a lost
    // connection could answer with a record without fields.
    if (const Schema::Table *described = Schema::table(table))
        return Schema::emptyRecord(*described);
    // No row is needed, only the fields: "where 1=0" spares the server from
    // sending the whole table.
    QSqlQuery query;
    query.setForwardOnly(true);
    query.exec("select * from " + table + " where 1=0");
    QSqlRecord record = query.record();
    record.clearValues();
    return record;
}

QSqlRecord SqlHelper::recordById(const QString &table, int id)
{
    QSqlQuery query;
    query.setForwardOnly(true);
    query.exec("select * from " + table + " WHERE id=" + quotedId(id));
    if (query.next())
        return query.record();
    QSqlRecord record = query.record();
    record.clearValues();
    return record;
}

bool SqlHelper::removeById(const QString &table, int id)
{
    QSqlQuery query;
    if (!query.exec("delete from " + table + " WHERE id =" + quotedId(id))) {
        fail(query);
        return false;
    }
    return true;
}

bool SqlHelper::removeWhere(const QString &table, const QString &condition)
{
    const QString statement = "delete from " + table + " WHERE " + condition;
    qCDebug(storeLog) << statement;
    QSqlQuery query;
    if (!query.exec(statement)) {
        fail(query);
        return false;
    }
    return true;
}

bool SqlHelper::updateStatement(const QString &table, const QSqlRecord &record,
                                std::pair<QString, QVariantList> *statement)
{
    int id = 0;
    if (!recordId(record, &id)) {
        qCDebug(storeLog) << QString("cannot update %1: the record has no integer id").arg(table);
        return false;
    }
    QStringList assignments;
    QVariantList values;
    for (int i = 0; i < record.count(); ++i) {
        // The id is where the row is, not a change.
        if (record.fieldName(i) == "id")
            continue;
        assignments << record.fieldName(i) + "=?";
        values << record.value(i);
    }
    statement->first = assignments.isEmpty()
        ? QString()
        : "UPDATE " + table + " SET " + assignments.join(",") + " WHERE id=" + quotedId(id);
    statement->second = values;
    return true;
}

bool SqlHelper::updateRecord(const QString &table, QSqlRecord record)
{
    std::pair<QString, QVariantList> statement;
    if (!updateStatement(table, record, &statement))
        return false;
    if (statement.first.isEmpty())
        return true;
    QSqlQuery query;
    if (!SqlStatement::exec(query, statement.first, statement.second)) {
        fail(query);
        return false;
    }
    return true;
}

bool SqlHelper::insertRecord(const QString &table, QSqlRecord record, int *insertedId)
{
    // A record without fields comes from a read that failed: there is
    // nothing to store, whatever the engine would make of it.
    if (record.isEmpty()) {
        lastFailure = QSqlError(QString("nothing to insert into %1: the record has no field").arg(table), QString(),
                                QSqlError::StatementError);
        return false;
    }
    const bool hasId = record.indexOf("id") >= 0;
    QStringList columns;
    QStringList placeholders;
    for (int i = 0; i < record.count(); ++i) {
        columns << record.fieldName(i);
        placeholders << "?";
    }
    // PostgreSQL ends the whole transaction on a refused statement: an id
    // taken meanwhile must come back as no row instead. MySQL and SQLite
    // undo the refused statement alone.
    const bool postgresql = Schema::engineForDriver(QSqlDatabase::database().driverName()) == "postgresql";
    const QString statement = "INSERT INTO " + table + " (" + columns.join(",") + ") VALUES (" + placeholders.join(",")
        + ")" + (postgresql && hasId ? " ON CONFLICT DO NOTHING" : "");

    std::optional<SqlTransaction> own;
    if (!SqlTransaction::active()) {
        own.emplace();
        if (!own->isOpen()) {
            lastFailure = own->lastError();
            return false;
        }
    }
    for (int attempt = 1; attempt <= insertAttempts; ++attempt) {
        int id = 0;
        if (hasId) {
            if (!RecordIds::take(QSqlDatabase::database(), table, &id, &lastFailure))
                return false;
            record.setValue("id", id);
        }
        QVariantList values;
        for (int i = 0; i < record.count(); ++i)
            values << insertValue(table, record.field(i));
        qCDebug(storeLog) << statement;
        QSqlQuery query;
        const bool stored = SqlStatement::exec(query, statement, values);
        if (stored && query.numRowsAffected() != 0) {
            if (insertedId)
                *insertedId = hasId ? id : 0;
            if (own && !own->commit()) {
                lastFailure = own->lastError();
                return false;
            }
            return true;
        }
        if (!stored) {
            fail(query);
            // The server ended the whole transaction: only a new run of all
            // of it may go on (TransactionRetry), not this insert alone.
            if (TransactionRetry::isRetryable(lastFailure))
                return false;
        }
        // A writer that takes no id lock may have stored a row under the
        // same id between our read of the highest id and the insert.
        if (hasId && attempt < insertAttempts && rowExists(table, id)) {
            qCDebug(storeLog) << QString("id %1 of %2 was taken meanwhile, retrying").arg(id).arg(table);
            continue;
        }
        if (stored)
            lastFailure = QSqlError(QString("%1 refused the row under id %2").arg(table).arg(id), QString(),
                                    QSqlError::StatementError);
        return false;
    }
    return false;
}

QSqlRecord SqlHelper::asStored(const QString &table, QSqlRecord record)
{
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField field = record.field(i);
        if (field.isNull() && field.metaType().id() == QMetaType::QString && Schema::isTextColumn(table, field.name()))
            record.setValue(i, QString(""));
    }
    return record;
}

namespace {

// The columns the joined read of the states and the review adds to the
// record's own.
const QString stateField = QStringLiteral("cardine_state_field");
const QString stateValue = QStringLiteral("cardine_state");
const QStringList reviewColumns = {"verified_login", "verified_at", "locked_login", "locked_at"};
const QString reviewPrefix = QStringLiteral("cardine_review_");

bool fetchRecord(const QSqlDatabase &db, const QString &table, int id, bool lock, QSqlRecord *current, bool *found,
                 QMap<QString, QVariant> *states, QVariantList *review)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    const bool postgresql = Schema::engineForDriver(db.driverName()) == "postgresql";
    const bool joined = states || review;
    // A joined read that waited for the row's lock gives, on PostgreSQL,
    // the other tables' rows from before the wait: the row is locked first,
    // and read by a statement of its own once it is.
    const bool lockFirst = lock && postgresql && joined;
    if (lockFirst && !query.exec(QString("SELECT 1 FROM %1 WHERE id=%2 FOR UPDATE").arg(table, quotedId(id)))) {
        fail(query, "cannot lock " + table + " " + QString::number(id) + ":");
        return false;
    }
    while (lockFirst && query.next()) { }
    const QString suffix = lock && !lockFirst ? QStringLiteral(" FOR UPDATE") : QString();
    QString select = "SELECT t.*";
    QString from = " FROM " + table + " t";
    if (states) {
        select += QString(", f.field_name AS %1, f.state AS %2").arg(stateField, stateValue);
        from += QString(" LEFT JOIN fields f ON f.table_name = '%1' AND f.field_id = %2").arg(table, quotedId(id));
    }
    if (review) {
        for (const QString &column : reviewColumns)
            select += QString(", r.%1 AS %2%1").arg(column, reviewPrefix);
        from += QString(" LEFT JOIN record_reviews r ON r.table_name = '%1' AND r.record_id = %2").arg(table).arg(id);
    }
    if (!query.exec(select + from + " WHERE t.id=" + quotedId(id) + suffix)) {
        fail(query, "cannot read " + table + " " + QString::number(id) + ":");
        return false;
    }
    *found = false;
    QSqlRecord read = query.record();
    // By position: the driver makes the whole record again for each lookup
    // by name.
    const int fieldColumn = states ? read.indexOf(stateField) : -1;
    const int valueColumn = states ? read.indexOf(stateValue) : -1;
    // Read to the end first: PostgreSQL drops a forward-only result when
    // anything else runs meanwhile.
    while (query.next()) {
        if (!*found) {
            read = query.record();
            if (review) {
                review->clear();
                for (const QString &column : reviewColumns)
                    *review << query.value(reviewPrefix + column);
            }
        }
        *found = true;
        if (states && !query.isNull(fieldColumn))
            states->insert(query.value(fieldColumn).toString(), query.value(valueColumn).toInt());
    }
    if (query.lastError().isValid()) {
        fail(query, "cannot read " + table + " " + QString::number(id) + ":");
        return false;
    }
    if (states) {
        read.remove(read.indexOf(stateValue));
        read.remove(read.indexOf(stateField));
    }
    if (review) {
        for (const QString &column : reviewColumns)
            read.remove(read.indexOf(reviewPrefix + column));
    }
    *current = read;
    if (!*found) {
        current->clearValues();
        // QMYSQL reads a result the connection lost as an empty one: a
        // record is only gone when the connection still answers.
        QSqlQuery check(db);
        if (Schema::engineForDriver(db.driverName()) == "mysql" && !check.exec("SELECT 1")) {
            fail(check, "cannot read " + table + " " + QString::number(id) + ":");
            return false;
        }
    }
    return true;
}

} // namespace

bool SqlHelper::lockRecord(const QString &table, int id, QSqlRecord *current, bool *found,
                           QMap<QString, QVariant> *states, const QSqlDatabase &db, QVariantList *review)
{
    // SQLite has no row locks: the write lock taken at begin covers it.
    const bool server = Schema::engineForDriver(db.driverName()) != "sqlite";
    return fetchRecord(db, table, id, server && SqlTransaction::active(), current, found, states, review);
}

bool SqlHelper::readRecord(const QString &table, int id, QSqlRecord *current, bool *found)
{
    return fetchRecord(QSqlDatabase::database(), table, id, false, current, found, nullptr, nullptr);
}

bool SqlHelper::saveRecord(const QString &table, QSqlRecord record, int *savedId)
{
    int id = 0;
    if (recordId(record, &id) && rowExists(table, id)) {
        if (!updateRecord(table, record))
            return false;
        if (savedId)
            *savedId = id;
        return true;
    }
    return insertRecord(table, record, savedId);
}
