#ifndef RECONNECTOR_H
#define RECONNECTOR_H

#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>

class QWidget;

// Brings the default connection back when the server dropped it (a
// restart, a killed session, MariaDB's wait_timeout after a night idle):
// drivers report the loss on the next statement and never reopen by
// themselves. It opens as the login did (ConnectionSetup::session()), on
// whichever of the servers accepts writes by then; the credentials stay in
// memory, nothing is written anywhere.
class Reconnector : public QObject
{
    Q_OBJECT
public:
    static Reconnector *instance();

    // Whether the error means the connection is gone, rather than a refusal
    // by a server that is still there; never for a local file. The first
    // for the default connection, on the window's thread.
    static bool isLost(const QSqlError &error);
    static bool isLost(const QSqlError &error, const QSqlDatabase &db);

    // Closes and reopens the default connection, configured again, off the
    // window's thread; no question asked. False, with the driver's text,
    // while the server stays out of reach.
    bool reopen(QString *error = nullptr, QWidget *window = nullptr);

    // reopen() again and again while it fails, with a growing pause, for up
    // to failoverWaitSeconds, showing "reconnecting… (n s)" with a way to
    // give up; then, once, a box "La connexion au serveur est perdue" with
    // "réessayer" and "annuler". True once the connection is back; false
    // when the user gave up.
    bool restore(QWidget *parent);

    // Long enough for a cluster to promote another server.
    static constexpr int failoverWaitSeconds = 30;
    static constexpr int firstPauseMs = 250;
    // A promotion is seen within a second.
    static constexpr int longestPauseMs = 1000;

    bool isDown() const { return m_down; }
    QDateTime lostAt() const { return m_lostAt; }

signals:
    void lost(const QDateTime &when);
    void restored(const QDateTime &when);

private:
    explicit Reconnector(QObject *parent = nullptr);
    void markLost();

    bool m_down = false;
    // The last reopen() was given up from its notice.
    bool m_givenUp = false;
    QDateTime m_lostAt;
};

#endif // RECONNECTOR_H
