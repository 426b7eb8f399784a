#ifndef RECORDSAVE_H
#define RECORDSAVE_H

#include "audittrail.h"
#include "recordreviews.h"
#include "store/commitoutcome.h"
#include "store/transactionretry.h"

#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QSqlError>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

// A record form's save, on the default connection: the record and its
// fields' states in one transaction, all stored or nothing. Only the
// columns and states changed since the load are written, against the row
// as it stands once locked: what another client changed meanwhile in one
// of them is a conflict, a record they deleted is gone, and a lock taken
// meanwhile refuses the save. The server's triggers write the trail, and
// drop the record's verification when a value or a state changes. A write
// the server rolls back against another client's runs again as a whole.
class RecordSave
{
    Q_DECLARE_TR_FUNCTIONS(RecordSave)
public:
    enum class Outcome {
        Saved,
        Refused,     // lastError() says why; nothing was stored
        Conflict,    // another client changed what this save changes: conflicts()
        Locked,      // the record was locked meanwhile: written().review says by whom
        Gone,        // another client deleted the record: conflicts() are what it would store again
        Unconfirmed, // the commit got no answer: it may land yet (unansweredCommit())
    };

    // The record as the form loaded it.
    struct Loaded {
        QSqlRecord record;
        bool stored = false;                        // from a row that existed
        QMap<QString, QVariant> states;             // the form's fields' states; none where none was stored
        QMap<QString, AuditTrail::StateNote> notes; // who set them
        QString name;                               // as users know the record
    };

    // What the user typed, read from the editors before the save runs off
    // the window's thread.
    struct Typed {
        QStringList columns;            // changed since the load
        QStringList states;             // the same
        QSqlRecord record;              // as it would be stored
        QMap<QString, QVariant> values; // every field of the form
        QMap<QString, int> stateOf;
    };

    // A value or a state another client changed meanwhile.
    struct Change {
        QString name;
        bool state = false; // the field's state, not its value
        QVariant loaded;
        QVariant theirs;
        QVariant mine;
    };

    // The record as the save left it, from what it wrote and what the
    // server sent back: the form shows it without reading it again.
    struct Written {
        QSqlRecord record;
        QString name;
        QMap<QString, QVariant> states;
        QMap<QString, AuditTrail::StateNote> notes;
        RecordReviews::Review review;
    };

    // The acting user, whom the trail names.
    RecordSave(const QString &table, const QVariant &userId, const QString &login,
               TransactionRetry::Waiter *waiter = nullptr);

    // overwrite: what this save changes wins over what another client
    // stored meanwhile, and a record they deleted is stored again.
    Outcome save(const Loaded &loaded, const Typed &typed, bool overwrite = false);

    QList<Change> conflicts() const { return m_conflicts; }
    // Saved: the record as stored; also what it would be when the commit
    // got no answer.
    Written written() const { return m_written; }
    // The record the save wrote, a new one's id included: also when its
    // commit got no answer.
    int attemptedId() const { return m_attemptedId; }
    QSqlError lastError() const { return m_error; }
    CommitOutcome::Handle unansweredCommit() const { return m_unanswered; }

    // After a commit the connection cut: whether the record id holds what
    // typed wrote (the save of a stored record: only what it changed).
    // False when it cannot be read.
    static bool landed(const QString &table, const Typed &typed, int id, bool wasStored, bool *landed,
                       QSqlError *error);

    // A value as the user sees it: a missing value and an empty text alike,
    // numbers whatever their type, dates whether the driver gives a QDate or
    // text (SQLite).
    static QString canonical(const QVariant &value);
    static bool same(const QVariant &a, const QVariant &b) { return canonical(a) == canonical(b); }

private:
    Outcome once(const Loaded &loaded, const Typed &typed, bool overwrite);

    QString m_table;
    QVariant m_userId;
    QString m_login;
    TransactionRetry::Waiter *m_waiter;
    QList<Change> m_conflicts;
    Written m_written;
    int m_attemptedId = 0;
    QSqlError m_error;
    CommitOutcome::Handle m_unanswered;
};

#endif // RECORDSAVE_H
