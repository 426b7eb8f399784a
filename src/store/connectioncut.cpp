#include "connectioncut.h"

#include <QSqlDriver>
#include <QVariant>

#include <algorithm>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace {

// A client library's function by name, from the copy the driver loaded.
template <typename Function> Function loaded(const char *library, const char *name)
{
    void *handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    return handle ? reinterpret_cast<Function>(dlsym(handle, name)) : nullptr;
}

// The connection's socket, -1 when it has none.
int socketNumber(const QSqlDriver *driver)
{
    const QVariant handle = driver ? driver->handle() : QVariant();
    if (!handle.isValid())
        return -1;
    void *const connection = *static_cast<void *const *>(handle.constData());
    if (!connection)
        return -1;
    // The typedef's name or the struct's, as the driver registered it.
    const char *type = handle.typeName();
    if (qstrcmp(type, "PGconn*") == 0 || qstrcmp(type, "pg_conn*") == 0) {
        using Socket = int (*)(const void *);
        static const Socket pqSocket = loaded<Socket>("libpq.so.5", "PQsocket");
        return pqSocket ? pqSocket(connection) : -1;
    }
    if (qstrcmp(type, "MYSQL*") == 0 || qstrcmp(type, "st_mysql*") == 0) {
        using Socket = int (*)(void *);
        static const Socket mysqlSocket = loaded<Socket>("libmariadb.so.3", "mysql_get_socket");
        return mysqlSocket ? mysqlSocket(connection) : -1;
    }
    return -1;
}

} // namespace

bool ConnectionCut::cut(const QSqlDriver *driver)
{
    const int socket = socketNumber(driver);
    return socket >= 0 && ::shutdown(socket, SHUT_RDWR) == 0;
}

ConnectionCut::Socket ConnectionCut::socketOf(const QSqlDriver *driver)
{
    Socket socket;
    const int fd = socketNumber(driver);
    struct stat status {
    };
    if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISSOCK(status.st_mode))
        return socket;
    socket.fd = fd;
    socket.device = status.st_dev;
    socket.inode = status.st_ino;
    return socket;
}

bool ConnectionCut::isSame(const Socket &socket)
{
    struct stat status {
    };
    return socket.isValid() && ::fstat(socket.fd, &status) == 0 && quint64(status.st_dev) == socket.device
        && quint64(status.st_ino) == socket.inode;
}

bool ConnectionCut::cut(const Socket &socket)
{
    return isSame(socket) && ::shutdown(socket.fd, SHUT_RDWR) == 0;
}

bool ConnectionCut::traffic(const Socket &socket, Traffic *traffic)
{
#if defined(TCP_INFO)
    // The kernel's TCP_ESTABLISHED, which its user headers leave out.
    constexpr int established = 1;
    if (!isSame(socket))
        return false;
    tcp_info info{};
    socklen_t length = sizeof info;
    if (::getsockopt(socket.fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 || info.tcpi_state != established)
        return false;
    traffic->sinceSentMs = info.tcpi_last_data_sent;
    traffic->sinceReceivedMs = info.tcpi_last_data_recv;
    traffic->bytesMoved = info.tcpi_bytes_acked + info.tcpi_bytes_received;
    return true;
#else
    Q_UNUSED(socket)
    Q_UNUSED(traffic)
    return false;
#endif
}

QString ConnectionCut::peer(const Socket &socket)
{
    if (!isSame(socket))
        return QString();
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(socket.fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return QString();
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto *v4 = reinterpret_cast<const sockaddr_in *>(&address);
        if (!inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text))
            return QString();
        return QString("%1:%2").arg(QString::fromLatin1(text)).arg(ntohs(v4->sin_port));
    }
    if (address.ss_family == AF_INET6) {
        const auto *v6 = reinterpret_cast<const sockaddr_in6 *>(&address);
        if (!inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text))
            return QString();
        return QString("[%1]:%2").arg(QString::fromLatin1(text)).arg(ntohs(v6->sin6_port));
    }
    return QString();
}
