#ifndef RECORDTRANSACTION_H
#define RECORDTRANSACTION_H

#include "recordreviews.h"
#include "store/commitoutcome.h"
#include "store/sqltransaction.h"

#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

// How every write on a record of the study begins: a transaction opened as
// the writer declares it, then the record's row locked and read with its
// review, so that a lock taken or a change stored meanwhile is seen, and
// nothing else interleaves until the commit. Rolled back unless committed.
class RecordTransaction
{
public:
    RecordTransaction(const QString &table, const SqlTransaction::Declaration &declared,
                      QSqlDatabase db = QSqlDatabase::database());

    RecordTransaction(const RecordTransaction &) = delete;
    RecordTransaction &operator=(const RecordTransaction &) = delete;

    // False when the engine refused to begin; lastError() says why.
    bool isOpen() const { return m_transaction.isOpen(); }
    QSqlError lastError() const;

    // Locks the record's row and reads it, with its review and, when
    // asked, its fields' states, all as they stand once it is locked. False
    // when it cannot be read (or the transaction is not open): *error says
    // why. Whether the row is there: found().
    bool lock(int id, QSqlError *error, QMap<QString, QVariant> *states = nullptr);
    bool found() const { return m_found; }
    const QSqlRecord &current() const { return m_current; }
    const RecordReviews::Review &review() const { return m_review; }
    // "la fiche est verrouillée par …", for the review read.
    QString lockedText() const { return RecordReviews::lockedText(m_review); }

    // False with *error; *unanswered is the commit's handle when the
    // server gave no answer to it (it may still land), invalid otherwise.
    bool commit(QSqlError *error, CommitOutcome::Handle *unanswered);

private:
    QString m_table;
    QSqlDatabase m_db;
    SqlTransaction m_transaction;
    QSqlRecord m_current;
    bool m_found = false;
    RecordReviews::Review m_review;
    QSqlError m_error;
};

#endif // RECORDTRANSACTION_H
