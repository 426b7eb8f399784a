/*
 * Opens Qt SQL connections from one set of fields, and keeps one such set behind a mutex for the
 * whole process. Opening by name registers the connection with Qt, then passes it to the overload
 * taking a QSqlDatabase, which opens an SQLite file itself and leaves other engines to
 * ServerHosts.
 */
#include "connectionsetup.h"

#include "schema.h"
#include "serverhosts.h"
#include "sqlsession.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSqlError>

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
        // An empty why means configure() was not reached or gave no reason, so the driver's error
        // stands in.
        if (error)
            *error = why.isEmpty() ? db.lastError().text() : why;
        db.close();
        return false;
    }
    return ServerHosts(hostsWithPort(hosts, port)).open(db, readWriteSeconds, error);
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
