#include "serverhosts.h"

#include "connectoptions.h"
#include "schema.h"
#include "sqlsession.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {

bool isPostgresql(const QSqlDatabase &db)
{
    return Schema::engineForDriver(db.driverName()) == QLatin1String("postgresql");
}

// A replica (read_only) takes the connection but refuses the first save;
// a Galera node outside the cluster's primary component refuses even this
// read (1047), which is as good an answer.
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
    return true;
}

} // namespace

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
    QString options = ConnectOptions::forDriver(db.driverName(), readWriteSeconds);
    if (isPostgresql(db) && m_hosts.size() > 1) {
        QStringList names;
        QStringList ports;
        bool anyPort = false;
        for (const Host &host : m_hosts) {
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
    } else if (!m_hosts.isEmpty()) {
        const Host &host = m_hosts.at(qBound(0, index, int(m_hosts.size()) - 1));
        db.setHostName(host.name);
        db.setPort(host.port);
    } else {
        db.setHostName(QString());
        db.setPort(-1);
    }
    db.setConnectOptions(options);
}

bool ServerHosts::open(QSqlDatabase db, int readWriteSeconds, QString *error) const
{
    // libpq tries PostgreSQL's hosts itself, in one open; a file has none.
    const bool inTurn = Schema::engineForDriver(db.driverName()) == QLatin1String("mysql");
    const int tries = inTurn ? qMax(1, int(m_hosts.size())) : 1;
    QStringList reasons;
    for (int i = 0; i < tries; ++i) {
        apply(db, i, readWriteSeconds);
        QString why;
        if (db.open() && SqlSession::configure(db, &why) && acceptsWrites(db, &why))
            return true;
        if (why.isEmpty())
            why = db.lastError().text();
        db.close();
        reasons << (tries > 1 ? QString("%1: %2").arg(db.hostName(), why.trimmed()) : why);
    }
    if (error)
        *error = reasons.join('\n');
    return false;
}
