#include "reconnector.h"

#include "reconnectnotice.h"
#include "store/connectionsetup.h"
#include "store/connectionwatch.h"
#include "store/connectoptions.h"
#include "store/logging.h"
#include "store/serverhosts.h"
#include "store/sqlfailure.h"
#include "store/sqlsession.h"
#include "windowwork.h"

#include <QApplication>
#include <QDebug>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlDatabase>
#include <QThread>

Reconnector::Reconnector(QObject *parent) : QObject(parent)
{ }

Reconnector *Reconnector::instance()
{
    static Reconnector reconnector;
    return &reconnector;
}

bool Reconnector::isLost(const QSqlError &error, const QSqlDatabase &db)
{
    return SqlFailure::cause(error, db) == SqlFailure::ConnectionLost;
}

bool Reconnector::isLost(const QSqlError &error)
{
    const QString engine = SqlFailure::defaultEngine();
    if (engine == "sqlite")
        return false;
    if (SqlFailure::cause(error, engine) == SqlFailure::ConnectionLost)
        return true;
    // A statement on a connection the driver already found dead (QPSQL once
    // libpq saw the server go) fails with no error at all.
    if (error.type() != QSqlError::NoError || !QCoreApplication::instance()
        || QThread::currentThread() != QCoreApplication::instance()->thread())
        return false;
    const QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    return db.isValid() && !db.isOpen();
}

void Reconnector::markLost()
{
    if (m_down)
        return;
    m_down = true;
    m_lostAt = QDateTime::currentDateTime();
    emit lost(m_lostAt);
}

bool Reconnector::reopen(QString *error, QWidget *window)
{
    markLost();
    QString setupError;
    bool ok = false;
    bool valid = true;
    // Off the window's thread: a server that does not answer takes the
    // connect timeout, for each server tried.
    const int servers = std::max<int>(1, ServerHosts(ConnectionSetup::session().hosts).hosts().size());
    const int boundMs =
        servers * (ConnectOptions::connectTimeoutSeconds + ConnectOptions::readWriteTimeoutSeconds) * 1000;
    const QString name = QLatin1String(QSqlDatabase::defaultConnection);
    const QString left = ConnectionWatch::serverOf(name);
    m_givenUp = WindowWork::run(
                    window, tr("Reconnexion au serveur"),
                    [&] {
                        // database(name, false): a plain database() would reopen it itself
                        // and hide the first failure.
                        QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
                        valid = db.isValid();
                        if (!valid)
                            return;
                        // The server the session lost goes last: on a cluster another one
                        // takes it at once, rather than the one that just failed, which
                        // may look whole for a moment when it comes back (a thawed node).
                        ServerHosts::noteSilent(db);
                        db.close();
                        if (ConnectionSetup::isSessionOf(db))
                            ok = ConnectionSetup::session().open(db, &setupError);
                        else
                            ok = db.open() && SqlSession::configure(db, &setupError);
                        if (!ok) {
                            if (setupError.isEmpty())
                                setupError = db.lastError().text();
                            db.close();
                        }
                    },
                    boundMs)
        == WindowWork::Outcome::GivenUp;
    if (!valid) {
        if (error)
            *error = QStringLiteral("no connection was ever opened");
        return false;
    }
    if (!ok) {
        qCDebug(connectionLog) << "cannot reconnect:" << setupError;
        if (error)
            *error = setupError;
        return false;
    }
    // Back on another server (a failover): the program's other connections
    // to the one left (a list's) are cut, so that none waits on it, frozen,
    // or writes to a leader that is no more; they open again where the
    // session is.
    const QString now = ConnectionWatch::serverOf(name);
    if (!left.isEmpty() && !now.isEmpty() && now != left) {
        const int cut = ConnectionWatch::cutServer(left);
        qCDebug(connectionLog) << "session moved from" << left << "to" << now << "," << cut << "other connections cut";
    }
    m_down = false;
    emit restored(QDateTime::currentDateTime());
    return true;
}

bool Reconnector::restore(QWidget *parent)
{
    QString error;
    for (;;) {
        // A failover takes a few seconds: tried again by itself, with a
        // growing pause, before the user is asked anything.
        ReconnectNotice notice(parent);
        int pause = firstPauseMs;
        while (!reopen(&error, parent)) {
            // Given up while a try ran: no further one.
            if (m_givenUp || notice.cancelled())
                return false;
            if (notice.waitedMs() >= failoverWaitSeconds * 1000)
                break;
            if (!notice.wait(pause, QSqlError()))
                return false;
            pause = std::min(pause * 2, longestPauseMs);
        }
        if (!isDown())
            return true;
        QMessageBox box(QMessageBox::Warning, tr("connexion"), tr("La connexion au serveur est perdue"),
                        QMessageBox::NoButton, parent);
        box.setInformativeText(tr("Ce qui a été saisi est gardé. Réessayez quand le "
                                  "serveur répond de nouveau."));
        box.setDetailedText(error);
        QPushButton *retry = box.addButton(tr("réessayer"), QMessageBox::AcceptRole);
        box.addButton(tr("annuler"), QMessageBox::RejectRole);
        box.setDefaultButton(retry);
        box.exec();
        if (box.clickedButton() != retry)
            return false;
    }
}
