#include "connectoptions.h"

#include "schema.h"

QString ConnectOptions::forDriver(const QString &driver, int readWriteSeconds)
{
    const QString engine = Schema::engineForDriver(driver);
    if (engine == QLatin1String("postgresql"))
        return QString("connect_timeout=%1").arg(connectTimeoutSeconds);
    if (engine == QLatin1String("mysql"))
        return QString("MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%2;"
                       "MYSQL_OPT_WRITE_TIMEOUT=%2")
            .arg(connectTimeoutSeconds)
            .arg(readWriteSeconds);
    return QString();
}
