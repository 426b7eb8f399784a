#include "serveraccount.h"

#include "testdatabase.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

namespace {

bool postgresql()
{
    return TestDatabase::driver() == "QPSQL";
}

} // namespace

ServerAccount::ServerAccount(QSqlDatabase owner, const QString &databaseName, const QString &suffix,
                             const QMap<QString, QString> &grants)
    : m_owner(owner), m_name(QString("cardine_%1%2").arg(suffix).arg(QCoreApplication::applicationPid())),
      m_connection("account-" + m_name), m_tables(grants.keys())
{
    m_account = postgresql() ? m_name : QString("'%1'@'127.0.0.1'").arg(m_name);
    QStringList statements = {
        QString(postgresql() ? "CREATE ROLE %1 LOGIN PASSWORD '%2'" : "CREATE USER %1 IDENTIFIED BY '%2'")
            .arg(m_account, m_password)};
    for (auto it = grants.cbegin(); it != grants.cend(); ++it) {
        const QString table = postgresql() ? it.key() : QString("`%1`.%2").arg(databaseName, it.key());
        statements << QString("GRANT %1 ON %2 TO %3").arg(it.value(), table, m_account);
    }
    QSqlQuery query(m_owner);
    for (const QString &statement : statements) {
        if (!query.exec(statement)) {
            m_error = statement + ": " + query.lastError().text();
            return;
        }
    }
    m_made = true;
}

ServerAccount::~ServerAccount()
{
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
    QSqlQuery query(m_owner);
    // PostgreSQL drops no role that still holds rights.
    if (postgresql()) {
        for (const QString &table : m_tables)
            query.exec(QString("REVOKE ALL ON %1 FROM %2").arg(table, m_account));
    }
    query.exec(QString(postgresql() ? "DROP ROLE IF EXISTS %1" : "DROP USER IF EXISTS %1").arg(m_account));
}

QSqlDatabase ServerAccount::db()
{
    if (!QSqlDatabase::contains(m_connection)) {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(m_owner, m_connection);
        db.setUserName(m_name);
        db.setPassword(m_password);
        if (!db.open())
            m_error = db.lastError().text();
    }
    return QSqlDatabase::database(m_connection, false);
}
