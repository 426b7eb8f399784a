#ifndef SQLITEFILE_H
#define SQLITEFILE_H

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

// What an SQLite file itself can tell before anything is written to it:
// whether another program holds it locked, whether it may be written at
// all, whether its pages are sound. The file keeps its rollback journal:
// files on a shared disk are supported, where WAL mode is unsafe.
class SqliteFile
{
public:
    // A read at once, without waiting for a lock; false with the error
    // when it cannot be made (SqlFailure tells busy from damaged). The
    // connection then waits waitAfterMs for a lock (SqlSession::setBusyWait).
    static bool readNow(QSqlDatabase db, QSqlError *error, int waitAfterMs);

    // Why nothing can be written to the file of db, in a sentence; empty
    // when it can: the file, its folder (where the journal goes) or its
    // disk is protected against writing.
    static QString whyReadOnly(const QSqlDatabase &db);

    // SQLite's quick check of every page, on a read-only connection of its
    // own: callable from any thread. *problems gets what it found (at most
    // `limit` lines), empty for a sound file. False when the file could not
    // be read at all (*error).
    static bool check(const QString &path, QStringList *problems, QSqlError *error, int limit = 20);
};

#endif // SQLITEFILE_H
