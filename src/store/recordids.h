#ifndef RECORDIDS_H
#define RECORDIDS_H

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

// Hands out the ids of new records: above every id the table ever used,
// those of deleted records included, so that a new record never takes a
// deleted one's history. The ids stay the integers other programs number
// as the highest plus one: the larger of the table's counter and its
// highest id wins.
//
// The counter's row is the lock: taking an id raises it in one statement,
// inside the caller's transaction, so that another client's take waits for
// that transaction's end (bounded by the session's lock wait) and a
// cluster's nodes that took the same one meet at certification. Nothing
// else is held, and a rollback gives the id back.
class RecordIds
{
public:
    static constexpr const char *tableName = "cardine_ids";

    // The next id of `table`, taken: the counter holds it from now on.
    static bool take(QSqlDatabase db, const QString &table, int *id, QSqlError *error);
    // Raises the table's counter to id, never lowers it.
    static bool record(QSqlDatabase db, const QString &table, qlonglong id, QSqlError *error);
};

#endif // RECORDIDS_H
