#ifndef RECORDWRITES_H
#define RECORDWRITES_H

#include "store/commitoutcome.h"
#include "store/transactionretry.h"

#include <QList>
#include <QSqlError>
#include <QString>
#include <QVariant>

class RecordTransaction;

// What a list writes on whole records of one table: deletes, tags and
// untags, on the default connection; the server records each in the audit
// trail (RecordGuard), naming the user the writer declares.
// Every write first locks the record's row and reads it inside its
// transaction: it acts on what is there at that moment, so that a record
// another user deleted meanwhile is reported and nothing is written. A
// locked record is neither deleted nor tagged. A write the
// server rolls back against another client's runs again as a whole.
class RecordWrites
{
public:
    enum class Outcome {
        Done,
        Missing,   // the record is gone: nothing was written
        Unchanged, // already as asked (tagged, or no tag left to remove)
        Failed,    // lastError() says why; nothing was written
        Locked,    // a record is locked: refusal() says which; nothing was written
    };

    // The acting user: the tags are theirs, the trail names them.
    RecordWrites(const QString &table, const QVariant &userId, const QString &login,
                 TransactionRetry::Waiter *waiter = nullptr);

    // All or nothing for the records that are there, each with its field
    // states and tags; the ids of those already gone go to *missing.
    // Missing when none of them is left.
    Outcome remove(const QList<int> &ids, QList<int> *missing);
    Outcome tag(int id);
    Outcome untag(int id);

    QSqlError lastError() const { return m_error; }
    // Failed with a commit the server did not answer, which may still land:
    // what to ask it about (CommitOutcome); invalid otherwise.
    CommitOutcome::Handle unansweredCommit() const { return m_unanswered; }
    QString refusal() const { return m_refusal; }
    int lockedId() const { return m_lockedId; }

private:
    template <typename Write> Outcome retried(Write write);
    Outcome removeOnce(const QList<int> &ids, QList<int> *missing);
    Outcome tagOnce(int id, bool add);
    bool countTags(int id, qlonglong *count);
    // Nothing is written on a locked record: refusal() names it.
    Outcome locked(const RecordTransaction &transaction, int id);

    QString m_table;
    QVariant m_userId;
    QString m_login;
    TransactionRetry::Waiter *m_waiter;
    QSqlError m_error;
    CommitOutcome::Handle m_unanswered;
    QString m_refusal;
    int m_lockedId = 0;
};

#endif // RECORDWRITES_H
