#ifndef SQLFAILURE_H
#define SQLFAILURE_H

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

// What a refused statement means for the user, read from the engine's own
// error code: the same causes come back as different codes from each
// engine, and the same code means different things on two of them (SQLite's
// extended result codes overlap MySQL's error numbers). The driver's error
// type says little: QSQLITE reports nearly every failure as a connection
// error.
class SqlFailure
{
public:
    enum Cause {
        Other,
        Busy,       // another client holds a lock: trying again helps
        RolledBack, // rolled back against another client's transaction (a
                    // serialisation failure, a deadlock, a cluster's
                    // certification conflict): the whole transaction may run again
        TooLarge,   // a value the column cannot hold
        Referenced, // a reference that does not resolve: the row it names is
                    // gone, or other rows still name the row deleted
        Duplicate,  // a unique key or another rule of the table refused the row
        ReadOnly,   // the database takes no writes (a protected file or folder,
                    // a read-only server or standby)
        DiskFull,
        Corrupt,        // the file, or the server's data, is damaged
        IoError,        // the file could not be read or written
        Denied,         // the account may not do this
        ConnectionLost, // the server is gone or the connection was cut
        Guarded,        // the database's own guard refused it (ServerRefusal): a
                        // locked record, a review outside the lock group...
    };

    // engine: "sqlite", "postgresql" or "mysql" (Schema::engineForDriver).
    static Cause cause(const QSqlError &error, const QString &engine);
    static Cause cause(const QSqlError &error, const QSqlDatabase &db);
    // For the default connection, on the window's thread.
    static Cause cause(const QSqlError &error);

    // One sentence for the error box; empty for Other. A local file is no
    // server: some causes read differently there.
    static QString sentence(Cause cause, const QString &engine = QString());
    // The sentence for a failure on the default connection; a refusal of
    // the database's guard in its own words (ServerRefusal::sentence()), a
    // statement past MariaDB's max_allowed_packet with the limit.
    static QString sentence(const QSqlError &error);

    // The engine of the default connection, from the window's thread.
    static QString defaultEngine();
    // The error a failed statement left; for one that a connection the
    // driver found dead (QPSQL, once libpq saw the server go) refused with
    // no error at all, a lost connection.
    static QSqlError orLost(const QSqlError &error, const QSqlDatabase &db);

    // Servers that answer but none of which takes writes yet: standbys while
    // a cluster elects its leader, a server starting up, Galera nodes not in
    // step. Worth a wait, unlike a server gone.
    static bool isAwaitingWriter(const QSqlError &error);

private:
    static QString packetSentence(const QSqlError &error);
};

#endif // SQLFAILURE_H
