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

    // Once SQLite has said a file is damaged in this run (SqlFailure's
    // Corrupt, or a check that found problems), a save reads what it wrote
    // back from the file as another program would, past the pages its own
    // connection holds in memory.
    static void noteDamage();
    static bool damageSeen();
    // Whether the file shows the record of id and its states to a new
    // connection; false with what the file said.
    static bool readsBack(const QString &path, const QString &table, int id, QSqlError *error);
};

#endif // SQLITEFILE_H
