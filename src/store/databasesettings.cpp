#include "databasesettings.h"

#include "sqlstatement.h"

#include <QSqlQuery>

QStringList DatabaseSettings::names()
{
    return {lockGroup};
}

QString DatabaseSettings::defaultValue(const QString &name)
{
    return name == lockGroup ? QString(defaultLockGroup) : QString();
}

bool DatabaseSettings::value(const QSqlDatabase &db, const QString &name, QString *value, QSqlError *error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!SqlStatement::exec(query, QString("SELECT value FROM %1 WHERE name=?").arg(tableName), {name})) {
        *error = query.lastError();
        return false;
    }
    *value = query.next() ? query.value(0).toString() : QString();
    return true;
}

bool DatabaseSettings::set(QSqlDatabase db, const QString &name, const QString &value, QSqlError *error)
{
    QSqlQuery query(db);
    if (!SqlStatement::exec(query, QString("DELETE FROM %1 WHERE name=?").arg(tableName), {name})
        || !SqlStatement::exec(query, QString("INSERT INTO %1 (name, value) VALUES (?,?)").arg(tableName),
                               {name, value})) {
        *error = query.lastError();
        return false;
    }
    return true;
}

bool DatabaseSettings::storeDefaults(QSqlDatabase db, QStringList *stored, QSqlError *error)
{
    for (const QString &name : names()) {
        QString current;
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!SqlStatement::exec(query, QString("SELECT COUNT(*) FROM %1 WHERE name=?").arg(tableName), {name})
            || !query.next()) {
            *error = query.lastError();
            return false;
        }
        if (query.value(0).toInt() > 0)
            continue;
        query.finish();
        if (!SqlStatement::exec(query, QString("INSERT INTO %1 (name, value) VALUES (?,?)").arg(tableName),
                                {name, defaultValue(name)})) {
            *error = query.lastError();
            return false;
        }
        *stored << name;
    }
    return true;
}
