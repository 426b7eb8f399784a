#include "recordwrites.h"

#include "recordtransaction.h"
#include "store/sqlhelper.h"
#include "store/sqlstatement.h"

#include <QDebug>
#include <QSqlQuery>
#include <QSqlRecord>

RecordWrites::RecordWrites(const QString &table, const QVariant &userId, const QString &login,
                           TransactionRetry::Waiter *waiter)
    : m_table(table), m_userId(userId), m_login(login), m_waiter(waiter)
{ }

template <typename Write> RecordWrites::Outcome RecordWrites::retried(Write write)
{
    m_unanswered = CommitOutcome::Handle();
    return TransactionRetry::retried(m_waiter, Outcome::Failed, &m_error, write);
}

RecordWrites::Outcome RecordWrites::remove(const QList<int> &ids, QList<int> *missing)
{
    return retried([&] {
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

RecordWrites::Outcome RecordWrites::removeOnce(const QList<int> &ids, QList<int> *missing)
{
    RecordTransaction transaction(m_table, {m_userId, m_login, QString()});
    if (!transaction.isOpen()) {
        m_error = transaction.lastError();
        return Outcome::Failed;
    }
    int removed = 0;
    for (int id : ids) {
        // The trail's rows come from this locked read: what the record held
        // the moment it went, whatever was saved since the list was read.
        if (!transaction.lock(id, &m_error))
            return Outcome::Failed;
        if (!transaction.found()) {
            missing->append(id);
            continue;
        }
        if (transaction.review().locked())
            return locked(transaction, id);
        // Its states and tags go with it; the server records what each
        // held, drops its review and keeps its id from coming back.
        const QString record = QString::number(id);
        const QString condition = QString("%1='%2' AND %3='%4'");
        if (!SqlHelper::removeById(m_table, id)
            || !SqlHelper::removeWhere("fields", condition.arg("table_name", m_table, "field_id", record))
            || !SqlHelper::removeWhere("table_monitors", condition.arg("table_nom", m_table, "table_id", record))) {
            m_error = SqlHelper::lastError();
            return Outcome::Failed;
        }
        ++removed;
    }
    if (removed == 0)
        return Outcome::Missing;
    if (!transaction.commit(&m_error, &m_unanswered))
        return Outcome::Failed;
    return Outcome::Done;
}

RecordWrites::Outcome RecordWrites::locked(const RecordTransaction &transaction, int id)
{
    m_refusal = transaction.lockedText();
    m_lockedId = id;
    return Outcome::Locked;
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
    RecordTransaction transaction(m_table, {m_userId, m_login, QString()});
    if (!transaction.lock(id, &m_error))
        return Outcome::Failed;
    if (!transaction.found())
        return Outcome::Missing;
    // A locked record's tags stay as they are, as its values do.
    if (transaction.review().locked())
        return locked(transaction, id);
    qlonglong tags = 0;
    if (!countTags(id, &tags))
        return Outcome::Failed;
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
    if (!transaction.commit(&m_error, &m_unanswered))
        return Outcome::Failed;
    return Outcome::Done;
}
