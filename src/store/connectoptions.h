#ifndef CONNECTOPTIONS_H
#define CONNECTOPTIONS_H

#include <QString>

// The connect options every connection of the program opens with, whoever
// opens it (the login, cardine-db). Without them a server that accepts the
// connection and never answers keeps the caller waiting for good.
class ConnectOptions
{
public:
    // How long connecting may take before the driver gives up.
    static constexpr int connectTimeoutSeconds = 10;
    // MySQL/MariaDB only: how long one read or write of an open connection
    // may wait for the server, so that a frozen server ends with the
    // driver's message. The waits the server itself imposes are set shorter
    // (SqlSession: lock waits of 8 s), so that they end with the server's
    // own error, which says more than a lost connection.
    static constexpr int readWriteTimeoutSeconds = 10;
    // For cardine-db, whose statements (an upgrade of a large table) may
    // rightly run long.
    static constexpr int maintenanceReadWriteTimeoutSeconds = 3600;
    // PostgreSQL: a silent connection is probed after this long, every
    // interval, and given up after count unanswered probes.
    static constexpr int keepaliveIdleSeconds = 5;
    static constexpr int keepaliveIntervalSeconds = 2;
    static constexpr int keepaliveCount = 3;

    // The QSqlDatabase::setConnectOptions() string for a Qt driver name;
    // empty for a driver without a network (QSQLITE) or one not known.
    static QString forDriver(const QString &driver, int readWriteSeconds = readWriteTimeoutSeconds);
    // The options that encrypt a connection as tls asks (ConnectionSetup),
    // appended to forDriver's; false, with the reason, when it cannot be
    // done as asked (no CA file to check against).
    enum class Tls {
        Off,
        Required,
        Verified
    };
    static bool tlsFor(const QString &driver, Tls tls, const QString &caFile, QString *options, QString *refusal);
};

#endif // CONNECTOPTIONS_H
