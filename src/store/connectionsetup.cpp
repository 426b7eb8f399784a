#include "connectionsetup.h"

#include "mariadbnamecheck.h"
#include "schema.h"
#include "serverhosts.h"
#include "sqlsession.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

QMutex sessionMutex;
ConnectionSetup sessionSetup;
bool sessionSet = false;

// The hosts as ServerHosts reads them, the separate port written in where
// a host has none.
QString hostsWithPort(const QString &hosts, int port)
{
    // The port goes to a single host that has none: db1 with 5432 gives db1:5432. Two or more
    // hosts come back as written.
    const ServerHosts parsed(hosts);
    if (port <= 0 || parsed.hosts().size() != 1 || parsed.hosts().constFirst().port > 0)
        return hosts;
    const QString name = parsed.hosts().constFirst().name;
    // Brackets keep an IPv6 name's colons apart from the port's: ::1 with 5432 gives [::1]:5432.
    return QString(name.contains(':') ? "[%1]:%2" : "%1:%2").arg(name).arg(port);
}

// What a refused encrypted connection means, before the driver's words.
QString tlsRefusal(const QString &why)
{
    const QString text = why.toLower();
    QString sentence;
    // MariaDB's client checks the chain during the handshake and the name
    // after it, in words of its own.
    if (text.contains("does not match host name") || text.contains("hostname mismatch")
        || text.contains("host name mismatch") || text.contains("validation of ssl server certificate failed"))
        sentence = QCoreApplication::translate("ConnectionSetup",
                                               "Le nom du serveur ne correspond pas à son "
                                               "certificat : la connexion est refusée.");
    else if (text.contains("certificate verify failed") || text.contains("self-signed certificate")
             || text.contains("unable to get local issuer"))
        sentence = QCoreApplication::translate("ConnectionSetup",
                                               "Le certificat du serveur n'est pas signé par "
                                               "l'autorité choisie : la connexion est refusée.");
    else if (text.contains("does not support ssl") || text.contains("ssl is not enabled")
             || text.contains("server does not support"))
        sentence = QCoreApplication::translate("ConnectionSetup",
                                               "Le serveur ne chiffre pas la connexion : "
                                               "elle est refusée.");
    return sentence.isEmpty() ? QString() : sentence + "\n";
}

} // namespace

bool ConnectionSetup::isSqlite() const
{
    return Schema::engineForDriver(driver) == "sqlite";
}

bool ConnectionSetup::open(const QString &connectionName, QString *error) const
{
    const QString name = connectionName.isEmpty() ? QLatin1String(QSqlDatabase::defaultConnection) : connectionName;
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        *error = QString("unknown driver \"%1\"; the drivers available here are: %2")
                     .arg(driver, QSqlDatabase::drivers().join(", "));
        return false;
    }
    // Dropping the previous one first keeps Qt from warning about a
    // duplicate connection name.
    if (QSqlDatabase::contains(name))
        QSqlDatabase::removeDatabase(name);
    return open(QSqlDatabase::addDatabase(driver, name), error);
}

bool ConnectionSetup::open(QSqlDatabase db, QString *error) const
{
    db.setDatabaseName(database);
    db.setUserName(user);
    db.setPassword(password);
    QString why;
    if (isSqlite()) {
        db.setHostName(QString());
        db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY") : QString());
        if (db.open() && SqlSession::configure(db, &why))
            return true;
        if (error)
            *error = why.isEmpty() ? db.lastError().text() : why;
        db.close();
        return false;
    }
    QString tlsOptions;
    if (!ConnectOptions::tlsFor(driver, tls, caFile, &tlsOptions, &why)) {
        if (error)
            *error = why;
        return false;
    }
    if (!ServerHosts(hostsWithPort(hosts, port)).open(db, readWriteSeconds, &why, tlsOptions)) {
        if (error)
            *error = tls == Tls::Off ? why : tlsRefusal(why) + why;
        return false;
    }
    // A server in clear is refused before the login (MariaDbNameCheck),
    // unless it names no login method (older than MariaDB 5.5) or the
    // client library is not MariaDB's: then it is refused here, after.
    if (tls != Tls::Off && Schema::engineForDriver(driver) == "mysql") {
        QSqlQuery query(db);
        if (!query.exec("SHOW SESSION STATUS LIKE 'Ssl_cipher'") || !query.next()
            || query.value(1).toString().isEmpty()) {
            if (error)
                *error = QCoreApplication::translate("ConnectionSetup",
                                                     "Le serveur ne chiffre pas la connexion : "
                                                     "elle est refusée.");
            query.finish();
            db.close();
            return false;
        }
    }
    return true;
}

ConnectionSetup::Tls ConnectionSetup::tlsFromName(const QString &name, const QString &caFile)
{
    if (name == "required")
        return Tls::Required;
    if (name == "verified")
        return Tls::Verified;
    if (name == "off")
        return Tls::Off;
    // Not chosen yet: a CA file given is meant to be checked against.
    return caFile.isEmpty() ? Tls::Off : Tls::Verified;
}

QString ConnectionSetup::tlsName(Tls tls)
{
    return tls == Tls::Verified ? QStringLiteral("verified")
        : tls == Tls::Required  ? QStringLiteral("required")
                                : QStringLiteral("off");
}

QString ConnectionSetup::encryption(const QSqlDatabase &db, Tls tls)
{
    const QString engine = Schema::engineForDriver(db.driverName());
    if (engine == "sqlite")
        return QString();
    QSqlQuery query(db);
    bool encrypted = false;
    if (engine == "postgresql")
        encrypted = query.exec("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()") && query.next()
            && query.value(0).toBool();
    else
        encrypted =
            query.exec("SHOW SESSION STATUS LIKE 'Ssl_cipher'") && query.next() && !query.value(1).toString().isEmpty();
    query.finish();
    if (!encrypted)
        return QCoreApplication::translate("ConnectionSetup", "Connexion au serveur non chiffrée");
    if (tls == Tls::Verified && engine == "mysql" && !MariaDbNameCheck::isActive())
        return QCoreApplication::translate("ConnectionSetup",
                                           "Connexion chiffrée, certificat du serveur signé par "
                                           "l'autorité choisie (son nom n'est pas vérifié)");
    return tls == Tls::Verified
        ? QCoreApplication::translate("ConnectionSetup", "Connexion chiffrée, certificat du serveur vérifié")
        : QCoreApplication::translate("ConnectionSetup", "Connexion chiffrée, certificat du serveur non vérifié");
}

void ConnectionSetup::setSession(const ConnectionSetup &setup)
{
    QMutexLocker lock(&sessionMutex);
    sessionSetup = setup;
    sessionSet = true;
}

ConnectionSetup ConnectionSetup::session()
{
    QMutexLocker lock(&sessionMutex);
    return sessionSetup;
}

bool ConnectionSetup::isSessionOf(const QSqlDatabase &db)
{
    QMutexLocker lock(&sessionMutex);
    // Without the flag, a setup not yet set would match a db whose driver and database names are
    // empty too.
    return sessionSet && sessionSetup.driver == db.driverName() && sessionSetup.database == db.databaseName();
}
