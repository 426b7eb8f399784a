#ifndef SERVERACCOUNT_H
#define SERVERACCOUNT_H

#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// An account of a team member on the test run's server, with the rights
// given per table of the test database, dropped with the object. The test
// run's account makes it (it holds the grant option).
class ServerAccount
{
public:
    ServerAccount(QSqlDatabase owner, const QString &databaseName, const QString &suffix,
                  const QMap<QString, QString> &grants);
    ~ServerAccount();
    ServerAccount(const ServerAccount &) = delete;
    ServerAccount &operator=(const ServerAccount &) = delete;

    bool isMade() const { return m_made; }
    QString error() const { return m_error; }
    QString name() const { return m_name; }
    QString password() const { return m_password; }
    // A connection of the account's own, opened on first use.
    QSqlDatabase db();

private:
    QSqlDatabase m_owner;
    QString m_name;
    QString m_account;
    QString m_connection;
    QStringList m_tables;
    const QString m_password = QStringLiteral("member-Pw-2718");
    QString m_error;
    bool m_made = false;
};

#endif // SERVERACCOUNT_H
