#ifndef DATABASEMAKER_H
#define DATABASEMAKER_H

#include "tablerow.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

// Makes the schema in an empty database, with the rows it starts with, all
// or nothing: the login makes a new SQLite file with it, cardine-db init a
// server's database. SQLite and PostgreSQL roll tables and rows back
// together; MySQL commits around every CREATE, so there the tables made are
// dropped again, over a new connection when the failure was the lost
// connection itself; what even that cannot drop is named in lastError(),
// with the statements that drop it.
class DatabaseMaker
{
public:
    // Works on a connection opened elsewhere, left open afterwards.
    explicit DatabaseMaker(const QSqlDatabase &db);

    // The tables and the standard choice lists (LookupData), on a server
    // the trail's guard (TrailGuard), on SQLite the file's local user.
    // Refuses, changing nothing, when any table of the schema exists.
    bool makeNew();
    // The tables and the given rows only; guarded: with the trail's guard,
    // made once the rows are in.
    bool makeWith(const QList<TableRow> &rows, bool guarded = false);

    // The single user of an SQLite file, whose tags, page and history are
    // the program's wherever the file goes (CurrentUser::fallbackId).
    static constexpr int localUserId = 1;
    // The local user's row, unless there is one; *added tells which.
    bool addLocalUser(bool *added = nullptr);
    // Inserts the rows, prepared once per run of equal shape, in the
    // caller's transaction; query outlives a rollback.
    bool insertRows(QSqlQuery &query, const QList<TableRow> &rows);

    QString lastError() const { return m_error; }

    // Ends the transaction open on db: commits it when ok, rolls it back
    // otherwise or when the commit fails (*error then says why). The final
    // outcome.
    static bool endTransaction(QSqlDatabase db, bool ok, QString *error);

private:
    bool make(const QList<TableRow> &rows, bool withLocalUser, bool guarded);
    // A counter row per table (RecordIds), at the highest id rows give it.
    static QList<TableRow> counterRows(const QList<TableRow> &rows);
    bool canCreate();
    // Every table whose CREATE was sent, in order, whether or not it came.
    // Each setting's default (DatabaseSettings).
    bool storeSettings();
    bool createTables(QStringList *attempted);
    void dropTables(const QStringList &attempted);
    // Drops, children first, those of *tables that db holds; leaves in
    // *tables what it could not drop, all of them when db cannot answer.
    bool dropExisting(QSqlDatabase db, QStringList *tables, QStringList *problems);
    QString engine() const;

    QSqlDatabase m_db;
    QString m_error;
};

#endif // DATABASEMAKER_H
