#include "audittrail.h"

#include "logging.h"
#include "schema.h"
#include "sqlsession.h"
#include "sqlstatement.h"

#include <QDate>

#include <algorithm>
#include <QDebug>
#include <QSqlQuery>
#include <QStringList>
#include <QTimeZone>

namespace {

const QStringList actionKeys = {"insert", "update", "state", "delete", "tag", "untag", "question", "answer",
                                "close", "reopen", "verify", "unverify", "lock", "unlock"};

// write() binds its values in this order. The last column, changed_at, gets an SQL expression
// instead of a bound value: eleven columns, ten placeholders.
const QString columns = QStringLiteral(
    "table_name, record_id, field_name, old_value, new_value, old_state, new_state, action, "
    "user_id, user_login, changed_at");

// Far below every engine's limit on bound values (SQLite's 32766 the lowest)
// and on a statement's length.
constexpr int rowsPerStatement = 500;

// A null that still carries a type, so that the driver binds a text null rather than an untyped
// one.
QVariant nullText()
{
    return QVariant(QMetaType::fromType<QString>());
}

QVariant nullNumber()
{
    return QVariant(QMetaType::fromType<int>());
}

// Null and invalid both become an integer null; a state of 0 stays a real 0, which lastStates()
// counts as set.
QVariant stateValue(const QVariant &state)
{
    return state.isNull() || !state.isValid() ? nullNumber() : QVariant(state.toInt());
}

} // namespace

AuditTrail::AuditTrail(const QString &table, const QVariant &userId, const QString &login, QSqlDatabase db)
    : m_db(db), m_table(table), m_userId(userId), m_login(login)
{
}

void AuditTrail::add(const Entry &entry)
{
    m_entries << entry;
}

// Inserting id=7, name="Ann", note="" with a state 2 on note adds two entries: name with "Ann",
// and note with an empty value and state 2. Without that state, note would be skipped.
void AuditTrail::addRecord(Action action, const QSqlRecord &record, const QMap<QString, QVariant> &states)
{
    const bool inserted = action == Action::Insert;
    const qsizetype before = m_entries.size();
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    // States of fields that are not columns of the record still count.
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        if (!names.contains(it.key()))
            names << it.key();
    }
    for (const QString &name : std::as_const(names)) {
        // The id is already in record_id on every row.
        if (name == "id")
            continue;
        const QVariant value = valueText(record.value(name));
        const QVariant state = states.value(name);
        const bool hasValue = !value.isNull() && !value.toString().isEmpty();
        if (!hasValue && state.isNull())
            continue;
        Entry entry;
        entry.action = action;
        entry.field = name;
        (inserted ? entry.newValue : entry.oldValue) = value;
        (inserted ? entry.newState : entry.oldState) = state;
        m_entries << entry;
    }
    // A record without any value still leaves its mark.
    if (m_entries.size() == before)
        m_entries << Entry{action, QString(), {}, {}, {}, {}};
}

QString AuditTrail::actionKey(Action action)
{
    return actionKeys.value(int(action));
}

// An unknown key leaves *action untouched.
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
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODate);
    case QMetaType::Bool:
        // QVariant's own text for a boolean would be "true" or "false".
        return QString(value.toBool() ? "1" : "0");
    default:
        return value.toString();
    }
}

QDateTime AuditTrail::utcTime(const QVariant &value)
{
    // Made once: QTimeZone::utc() builds a zone from its name each time.
    static const QTimeZone utc = QTimeZone::utc();
    QDateTime time;
    if (value.metaType().id() == QMetaType::QDateTime) {
        time = value.toDateTime();
        if (!time.isValid())
            return QDateTime();
        // Stored as UTC wall time: the driver's local reading is
        // relabelled, not converted.
        time.setTimeZone(utc);
        return time;
    }
    // Text, as SQLite keeps it and as a write's RETURNING gives it:
    // "2026-12-21 10:42:05.123". Read as UTC at once: a local time made on
    // the way costs a look at the system's zone each.
    const QString text = value.toString().trimmed();
    const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
    const QTime clock = text.size() > 11 ? QTime::fromString(text.mid(11), Qt::ISODateWithMs) : QTime(0, 0);
    if (!day.isValid() || !clock.isValid())
        return QDateTime();
    return QDateTime(day, clock, utc);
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

bool AuditTrail::write(QMap<QString, StateNote> *notes, const SqlStatement::Statements &along)
{
    m_error = QSqlError();
    const QString now = nowExpression(m_db);
    const QString row = "(?,?,?,?,?,?,?,?,?,?," + now + ")";
    const QVariant login = m_login.isEmpty() ? nullText() : QVariant(m_login);
    const QVariant userId = m_userId.isNull() ? nullNumber() : QVariant(m_userId.toInt());
    // The server stamps each row (and on servers names its login): what it
    // stored comes back with the insert, not from a read after it.
    const bool returns = notes && SqlSession::insertReturns(m_db);
    if (m_entries.isEmpty() && !along.isEmpty()) {
        QSqlQuery query(m_db);
        if (!SqlStatement::execAll(query, along, &m_error)) {
            qCDebug(storeLog) << "cannot write along the trail:" << m_error.text();
            return false;
        }
    }
    for (int first = 0; first < m_entries.size(); first += rowsPerStatement) {
        const int count = std::min<int>(rowsPerStatement, m_entries.size() - first);
        QStringList rows;
        QVariantList values;
        for (int i = first; i < first + count; ++i) {
            const Entry &entry = m_entries.at(i);
            rows << row;
            values << m_table << QString::number(m_recordId)
                   << (entry.field.isEmpty() ? nullText() : QVariant(entry.field)) << valueText(entry.oldValue)
                   << valueText(entry.newValue) << stateValue(entry.oldState) << stateValue(entry.newState)
                   << actionKey(entry.action) << userId << login;
        }
        QSqlQuery query(m_db);
        query.setForwardOnly(true);
        QString statement = QString("INSERT INTO %1 (%2) VALUES %3").arg(tableName, columns, rows.join(','));
        if (returns)
            // The time as text: the driver would make a local time of it first.
            statement += QString(" RETURNING field_name, new_state, user_login, CAST(changed_at AS %1)")
                             .arg(Schema::engineForDriver(m_db.driverName()) == "mysql" ? "CHAR" : "TEXT");
        SqlStatement::Statements statements = first == 0 ? along : SqlStatement::Statements();
        statements.append({statement, values});
        if (!SqlStatement::execAll(query, statements, &m_error)) {
            qCDebug(storeLog) << "cannot record the change:" << m_error.text();
            return false;
        }
        // In the order written: a field's last row is its note.
        while (returns && query.next()) {
            if (!query.value(0).isNull() && !query.value(1).isNull())
                notes->insert(query.value(0).toString(),
                              {query.value(1).toInt(), query.value(2).toString(), utcTime(query.value(3))});
        }
    }
    if (notes && !returns && !m_entries.isEmpty())
        return lastStates(m_table, m_recordId, notes, &m_error, m_db);
    return true;
}

bool AuditTrail::lastStates(const QString &table, int recordId, QMap<QString, StateNote> *notes,
                            QSqlError *error, QSqlDatabase db)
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
        notes->insert(query.value(0).toString(),
                      {query.value(1).toInt(), query.value(2).toString(), utcTime(query.value(3))});
    return true;
}
