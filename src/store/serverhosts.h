#ifndef SERVERHOSTS_H
#define SERVERHOSTS_H

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The servers of one database as the settings page holds them: a host
// ("db1"), a host and port ("db1:5432", "[::1]:5432" for IPv6), or several
// of them separated by commas ("db1:5432, db2:5432") for a replicated
// database, of which the connection goes to the one that accepts writes:
// PostgreSQL through libpq's own choice among the hosts of one connection
// (target_session_attrs=read-write), MySQL/MariaDB (a Galera cluster) by
// trying the nodes in turn.
class ServerHosts
{
public:
    struct Host {
        QString name;
        int port = -1; // the engine's default
        bool operator==(const Host &other) const { return name == other.name && port == other.port; }
    };

    explicit ServerHosts(const QString &text = QString());

    QList<Host> hosts() const { return m_hosts; }
    bool isEmpty() const { return m_hosts.isEmpty(); }

    // Opens db, whose driver, database name, credentials are set, on the
    // first listed server that accepts writes, and configures it
    // (SqlSession). Its connect options are those of ConnectOptions for the
    // given read and write timeout, then tlsOptions (ConnectOptions::tlsFor).
    // False with the reason of every server tried.
    bool open(QSqlDatabase db, int readWriteSeconds, QString *error, const QString &tlsOptions = QString()) const;

    // The QSqlDatabase host, port and connect options for the servers: all
    // of them for PostgreSQL, the one of that index otherwise.
    void apply(QSqlDatabase &db, int index, int readWriteSeconds) const;

    // The hosts, those that failed most recently last.
    QList<Host> inTryOrder() const;
    static void noteFailure(const Host &host);
    static void noteSuccess(const Host &host);
    // After a PostgreSQL open through several hosts: those libpq passed by.
    static void noteSkipped(const QSqlDatabase &db, const QList<Host> &order);
    static void noteConnected(const QSqlDatabase &db, const Host &host);
    // The server db is connected to stopped answering: tried last next time.
    static void noteSilent(const QSqlDatabase &db);

private:
    void applyIn(const QList<Host> &hosts, QSqlDatabase &db, int index, int readWriteSeconds) const;

    QList<Host> m_hosts;
};

#endif // SERVERHOSTS_H
