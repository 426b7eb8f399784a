#ifndef CONNECTIONSETUP_H
#define CONNECTIONSETUP_H

#include "connectoptions.h"

#include <QSqlDatabase>
#include <QString>

// What every connection of the program is opened with, whoever opens it:
// the login and its reconnections, the lists' own connections, cardine-db,
// the tests and the benchmarks. The driver; the servers of the database
// (ServerHosts: one, or several of a replicated database, of which the one
// that accepts writes is taken); the database and the account; the
// timeouts of ConnectOptions; the session settings of SqlSession.
class ConnectionSetup
{
public:
    QString driver;
    QString hosts;    // as the settings hold them: "db1", "db1:5432, db2:5432", "[::1]:5432"
    int port = -1;    // for a host written without one; the engine's default when < 0
    QString database; // for SQLite, the file's path
    QString user;
    QString password;
    int readWriteSeconds = ConnectOptions::readWriteTimeoutSeconds;
    bool readOnly = false; // SQLite: nothing can be written through it
    // How the connection to a server is encrypted: Off as the driver does
    // by default, Required (refused unless encrypted), Verified (also the
    // server's certificate checked against caFile, and its name against
    // the host). The CA file is a path; no key goes in the settings.
    using Tls = ConnectOptions::Tls;
    Tls tls = Tls::Off;
    QString caFile;
    static Tls tlsFromName(const QString &name, const QString &caFile);
    static QString tlsName(Tls tls);

    // Adds a connection of that name (the default one when empty),
    // replacing one of the same name, and opens it. False with the reason.
    bool open(const QString &connectionName, QString *error) const;
    // Opens db, a connection of this driver, closed.
    bool open(QSqlDatabase db, QString *error) const;

    // The setup the session's own connection was opened with, so that the
    // lists' connections and a reconnection open the same way; the
    // password stays in memory only. From any thread.
    static void setSession(const ConnectionSetup &setup);
    static ConnectionSetup session();
    // Whether the session's setup is that of db (its driver and database).
    static bool isSessionOf(const QSqlDatabase &db);

    bool isSqlite() const;
    // What db's connection is, as the status bar says it: encrypted or not,
    // and whether the server's certificate was checked.
    static QString encryption(const QSqlDatabase &db, Tls tls);
};

#endif // CONNECTIONSETUP_H
