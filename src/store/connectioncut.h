#ifndef CONNECTIONCUT_H
#define CONNECTIONCUT_H

#include <QString>
#include <QtGlobal>

#include <algorithm>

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

    // A connection's socket as it was when taken: a descriptor number is
    // given to the next file opened once the connection closes, so the
    // file it names is checked before anything is done through it.
    struct Socket {
        int fd = -1;
        quint64 device = 0;
        quint64 inode = 0;
        bool isValid() const { return fd >= 0; }
    };
    // From the connection's own thread, or while it runs nothing.
    static Socket socketOf(const QSqlDriver *driver);
    // Whether it is still the file it was taken from.
    static bool isSame(const Socket &socket);
    // Shuts it, unless it is no longer the one taken.
    static bool cut(const Socket &socket);

    // What the kernel says of a TCP socket's traffic, in ms: since anything
    // was sent, since anything came back. False for a socket that is gone,
    // not the one taken, or no TCP one (a local socket).
    struct Traffic {
        qint64 sinceSentMs = 0;
        qint64 sinceReceivedMs = 0;
        // Bytes that went either way so far: unchanged, nothing moved.
        quint64 bytesMoved = 0;
        qint64 quietMs() const { return std::min(sinceSentMs, sinceReceivedMs); }
    };
    static bool traffic(const Socket &socket, Traffic *traffic);
    // "address:port" of the server it goes to; empty when unknown.
    static QString peer(const Socket &socket);
};

#endif // CONNECTIONCUT_H
