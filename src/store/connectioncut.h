#ifndef CONNECTIONCUT_H
#define CONNECTIONCUT_H

class QSqlDriver;

// Cuts a server connection from outside: its socket is shut, so that a
// statement waiting on a silent server (a stopped process, whose kernel
// still acknowledges everything) ends at once as a lost connection, from
// whatever thread it waits in. The server rolls its transaction back once
// it sees the connection gone. The client libraries are those the Qt
// driver already loaded; nothing is linked for this.
class ConnectionCut
{
public:
    // False when the driver has no socket to shut (SQLite, a closed one).
    static bool cut(const QSqlDriver *driver);
};

#endif // CONNECTIONCUT_H
