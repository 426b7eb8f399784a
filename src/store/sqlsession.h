#ifndef SQLSESSION_H
#define SQLSESSION_H

#include <QSqlDatabase>
#include <QString>

// What every connection of the program sets right after it opens, whoever
// opens it (the login, cardine-db, the benchmarks, the tests):
// - SQLite: references enforced, and a writer waits for another one
//   instead of failing at once;
// - MySQL/MariaDB: a strict SQL mode, so that a value a column cannot hold
//   is refused rather than cut, and READ COMMITTED, so that a transaction
//   sees what other clients committed after its first read;
// - PostgreSQL: nothing beyond the server's defaults.
class SqlSession
{
public:
    // How long an SQLite writer waits for the file's write lock.
    static constexpr int busyTimeoutMs = 10000;

    static bool configure(QSqlDatabase db, QString *error = nullptr);
};

#endif // SQLSESSION_H
