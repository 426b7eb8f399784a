#ifndef LOCKGROUP_H
#define LOCKGROUP_H

#include "testdatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QString>

// Makes the study's lock group one the test run's account belongs to, so
// that it, and another process of the test under the same account, may lock
// records. Nothing to do on a file, where locking is no right. False with
// *error when the server refused.
inline bool joinLockGroup(TestDatabase &database, QString *error)
{
    if (TestDatabase::isSqlite())
        return true;
    const QString group = "cardine_monitors_test";
    QSqlQuery query(database.db());
    if (TestDatabase::driver() == "QPSQL") {
        // The run's account is the server's superuser, in every role; the
        // role may be there from another run.
        query.exec(QString("CREATE ROLE %1").arg(group));
    } else if (!query.exec(QString("CREATE ROLE IF NOT EXISTS %1").arg(group))
               || !query.exec(QString("GRANT %1 TO CURRENT_USER").arg(group))) {
        *error = query.lastError().text();
        return false;
    }
    if (!database.exec(QString("INSERT INTO cardine_settings (name, value) VALUES ('lock_group', '%1')").arg(group))) {
        *error = database.lastError();
        return false;
    }
    return true;
}

#endif // LOCKGROUP_H
