#ifndef SQLSESSION_H
#define SQLSESSION_H

#include "sqlstatement.h"

#include <QSqlDatabase>
#include <QString>

class QSqlDriver;

// What every connection of the program sets right after it opens, whoever
// opens it (the login, cardine-db, the benchmarks, the tests):
// - SQLite: references enforced, and a writer waits for another one
//   instead of failing at once;
// - MySQL/MariaDB: a strict SQL mode, so that a value a column cannot hold
//   is refused rather than cut, and READ COMMITTED, so that a transaction
//   sees what other clients committed after its first read;
// - servers: a lock wait ends with an error after lockWaitSeconds, which
//   the user reads as "another user is saving", rather than waiting for as
//   long as the other client holds it.
class SqlSession
{
public:
    // How long an SQLite writer waits for the file's write lock.
    static constexpr int busyTimeoutMs = 10000;
    // Below the read timeout of the connection (ConnectOptions).
    static constexpr int lockWaitSeconds = 8;
    // Every statement of the program's own connections ends within this,
    // a lock wait included; 0 leaves them unbounded (cardine-db's upgrades).
    static constexpr int statementSeconds = 15;

    static bool configure(QSqlDatabase db, QString *error = nullptr, int statementLimitSeconds = statementSeconds);

    // How long an SQLite connection waits for the file's lock before a
    // statement fails as busy; the window's own waits briefly, then shows
    // the wait (TransactionRetry::Waiter) and lets the user give up.
    static void setBusyWait(QSqlDatabase db, int ms);
    static constexpr int windowBusyWaitMs = 500;

    // What begins a transaction on a PostgreSQL connection: its bounds set
    // with SET LOCAL, sent in the same round trip (SqlStatement::execAll),
    // since a pooler in transaction mode gives each transaction whichever
    // server connection is free and the session's own SET may be on
    // another one.
    static SqlStatement::Statements beginStatements(const QSqlDatabase &db);
    // Whether INSERT ... RETURNING works on the connection (PostgreSQL,
    // MariaDB from 10.5, SQLite from 3.35; not MySQL); known once
    // configure() ran, false before.
    static bool insertReturns(const QSqlDatabase &db);
    // The most a statement may hold, in bytes, as the server said when
    // configure() ran (MariaDB's max_allowed_packet); 0 for no such limit.
    static qint64 packetLimit(const QSqlDriver *driver);
    // Whether the connection is to a node of a Galera cluster, as found
    // when it was opened (ServerHosts); noted there with setCluster().
    static bool isCluster(const QSqlDatabase &db);
    static void setCluster(const QSqlDatabase &db, bool cluster);
};

#endif // SQLSESSION_H
