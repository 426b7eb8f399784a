#ifndef RECORDREVIEWS_H
#define RECORDREVIEWS_H

#include "store/commitoutcome.h"
#include "store/transactionretry.h"

#include <QDateTime>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <utility>

// A record's review: verified (every field valid, no question left open)
// and locked against any change until unlocked. Each step takes the
// record's lock and checks its rule inside the transaction that writes it;
// on a server the mark is written by the owner's routine, which checks the
// lock group and the rule again, and the server's triggers record it in
// the trail and refuse any change to a locked record (RecordGuard). A save,
// a delete or a question on a locked record is refused by the program
// first, with the same words (read()).
class RecordReviews
{
public:
    static constexpr const char *tableName = "record_reviews";

    struct Review {
        QString verifiedLogin;
        QDateTime verifiedAt; // UTC; null when not verified
        QString lockedLogin;
        QDateTime lockedAt; // UTC; null when not locked
        bool verified() const { return verifiedAt.isValid(); }
        bool locked() const { return lockedAt.isValid(); }
    };

    enum class Outcome {
        Done,
        Missing, // the record is gone
        Refused, // its rule says no: refusal() says why; nothing was written
        Failed,  // lastError() says why; nothing was written
    };

    RecordReviews(const QString &table, const QVariant &userId, const QString &login,
                  QSqlDatabase db = QSqlDatabase::database(), TransactionRetry::Waiter *waiter = nullptr);

    // fields: those the record's form shows (name to label), each of which
    // must be valid.
    Outcome verify(int id, const QMap<QString, QString> &fields);
    Outcome lock(int id);
    // reason: said by whoever unlocks, kept in the trail.
    Outcome unlock(int id, const QString &reason);

    // The review as stored: as the step left it when Done, as the record
    // stands when Refused (another client's lock or mark included); not
    // known otherwise.
    Review review() const { return m_review; }
    QString refusal() const { return m_refusal; }
    QSqlError lastError() const { return m_error; }
    // Failed with a commit the server did not answer, which may still land:
    // what to ask it about (CommitOutcome); invalid otherwise.
    CommitOutcome::Handle unansweredCommit() const { return m_unanswered; }

    // The record's review as stored, for a form's load. A write takes it
    // with the record's lock instead (SqlHelper::lockRecord), and reads it
    // back with fromColumns().
    static bool read(const QSqlDatabase &db, const QString &table, int id, Review *review, QSqlError *error);
    static std::pair<QString, QVariantList> readStatement(const QString &table, int id);
    static Review fromColumns(const QVariantList &columns);
    // After a step whose commit got no answer, when the server cannot say:
    // whether its mark is there, the review as stored being another than
    // before, the one the step was asked on.
    static bool stepLanded(const QSqlDatabase &db, const QString &table, int id, const Review &before, bool *landed,
                           QSqlError *error);
    // Whether the session's account may lock records: a member of the
    // group the settings name; on SQLite, the file's local user always.
    static bool mayLock(const QSqlDatabase &db, bool *may, QString *group, QSqlError *error);
    // The server groups (roles) the session's account belongs to; none on SQLite.
    static bool groups(const QSqlDatabase &db, QStringList *groups, QSqlError *error);
    // The record's questions not yet closed, inside or outside a write.
    static bool openQuestions(const QSqlDatabase &db, const QString &table, int id, int *count, QSqlError *error);

    // "la fiche est verrouillée par X depuis le …", as a refused write says it.
    static QString lockedText(const Review &review);

private:
    enum class Step {
        Verify,
        Lock,
        Unlock
    };
    enum class Mark {
        Verified,
        Locked
    };
    Outcome run(Step step, int id, const QMap<QString, QString> &fields, const QString &reason);
    Outcome once(Step step, int id, const QMap<QString, QString> &fields, const QString &reason);
    // Sets one mark to login, now, or clears it (login empty); stored: the
    // record has its row already.
    static bool setMark(const QSqlDatabase &db, const QString &table, int id, Mark mark, const QString &login,
                        bool stored, QSqlError *error);

    QSqlDatabase m_db;
    QString m_table;
    QVariant m_userId;
    QString m_login;
    TransactionRetry::Waiter *m_waiter;
    Review m_review;
    QString m_refusal;
    QSqlError m_error;
    CommitOutcome::Handle m_unanswered;
};

#endif // RECORDREVIEWS_H
