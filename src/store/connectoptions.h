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
    // may wait for the server. It must outlast the longest wait the server
    // itself imposes before it answers: a named lock waits up to 10 s and an
    // InnoDB row lock up to 50 s (innodb_lock_wait_timeout) before the
    // server reports the wait as an error, which is worth more to the user
    // than a lost connection.
    static constexpr int readWriteTimeoutSeconds = 60;

    // The QSqlDatabase::setConnectOptions() string for a Qt driver name;
    // empty for a driver without a network (QSQLITE) or one not known.
    static QString forDriver(const QString &driver);
};

#endif // CONNECTOPTIONS_H
