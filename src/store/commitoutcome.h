#ifndef COMMITOUTCOME_H
#define COMMITOUTCOME_H

#include "sqlstatement.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

// What became of a transaction whose COMMIT got no answer: the connection
// went (a failover, a cut), or the server holds the commit back (a
// synchronous standby that does not answer, a global read lock). The
// commit may still land, and only the server knows: the transaction's
// handle, taken when it began, is what to ask it about.
//  - PostgreSQL names the transaction's id: txid_status() says committed,
//    aborted or in progress, for as long as the id is recent.
//  - MariaDB names no transaction to a client: its session is looked for
//    on the server it ran on; while the session lives, the commit may still
//    come, and once it is gone, what the database holds tells.
//  - SQLite commits on the spot: no commit goes unanswered.
class CommitOutcome
{
public:
    enum class State {
        Committed,  // it landed
        RolledBack, // it never will
        Pending,    // the server is still at it
        Unknown,    // the server cannot say: what the database holds tells
    };

    struct Handle {
        QString engine;
        qlonglong transaction = 0; // PostgreSQL's transaction id
        qlonglong session = 0;     // the server's session (backend pid, connection id)
        QString server;            // which server took it
        bool isValid() const { return session > 0; }
    };

    // Sent with the transaction's BEGIN, last: its row is the handle.
    static SqlStatement::Statements handleStatements(const QString &engine);
    static Handle readHandle(QSqlQuery &query, const QString &engine);

    // Asks the server on db, a connection other than the one that sent the
    // commit.
    static State ask(const QSqlDatabase &db, const Handle &handle, QSqlError *error);
};

#endif // COMMITOUTCOME_H
