#ifndef SERVERREFUSAL_H
#define SERVERREFUSAL_H

#include <QDateTime>
#include <QSqlError>
#include <QString>

// A write the database's own guard refused (RecordGuard, TrailGuard), read
// back from the error the driver gives: PostgreSQL's SQLSTATE, MariaDB's
// error number, SQLite's message. The codes are the guard's own.
class ServerRefusal
{
public:
    enum class Kind {
        None,
        Locked,        // the record is locked: login and since say by whom
        NotLockGroup,  // lock or unlock by an account outside the lock group
        NoReason,      // an unlock without its reason
        NotLocked,     // an unlock of a record that is not locked
        OpenQuestions, // a verification or a lock with questions still open
        NotValid,      // a verification with fields that are not valid: detail names them
        NotReviewable, // a review of a table that has no records to review
        Kept,          // the trail or an id counter would lose what it holds
    };

    explicit ServerRefusal(const QSqlError &error);

    Kind kind() const { return m_kind; }
    bool isRefusal() const { return m_kind != Kind::None; }
    QString login() const { return m_login; }
    QDateTime since() const { return m_since; } // UTC
    QString detail() const { return m_detail; }

    // The refusal in the program's words; empty for none.
    QString sentence() const;

    // Each kind's SQLSTATE (PostgreSQL) and error number (MariaDB).
    static QString sqlState(Kind kind);
    static int mariaDbErrno(Kind kind);
    // The words the guard's messages start with, as SQL text.
    static QString message(Kind kind);
    // "la fiche est verrouillée par X depuis le …", as the program says
    // it before writing and as a refused write is read back.
    static QString lockedText(const QString &login, const QDateTime &since);

private:
    Kind m_kind = Kind::None;
    QString m_login;
    QDateTime m_since;
    QString m_detail;
};

#endif // SERVERREFUSAL_H
