#ifndef HELDCOMMITS_H
#define HELDCOMMITS_H

#include "testdatabase.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

// A server that takes commits and does not answer them, as one whose
// standby has gone: PostgreSQL waiting for a synchronous standby named
// "nowhere", MariaDB under BACKUP STAGE BLOCK_COMMIT. Set from an
// administrator's own connection, which the test keeps until close().
namespace HeldCommits {

inline QSqlDatabase admin()
{
    if (!QSqlDatabase::contains("administrator"))
        TestDatabase::openOther("administrator");
    return QSqlDatabase::database("administrator", false);
}

// settleMs: a further wait once the setting shows, for the server's
// processes that show nothing of it.
inline bool hold(int settleMs = 0)
{
    QSqlQuery query(admin());
    if (TestDatabase::driver() == "QPSQL") {
        if (!query.exec("ALTER SYSTEM SET synchronous_standby_names = 'nowhere'")
            || !query.exec("SELECT pg_reload_conf()"))
            return false;
        // The server's processes read the file again in their own time: a
        // new session sees the setting once they have.
        if (!QTest::qWaitFor(
                [] { return TestDatabase::scalar("SHOW synchronous_standby_names").toString() == "nowhere"; }, 10000))
            return false;
        if (settleMs > 0)
            QTest::qWait(settleMs);
        return true;
    }
    return query.exec("BACKUP STAGE START") && query.exec("BACKUP STAGE BLOCK_COMMIT");
}

inline bool release()
{
    if (!QSqlDatabase::contains("administrator"))
        return true;
    QSqlQuery query(admin());
    if (TestDatabase::driver() == "QPSQL")
        return query.exec("ALTER SYSTEM RESET synchronous_standby_names") && query.exec("SELECT pg_reload_conf()");
    return query.exec("BACKUP STAGE END");
}

// Commits released and the administrator's connection closed.
inline void close()
{
    release();
    if (QSqlDatabase::contains("administrator"))
        TestDatabase::closeOther("administrator");
}

} // namespace HeldCommits

#endif // HELDCOMMITS_H
