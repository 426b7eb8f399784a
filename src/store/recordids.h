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
// The counter's row is the lock: taking an id locks it (a locking read,
// released with the caller's transaction whatever ends it), so that another
// client's take on the same server waits for that transaction's end,
// bounded by the session's lock wait; a cluster's nodes that took the same
// id meet at certification. Taking writes nothing: a rollback gives the id
// back, and no other node's write is drawn to the row. The counter is
// raised only where an id leaves the table (a delete), above which it must
// never be given again.
class RecordIds
{
public:
    static constexpr const char *tableName = "cardine_ids";

    // The next id of `table`, taken: the counter's row stays locked until
    // the caller's transaction ends.
    static bool take(QSqlDatabase db, const QString &table, int *id, QSqlError *error);
    // The first id above `above` in the share of a node that gives every
    // step-th id from offset (MariaDB's auto-increment settings; 1, 1
    // elsewhere).
    static qlonglong nextOf(qlonglong above, qlonglong step, qlonglong offset);
    // Raises the table's counter to id, never lowers it.
    static bool record(QSqlDatabase db, const QString &table, qlonglong id, QSqlError *error);
};

#endif // RECORDIDS_H
