#include "connectoptions.h"

#include "schema.h"

QString ConnectOptions::forDriver(const QString &driver, int readWriteSeconds)
{
    const QString engine = Schema::engineForDriver(driver);
    // libpq has no read timeout: keepalives find a host or a network gone,
    // and unacknowledged data gives up after the read and write bound. A
    // server whose process stopped is still answered for by its kernel:
    // its statements are bounded by the session (SqlSession), and the
    // window never waits for them itself.
    if (engine == QLatin1String("postgresql"))
        return QString("connect_timeout=%1;keepalives=1;keepalives_idle=%2;keepalives_interval=%3;"
                       "keepalives_count=%4;tcp_user_timeout=%5")
            .arg(connectTimeoutSeconds)
            .arg(keepaliveIdleSeconds)
            .arg(keepaliveIntervalSeconds)
            .arg(keepaliveCount)
            .arg(readWriteSeconds * 1000);
    if (engine == QLatin1String("mysql"))
        return QString("MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%2;"
                       "MYSQL_OPT_WRITE_TIMEOUT=%2")
            .arg(connectTimeoutSeconds)
            .arg(readWriteSeconds);
    return QString();
}
