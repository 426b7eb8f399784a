#ifndef RECORDIDS_H
#define RECORDIDS_H

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

// Hands out the ids of new records: above every id the table ever used,
// those of deleted records included, so that a new record never takes a
// deleted one's history. The ids stay the integers other programs number
// as the highest plus one: the larger of the table's counter and its
// highest id wins. Called inside the caller's transaction, under the
// table's id lock (SqlTransaction::lockIds): a rollback, or a cluster's
// certification conflict, takes the counter back with the record.
class RecordIds
{
public:
    static constexpr const char *tableName = "cardine_ids";

    // The id the next record of `table` takes; not yet recorded.
    static bool next(QSqlDatabase db, const QString &table, int *id, QSqlError *error);
    // Raises the table's counter to id, never lowers it.
    static bool record(QSqlDatabase db, const QString &table, qlonglong id, QSqlError *error);
};

#endif // RECORDIDS_H
