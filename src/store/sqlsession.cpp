#include "sqlsession.h"

#include "schema.h"

#include <QSqlError>
#include <QSqlQuery>

bool SqlSession::configure(QSqlDatabase db, QString *error)
{
    QStringList statements;
    const QString engine = Schema::engineForDriver(db.driverName());
    if (engine == "sqlite") {
        statements << "PRAGMA foreign_keys = ON"
                   << QString("PRAGMA busy_timeout = %1").arg(busyTimeoutMs);
    } else if (engine == "mysql") {
        // STRICT_ALL_TABLES on top of whatever the server sets: a server
        // configured with sql_mode='' would otherwise cut long texts.
        statements << "SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), "
                      "'STRICT_ALL_TABLES')"
                   << "SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED";
    }
    QSqlQuery query(db);
    for (const QString &statement : statements) {
        if (!query.exec(statement)) {
            if (error)
                *error = QString("%1: %2").arg(statement, query.lastError().text());
            return false;
        }
    }
    return true;
}
