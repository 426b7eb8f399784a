#ifndef SQLTRANSACTION_H
#define SQLTRANSACTION_H

#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>
#include <QVariant>

#include "commitoutcome.h"
#include "sqlstatement.h"

#include <atomic>

// One write transaction on a connection, rolled back unless committed.
// Writes that belong together (a record and the states of its fields) go
// through one of these, so that they land together or not at all.
//
// SQLite takes the file's write lock when the transaction begins (BEGIN
// IMMEDIATE): a deferred transaction that reads and then writes fails at
// once when another client writes, whatever the busy timeout.
class SqlTransaction
{
public:
    // What the client declares for the transaction, which the server's
    // triggers write into the trail beside what they know themselves (the
    // session's login, the time): who acts, as a utilisateurs row, and why
    // (an unlock's reason). The login is only declared on SQLite, which
    // has no session; a server names its own account.
    struct Declaration {
        QVariant userId;
        QString login;
        QString reason;
    };
    // The program's user (CurrentUser), for a declaration left empty.
    static Declaration currentUser();

    explicit SqlTransaction(QSqlDatabase db = QSqlDatabase::database(), const Declaration &declared = currentUser());
    ~SqlTransaction();

    SqlTransaction(const SqlTransaction &) = delete;
    SqlTransaction &operator=(const SqlTransaction &) = delete;

    // False when the engine refused to begin; lastError() says why.
    bool isOpen() const { return m_open; }
    bool commit();
    void rollback();

    QSqlError lastError() const { return m_error; }
    QSqlDatabase database() const { return m_db; }

    // The commit got no answer: the connection went, or the server held it
    // back until the wait for it was cut. It may still land: handle() is
    // what to ask the server about it (CommitOutcome).
    bool commitUnanswered() const { return m_unanswered; }
    CommitOutcome::Handle handle() const { return m_handle; }

    // The innermost open transaction of the program, or null: a statement
    // that may fail and be retried must then guard itself with a savepoint,
    // since PostgreSQL aborts the whole transaction on the first error.
    static SqlTransaction *current();
    static bool active() { return current() != nullptr; }

    // Whoever waited for the calling thread's work gave up on it
    // (WindowWork): once *flag is set, its transactions roll back instead of
    // committing. Null for none.
    static void setAbandonFlag(const std::atomic<bool> *flag);
    // Whether the calling thread's work was given up.
    static bool isAbandoned();

private:
    bool run(const QString &statement);
    void end();

    // The declaration as statements sent with the transaction's start.
    SqlStatement::Statements declarationStatements(const Declaration &declared) const;

    QSqlDatabase m_db;
    QString m_engine;
    bool m_open = false;
    bool m_declaredReason = false;
    bool m_unanswered = false;
    CommitOutcome::Handle m_handle;
    bool m_declaredSession = false;
    QSqlError m_error;
    SqlTransaction *m_outer = nullptr;
};

#endif // SQLTRANSACTION_H
