#include "audittrail.h"

#include "fieldstates.h"
#include "store/logging.h"
#include "store/schema.h"
#include "store/sqlsession.h"
#include "store/sqlstatement.h"
#include "store/valuetext.h"

#include <QDebug>
#include <QSqlQuery>
#include <QStringList>
#include <QTimeZone>
#include <algorithm>

namespace {

const QStringList actionKeys = {"insert", "update", "state",  "delete", "tag",      "untag", "question",
                                "answer", "close",  "reopen", "verify", "unverify", "lock",  "unlock"};

QVariant nullText()
{
    return QVariant(QMetaType::fromType<QString>());
}

} // namespace

QString AuditTrail::actionKey(Action action)
{
    return actionKeys.value(int(action));
}

bool AuditTrail::actionFromKey(const QString &key, Action *action)
{
    const int index = actionKeys.indexOf(key);
    if (index < 0)
        return false;
    *action = Action(index);
    return true;
}

QVariant AuditTrail::valueText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return nullText();
    return ValueText::trailText(value);
}

QString AuditTrail::nowExpression(const QSqlDatabase &db)
{
    const QString engine = Schema::engineForDriver(db.driverName());
    // The server's clock where there is a server; PostgreSQL's is the
    // transaction's start, the same for every row of one write.
    if (engine == "postgresql")
        return QStringLiteral("(CURRENT_TIMESTAMP AT TIME ZONE 'UTC')");
    if (engine == "mysql")
        return QStringLiteral("UTC_TIMESTAMP(3)");
    return QStringLiteral("strftime('%Y-%m-%d %H:%M:%f', 'now')");
}

SqlStatement::Statements AuditTrail::mark(const QSqlDatabase &db)
{
    // The highest row before the write: the write's own rows come after it.
    const QString engine = Schema::engineForDriver(db.driverName());
    if (engine == "postgresql")
        return {{QString("SELECT set_config('cardine.trail_mark', COALESCE(MAX(id), 0)::text, true) FROM %1")
                     .arg(tableName),
                 {}}};
    if (engine == "mysql")
        return {{QString("SELECT @cardine_trail_mark := COALESCE(MAX(id), 0) FROM %1").arg(tableName), {}}};
    return {{QString("SELECT COALESCE(MAX(id), 0) FROM %1").arg(tableName), {}}};
}

std::pair<QString, QVariantList> AuditTrail::since(const QSqlDatabase &db, const QString &table, int recordId,
                                                   qlonglong sqliteMark)
{
    const QString engine = Schema::engineForDriver(db.driverName());
    // The time as text: the driver would make a local time of it first.
    const QString mark = engine == "postgresql" ? QStringLiteral("current_setting('cardine.trail_mark')::bigint")
        : engine == "mysql"                     ? QStringLiteral("@cardine_trail_mark")
                                                : QStringLiteral("?");
    QString statement =
        QString("SELECT field_name, new_state, user_login, CAST(changed_at AS %1) FROM %2 WHERE id > %3 "
                "AND table_name = ? AND record_id = ? AND action = 'state' ORDER BY id")
            .arg(engine == "mysql" ? "CHAR" : "TEXT", tableName, mark);
    QVariantList values{table, QString::number(recordId)};
    if (engine != "postgresql" && engine != "mysql")
        values.prepend(sqliteMark);
    return {statement, values};
}

void AuditTrail::readNotes(QSqlQuery &query, QMap<QString, StateNote> *notes)
{
    // In the order written: a field's last row is its note.
    while (query.next()) {
        if (!query.value(0).isNull() && !query.value(1).isNull())
            notes->insert(
                query.value(0).toString(),
                {FieldStates::known(query.value(1)), query.value(2).toString(), ValueText::utcTime(query.value(3))});
    }
}

bool AuditTrail::sendNoting(const QSqlDatabase &db, const QString &table, int recordId,
                            const SqlStatement::Statements &writes, QMap<QString, StateNote> *notes, QSqlError *error)
{
    if (writes.isEmpty())
        return true;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    const QString engine = Schema::engineForDriver(db.driverName());
    if (engine == "postgresql" || engine == "mysql") {
        if (!SqlStatement::execAll(query, mark(db) + writes + SqlStatement::Statements{since(db, table, recordId)},
                                   error)) {
            qCDebug(storeLog) << "cannot write:" << error->text();
            return false;
        }
        readNotes(query, notes);
        return true;
    }
    const SqlStatement::Statements marking = mark(db);
    const auto &[markText, markValues] = marking.constFirst();
    if (!SqlStatement::exec(query, markText, markValues) || !query.next()) {
        *error = query.lastError();
        return false;
    }
    const qlonglong before = query.value(0).toLongLong();
    query.finish();
    if (!SqlStatement::execAll(query, writes, error)) {
        qCDebug(storeLog) << "cannot write:" << error->text();
        return false;
    }
    const auto [sinceText, sinceValues] = since(db, table, recordId, before);
    if (!SqlStatement::exec(query, sinceText, sinceValues)) {
        *error = query.lastError();
        return false;
    }
    readNotes(query, notes);
    return true;
}

bool AuditTrail::lastStates(const QString &table, int recordId, QMap<QString, StateNote> *notes, QSqlError *error,
                            QSqlDatabase db)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The newest row per field that set a state, by the trail's own order.
    if (!SqlStatement::exec(query,
                            QString("SELECT field_name, new_state, user_login, changed_at FROM %1 WHERE id IN "
                                    "(SELECT MAX(id) FROM %1 WHERE table_name=? AND record_id=? "
                                    "AND new_state IS NOT NULL AND field_name IS NOT NULL GROUP BY field_name)")
                                .arg(tableName),
                            {table, QString::number(recordId)})) {
        *error = query.lastError();
        qCDebug(storeLog) << "cannot read who set the states:" << error->text();
        return false;
    }
    while (query.next())
        notes->insert(
            query.value(0).toString(),
            {FieldStates::known(query.value(1)), query.value(2).toString(), ValueText::utcTime(query.value(3))});
    return true;
}
