/*
 * Gives a worker thread a database connection of its own, cloned from the default one under a
 * unique name on the first open(). Opening goes through the login's session setup or through a
 * plain open and SqlSession's configuration; both end by keeping the driver pointer. That pointer,
 * behind a mutex, is all that cut() needs from another thread.
 */
#include "clonedconnection.h"

#include "store/connectioncut.h"
#include "store/connectionsetup.h"
#include "store/sqlsession.h"

#include <atomic>

ClonedConnection::ClonedConnection(const QString &kind)
{
    static std::atomic<int> serial{0};
    m_name = QString("%1-%2").arg(kind).arg(++serial);
}

bool ClonedConnection::open(QSqlError *error)
{
    if (QSqlDatabase::contains(m_name)) {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            return true;
    } else {
        // The thread-safe clone, by name.
        QSqlDatabase::cloneDatabase(QLatin1String(QSqlDatabase::defaultConnection), m_name);
    }
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (!db.isValid()) {
        *error = QSqlError(QString(), tr("Aucune connexion ouverte dont la liste puisse reprendre les réglages."),
                           QSqlError::ConnectionError);
        return false;
    }
    QString setupError;
    // As the login opened its own: through its servers, to the one that
    // accepts writes now, which the clone's own host may no longer be.
    if (ConnectionSetup::isSessionOf(db)) {
        if (ConnectionSetup::session().open(db, &setupError)) {
            remember(db);
            return true;
        }
        *error = QSqlError(QString(), setupError, QSqlError::ConnectionError);
        return false;
    }
    if (!db.open()) {
        *error = db.lastError();
        return false;
    }
    if (!SqlSession::configure(db, &setupError)) {
        *error = QSqlError(QString(), setupError, QSqlError::ConnectionError);
        // Left open without its configuration, it would be taken as ready by the isOpen() test of
        // the next call.
        db.close();
        return false;
    }
    remember(db);
    return true;
}

void ClonedConnection::remember(const QSqlDatabase &db)
{
    QMutexLocker lock(&m_driverMutex);
    m_driver = db.driver();
}

void ClonedConnection::cut()
{
    QMutexLocker lock(&m_driverMutex);
    if (m_driver)
        ConnectionCut::cut(m_driver);
}

void ClonedConnection::close()
{
    {
        // Cleared before the connection closes: a cut() from another thread either ends first or
        // finds null and does nothing.
        QMutexLocker lock(&m_driverMutex);
        m_driver = nullptr;
    }
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        // The handle has a scope of its own, since removeDatabase() expects no QSqlDatabase of
        // that name to be left in use.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}
