#ifndef CLONEDCONNECTION_H
#define CLONEDCONNECTION_H

#include <QCoreApplication>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

// A worker thread's own connection: the login's driver, server, database,
// options and credentials, copied from the default connection (which keeps
// them in memory only), opened and configured in the worker's thread, since
// a connection belongs to the thread that opened it.
class QSqlDriver;

class ClonedConnection
{
    Q_DECLARE_TR_FUNCTIONS(ClonedConnection)
public:
    // Named "<kind>-<n>", n new in the process.
    explicit ClonedConnection(const QString &kind);

    // Opens it unless it is open; in the worker's thread.
    bool open(QSqlError *error);
    // In the worker's thread; the next open starts afresh.
    void close();
    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }
    // From any thread: shuts the connection's socket (ConnectionCut), so
    // that a statement waiting on a silent server ends at once.
    void cut();

private:
    void remember(const QSqlDatabase &db);

    QString m_name;
    QMutex m_driverMutex;
    const QSqlDriver *m_driver = nullptr; // while open
};

#endif // CLONEDCONNECTION_H
