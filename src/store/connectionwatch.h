#ifndef CONNECTIONWATCH_H
#define CONNECTIONWATCH_H

#include <QSqlDatabase>
#include <QString>

// Every server connection of the program has its answers bounded, whoever
// waits on it: libpq waits for a result without end, and a stopped
// server's kernel goes on acknowledging what it is sent, so that neither
// keepalives nor TCP's own timeouts ever end the wait. A connection that
// sent a request and has heard nothing back for silentBoundMs() is cut
// (ConnectionCut), from a thread of the watch's own; whoever waits on it
// then fails as on a lost connection, and the server rolls its
// transaction back. A connection with no request under way is left alone,
// however long it idles.
class ConnectionWatch
{
public:
    // From the connection's own thread, once it is open and configured:
    // its statements carry a bound of statementSeconds on the server
    // (SqlSession), 0 for none, which leaves it unwatched.
    static void watch(const QSqlDatabase &db, int statementSeconds);

    // A server that is there answers every statement within its bound:
    // beyond it, and a margin for the answer to travel, it is not there.
    static constexpr int marginMs = 2000;
    static constexpr int silentBoundMs(int statementSeconds) { return statementSeconds * 1000 + marginMs; }

    // "address:port" of the server the named connection was last opened
    // on, though it may be closed or cut since; empty when never watched.
    static QString serverOf(const QString &connectionName);
    // Cuts every watched connection to that server: after a failover,
    // none of the program's connections waits on the server it left.
    // How many were cut.
    static int cutServer(const QString &server);
};

#endif // CONNECTIONWATCH_H
