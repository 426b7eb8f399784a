#include "serverhosts.h"

#include "connectoptions.h"
#include "schema.h"
#include "sqlsession.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {

bool isPostgresql(const QSqlDatabase &db)
{
    return Schema::engineForDriver(db.driverName()) == QLatin1String("postgresql");
}

// A server variable or status value by name, empty when the server has none.
QString serverValue(QSqlQuery &query, const QString &statement)
{
    if (!query.exec(statement) || !query.next())
        return QString();
    return query.value(1).toString();
}

// A replica (read_only) takes the connection but refuses the first save. A
// Galera node cut off from the primary component, or still catching up,
// answers read_only = 0 and takes session settings, then refuses
// transactions (1047): only a node Synced in the primary component counts.
bool acceptsWrites(const QSqlDatabase &db, QString *why)
{
    if (Schema::engineForDriver(db.driverName()) != QLatin1String("mysql"))
        return true;
    QSqlQuery query(db);
    if (!query.exec("SELECT @@global.read_only") || !query.next()) {
        *why = query.lastError().text();
        return false;
    }
    if (query.value(0).toInt() != 0) {
        *why = QCoreApplication::translate("ServerHosts", "le serveur n'accepte que des lectures (read_only)");
        return false;
    }
    if (serverValue(query, "SHOW GLOBAL VARIABLES LIKE 'wsrep\\_on'").toUpper() != "ON")
        return true;
    const QString ready = serverValue(query, "SHOW GLOBAL STATUS LIKE 'wsrep\\_ready'");
    const QString component = serverValue(query, "SHOW GLOBAL STATUS LIKE 'wsrep\\_cluster\\_status'");
    const QString state = serverValue(query, "SHOW GLOBAL STATUS LIKE 'wsrep\\_local\\_state'");
    // The session's reads wait for what the cluster committed before them
    // (a save on another node, before a failover): a form is never loaded
    // from a node that has not applied it yet.
    if (ready.toUpper() == "ON" && component == "Primary" && state == "4") {
        if (query.exec("SET SESSION wsrep_sync_wait = 1")) {
            SqlSession::setCluster(db, true);
            return true;
        }
        *why = query.lastError().text();
        return false;
    }
    *why = QCoreApplication::translate("ServerHosts",
                                       "le nœud n'est pas synchronisé avec le reste de la grappe "
                                       "(wsrep_ready %1, wsrep_cluster_status %2, wsrep_local_state %3)")
               .arg(ready, component, state);
    return false;
}

// When each server last failed to take a session, process-wide: a server
// that just failed (stopped, frozen, cut off) is tried last next time, so
// that a failover does not wait on it again first.
QMutex failuresMutex;
QHash<QString, qint64> lastFailures;
QHash<QString, ServerHosts::Host> connectedHosts; // by connection name

QString hostKey(const ServerHosts::Host &host)
{
    return host.name + ':' + QString::number(host.port);
}

} // namespace

QList<ServerHosts::Host> ServerHosts::inTryOrder() const
{
    QList<Host> ordered = m_hosts;
    QMutexLocker lock(&failuresMutex);
    std::stable_sort(ordered.begin(), ordered.end(), [](const Host &a, const Host &b) {
        return lastFailures.value(hostKey(a), 0) < lastFailures.value(hostKey(b), 0);
    });
    return ordered;
}

void ServerHosts::noteFailure(const Host &host)
{
    QMutexLocker lock(&failuresMutex);
    lastFailures.insert(hostKey(host), QDateTime::currentMSecsSinceEpoch());
}

void ServerHosts::noteSuccess(const Host &host)
{
    QMutexLocker lock(&failuresMutex);
    lastFailures.remove(hostKey(host));
}

void ServerHosts::noteSkipped(const QSqlDatabase &db, const QList<Host> &order)
{
    // libpq took the first host of the list that accepts writes: those
    // before it are down or standbys, and go last next time.
    QSqlQuery query(db);
    if (!query.exec("SELECT inet_server_port()") || !query.next())
        return;
    const int port = query.value(0).toInt();
    for (const Host &host : order) {
        if (host.port == port || (host.port <= 0 && port == 5432)) {
            noteConnected(db, host);
            return;
        }
        noteFailure(host);
    }
}

void ServerHosts::noteConnected(const QSqlDatabase &db, const Host &host)
{
    noteSuccess(host);
    QMutexLocker lock(&failuresMutex);
    connectedHosts.insert(db.connectionName(), host);
}

void ServerHosts::noteSilent(const QSqlDatabase &db)
{
    Host host;
    {
        QMutexLocker lock(&failuresMutex);
        const auto found = connectedHosts.constFind(db.connectionName());
        if (found == connectedHosts.constEnd())
            return;
        host = found.value();
    }
    noteFailure(host);
}

ServerHosts::ServerHosts(const QString &text)
{
    // "host:port", "[address]:port" for IPv6; a bare IPv6 address is a host.
    static const QRegularExpression hostAndPort("^(?:\\[([^\\]]+)\\]|([^:]+)):(\\d{1,5})$");
    for (const QString &part : text.split(',', Qt::SkipEmptyParts)) {
        const QString entry = part.trimmed();
        if (entry.isEmpty())
            continue;
        const QRegularExpressionMatch match = hostAndPort.match(entry);
        if (match.hasMatch())
            m_hosts.append({match.captured(1) + match.captured(2), match.captured(3).toInt()});
        else
            m_hosts.append({entry, -1});
    }
}

void ServerHosts::apply(QSqlDatabase &db, int index, int readWriteSeconds) const
{
    applyIn(inTryOrder(), db, index, readWriteSeconds);
}

void ServerHosts::applyIn(const QList<Host> &hosts, QSqlDatabase &db, int index, int readWriteSeconds) const
{
    QString options = ConnectOptions::forDriver(db.driverName(), readWriteSeconds);
    if (isPostgresql(db) && hosts.size() > 1) {
        QStringList names;
        QStringList ports;
        bool anyPort = false;
        for (const Host &host : hosts) {
            names << host.name;
            // An empty entry is the default port.
            ports << (host.port > 0 ? QString::number(host.port) : QString());
            anyPort = anyPort || host.port > 0;
        }
        db.setHostName(names.join(','));
        db.setPort(-1);
        if (anyPort)
            options += ";port=" + ports.join(',');
        options += ";target_session_attrs=read-write";
    } else if (!hosts.isEmpty()) {
        const Host &host = hosts.at(qBound(0, index, int(hosts.size()) - 1));
        db.setHostName(host.name);
        db.setPort(host.port);
    } else {
        db.setHostName(QString());
        db.setPort(-1);
    }
    db.setConnectOptions(options);
}

bool ServerHosts::open(QSqlDatabase db, int readWriteSeconds, QString *error, const QString &tlsOptions) const
{
    // libpq tries PostgreSQL's hosts itself, in one open; a file has none.
    const bool inTurn = Schema::engineForDriver(db.driverName()) == QLatin1String("mysql");
    const int tries = inTurn ? qMax(1, int(m_hosts.size())) : 1;
    const QList<Host> order = inTryOrder();
    QStringList reasons;
    for (int i = 0; i < tries; ++i) {
        applyIn(order, db, i, readWriteSeconds);
        db.setConnectOptions(db.connectOptions() + tlsOptions);
        const Host tried = inTurn && !order.isEmpty() ? order.at(qBound(0, i, int(order.size()) - 1)) : Host();
        QString why;
        // A maintenance connection's statements may rightly run long.
        const int statementLimit =
            readWriteSeconds >= ConnectOptions::maintenanceReadWriteTimeoutSeconds ? 0 : SqlSession::statementSeconds;
        if (db.open() && SqlSession::configure(db, &why, statementLimit) && acceptsWrites(db, &why)) {
            if (inTurn)
                noteConnected(db, tried);
            else if (order.size() > 1)
                noteSkipped(db, order);
            return true;
        }
        if (inTurn)
            noteFailure(tried);
        if (why.isEmpty())
            why = db.lastError().text();
        db.close();
        reasons << (tries > 1 ? QString("%1: %2").arg(db.hostName(), why.trimmed()) : why);
    }
    if (error)
        *error = reasons.join('\n');
    return false;
}
