#include "recordwrites.h"

#include "audittrail.h"
#include "recordids.h"
#include "recordreviews.h"
#include "sqlhelper.h"
#include "sqlstatement.h"
#include "sqltransaction.h"

#include <QDebug>
#include <QSqlQuery>
#include <QSqlRecord>

RecordWrites::RecordWrites(const QString &table, const QVariant &userId, const QString &login,
                           TransactionRetry::Waiter *waiter)
    : m_table(table), m_userId(userId), m_login(login), m_waiter(waiter)
{
}

template <typename Write>
RecordWrites::Outcome RecordWrites::retried(Write write)
{
    return TransactionRetry::retried(m_waiter, Outcome::Failed, &m_error, write);
}

RecordWrites::Outcome RecordWrites::remove(const QList<int> &ids, QList<int> *missing)
{
    return retried([&] {
        // Each attempt starts over from the first id, so ids noted by a failed one would otherwise
        // be listed twice.
        missing->clear();
        return removeOnce(ids, missing);
    });
}

RecordWrites::Outcome RecordWrites::tag(int id)
{
    return retried([&] { return tagOnce(id, true); });
}

RecordWrites::Outcome RecordWrites::untag(int id)
{
    return retried([&] { return tagOnce(id, false); });
}

// Returns false only for an error; a record that is gone returns true with *found false. The
// values read are dropped, as tagging needs just the lock and the record's presence.
bool RecordWrites::lock(int id, bool *found)
{
    QSqlRecord current;
    if (SqlHelper::lockRecord(m_table, id, &current, found))
        return true;
    m_error = SqlHelper::lastError();
    return false;
}

bool RecordWrites::readStates(int id, QMap<QString, QVariant> *states)
{
    QSqlQuery query;
    query.setForwardOnly(true);
    if (!SqlStatement::exec(query, "SELECT field_name, state FROM fields WHERE table_name=? AND field_id=?",
                            {m_table, QString::number(id)})) {
        m_error = query.lastError();
        return false;
    }
    while (query.next())
        states->insert(query.value(0).toString(), query.value(1).toInt());
    return true;
}

RecordWrites::Outcome RecordWrites::removeOnce(const QList<int> &ids, QList<int> *missing)
{
    SqlTransaction transaction;
    if (!transaction.isOpen()) {
        m_error = transaction.lastError();
        return Outcome::Failed;
    }
    int removed = 0;
    int highest = 0;
    for (int id : ids) {
        // The trail's rows come from this locked read: what the record held
        // the moment it went, whatever was saved since the list was read.
        QSqlRecord current;
        bool found = false;
        QVariantList columns;
        if (!SqlHelper::lockRecord(m_table, id, &current, &found, nullptr, QSqlDatabase::database(), &columns)) {
            m_error = SqlHelper::lastError();
            return Outcome::Failed;
        }
        if (!found) {
            missing->append(id);
            continue;
        }
        const RecordReviews::Review review = RecordReviews::fromColumns(columns);
        if (review.locked()) {
            m_refusal = RecordReviews::lockedText(review);
            m_lockedId = id;
            return Outcome::Locked;
        }
        QMap<QString, QVariant> states;
        if (!readStates(id, &states))
            return Outcome::Failed;
        AuditTrail audit(m_table, m_userId, m_login);
        audit.setRecordId(id);
        audit.addRecord(AuditTrail::Action::Delete, current, states);
        // Its states and tags go with it.
        const QString record = QString::number(id);
        const QString condition = QString("%1='%2' AND %3='%4'");
        if (!SqlHelper::removeById(m_table, id)
            || !SqlHelper::removeWhere("fields", condition.arg("table_name", m_table, "field_id", record))
            || !SqlHelper::removeWhere("table_monitors", condition.arg("table_nom", m_table, "table_id", record))
            || (review.verified()
                && !SqlHelper::removeWhere(RecordReviews::tableName,
                                           QString("table_name='%1' AND record_id=%2").arg(m_table).arg(id)))) {
            m_error = SqlHelper::lastError();
            return Outcome::Failed;
        }
        if (!audit.write()) {
            m_error = audit.lastError();
            return Outcome::Failed;
        }
        ++removed;
        highest = std::max(highest, id);
    }
    if (removed == 0)
        return Outcome::Missing;
    // A record another program added took no id from the counter: its id,
    // now in the trail, must not come back either.
    if (!RecordIds::record(QSqlDatabase::database(), m_table, highest, &m_error))
        return Outcome::Failed;
    if (!transaction.commit()) {
        m_error = transaction.lastError();
        return Outcome::Failed;
    }
    return Outcome::Done;
}

bool RecordWrites::countTags(int id, qlonglong *count)
{
    QSqlQuery query;
    query.setForwardOnly(true);
    const bool ok = SqlStatement::exec(query,
                                       "SELECT COUNT(*) FROM table_monitors WHERE table_nom=? AND table_id=? "
                                       "AND utilisateur_id=?",
                                       {m_table, QString::number(id), m_userId.toInt()})
                    && query.next();
    if (!ok) {
        m_error = query.lastError();
        return false;
    }
    *count = query.value(0).toLongLong();
    return true;
}

// One transaction: the record locked and read, then the tag, unless it is
// already as asked, and its trace. The record's lock also keeps two clicks
// (or two clients) from both finding no tag and both adding one.
RecordWrites::Outcome RecordWrites::tagOnce(int id, bool add)
{
    SqlTransaction transaction;
    if (!transaction.isOpen()) {
        m_error = transaction.lastError();
        return Outcome::Failed;
    }
    bool found = false;
    if (!lock(id, &found))
        return Outcome::Failed;
    if (!found)
        return Outcome::Missing;
    qlonglong tags = 0;
    if (!countTags(id, &tags))
        return Outcome::Failed;
    // Leaving before the trail is written means that a tag or untag without effect leaves no
    // trace. If several tags of this user exist, an untag goes on and its condition matches them
    // all.
    if (add ? tags > 0 : tags == 0)
        return Outcome::Unchanged;
    bool written = false;
    if (add) {
        QSqlRecord record = SqlHelper::emptyRecord("table_monitors");
        record.setValue("table_nom", m_table);
        record.setValue("table_id", QString::number(id));
        record.setValue("utilisateur_id", m_userId.toInt());
        written = SqlHelper::insertRecord("table_monitors", record);
    } else {
        written = SqlHelper::removeWhere("table_monitors",
                                         QString("table_nom='%1' AND table_id='%2' AND utilisateur_id='%3'")
                                             .arg(m_table)
                                             .arg(id)
                                             .arg(m_userId.toInt()));
    }
    if (!written) {
        m_error = SqlHelper::lastError();
        return Outcome::Failed;
    }
    AuditTrail audit(m_table, m_userId, m_login);
    audit.setRecordId(id);
    // Only the action is filled in; no field's value or state changed.
    audit.add({add ? AuditTrail::Action::Tag : AuditTrail::Action::Untag, QString(), {}, {}, {}, {}});
    if (!audit.write()) {
        m_error = audit.lastError();
        return Outcome::Failed;
    }
    if (!transaction.commit()) {
        m_error = transaction.lastError();
        return Outcome::Failed;
    }
    return Outcome::Done;
}
