#include "connectoptions.h"

#include "schema.h"

#include <QCoreApplication>
#include <QFileInfo>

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

bool ConnectOptions::tlsFor(const QString &driver, Tls tls, const QString &caFile, QString *options, QString *refusal)
{
    options->clear();
    const QString engine = Schema::engineForDriver(driver);
    if (tls == Tls::Off || (engine != "postgresql" && engine != "mysql"))
        return true;
    if (tls == Tls::Verified) {
        const QFileInfo ca(caFile);
        if (caFile.isEmpty() || !ca.isFile() || !ca.isReadable()) {
            *refusal = QCoreApplication::translate("ConnectOptions",
                                                   "Le fichier de l'autorité de certification "
                                                   "« %1 » ne peut pas être lu.")
                           .arg(caFile);
            return false;
        }
        // The drivers split their options at ';'.
        if (caFile.contains(u';')) {
            *refusal = QCoreApplication::translate("ConnectOptions",
                                                   "Le chemin du fichier de l'autorité de "
                                                   "certification ne peut pas contenir « ; ».");
            return false;
        }
    }
    if (engine == "postgresql") {
        if (tls == Tls::Required) {
            *options = QStringLiteral(";sslmode=require");
        } else {
            // libpq reads a quoted value whole, spaces included.
            QString path = QFileInfo(caFile).absoluteFilePath();
            path.replace(u'\\', QLatin1String("\\\\")).replace(u'\'', QLatin1String("\\'"));
            *options = QString(";sslmode=verify-full;sslrootcert='%1'").arg(path);
        }
        return true;
    }
    // The MariaDB driver asks for TLS only once one of its SSL options is
    // given (it ignores CLIENT_SSL): the default cipher list changes
    // nothing else. With a CA file the client library checks the server's
    // certificate chain against it, and MariaDbNameCheck its name; either
    // way MariaDbNameCheck has a server in clear refused before the login.
    if (tls == Tls::Required)
        *options = QStringLiteral(";SSL_CIPHER=DEFAULT");
    else
        *options = QString(";SSL_CA=%1").arg(QFileInfo(caFile).absoluteFilePath());
    return true;
}
