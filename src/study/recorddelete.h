#ifndef RECORDDELETE_H
#define RECORDDELETE_H

#include "store/commitoutcome.h"
#include "store/transactionretry.h"

#include <QCoreApplication>
#include <QList>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>

// The delete of records of one table, in two steps with the user's yes
// between them: find() reads what stands in the way, remove() deletes.
// Both run on the caller's thread, on the default connection (the
// window's worker, WindowWork); nothing here asks or shows. A record that
// others still refer to stays: removing it would leave them pointing at
// nothing.
class RecordDelete
{
    Q_DECLARE_TR_FUNCTIONS(RecordDelete)
public:
    enum class Outcome {
        Deleted,     // gone with their field states and tags; missing() names those gone first
        Referred,    // others still refer to some: records() says by whom; nothing was deleted
        Locked,      // one is locked: lockedId() and refusal() say which and by whom; nothing was deleted
        Gone,        // another client deleted every one of them first: nothing to delete
        Refused,     // this session may not write: refusal() says why
        Failed,      // lastError() says why; nothing was deleted
        Unconfirmed, // the commit got no answer and may still land: unansweredCommit()
    };

    // One record as find() read it.
    struct Record {
        int id = 0;
        bool gone = false; // deleted by another client since the list was read
        QString name;      // as RecordNames reads it
        // What still refers to it, one line per referring table, as the
        // user reads it: "2 centre(s) : 01 (ONCO-1), 02 (ONCO-1)".
        QStringList referrers;
    };

    // The acting user: the trail names them.
    RecordDelete(const QString &table, const QVariant &userId, const QString &login);

    // Reads, for each of ids, whether it is still there, its name and what
    // refers to it. True when the delete may go on: some are left (left())
    // and nothing refers to them; otherwise outcome() is Refused, Gone or
    // Referred.
    bool find(const QList<int> &ids);
    // In the order of find()'s ids.
    QList<Record> records() const { return m_records; }
    QList<int> left() const;

    // All or nothing, each record with its field states and tags (RecordWrites).
    // waiter: shows a busy file's wait.
    Outcome remove(const QList<int> &ids, TransactionRetry::Waiter *waiter = nullptr);
    // Whether a delete whose commit got no answer landed, from what the
    // database holds: all of ids gone, or none. False when it cannot be read.
    bool landed(const QList<int> &ids, bool *landed, QSqlError *error) const;

    Outcome outcome() const { return m_outcome; }
    // The ids remove() found gone already.
    QList<int> missing() const { return m_missing; }
    int lockedId() const { return m_lockedId; }
    QString refusal() const { return m_refusal; }
    QSqlError lastError() const { return m_error; }
    CommitOutcome::Handle unansweredCommit() const { return m_unanswered; }

private:
    bool mayWrite();
    // False when they cannot be read.
    bool readReferrers(int id, QStringList *lines) const;

    QString m_table;
    QVariant m_userId;
    QString m_login;
    QList<Record> m_records;
    Outcome m_outcome = Outcome::Failed;
    QList<int> m_missing;
    int m_lockedId = 0;
    QString m_refusal;
    QSqlError m_error;
    CommitOutcome::Handle m_unanswered;
};

#endif // RECORDDELETE_H
