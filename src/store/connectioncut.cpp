#include "connectioncut.h"

#include <QSqlDriver>
#include <QVariant>

#include <dlfcn.h>
#include <sys/socket.h>

namespace {

// A client library's function by name, from the copy the driver loaded.
template <typename Function>
Function loaded(const char *library, const char *name)
{
    void *handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    return handle ? reinterpret_cast<Function>(dlsym(handle, name)) : nullptr;
}

// The connection's socket, -1 when it has none.
int socketOf(const QSqlDriver *driver)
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
    const int socket = socketOf(driver);
    return socket >= 0 && ::shutdown(socket, SHUT_RDWR) == 0;
}
