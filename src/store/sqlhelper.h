#ifndef SQLHELPER_H
#define SQLHELPER_H

#include <QMap>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>

#include <QVariant>
#include <utility>

// Record-level SQL on one table of the default connection. Ids are assigned
// by the program (RecordIds: above every id the table ever used), taken in
// the insert's transaction, so that two clients never pick the same one.
class SqlHelper : public QObject
{
    Q_OBJECT
public:
    explicit SqlHelper(const QString &table, QObject *parent = nullptr);

    static int lastId(const QString &table);
    static QSqlRecord emptyRecord(const QString &table);
    static QSqlRecord recordById(const QString &table, int id);
    static bool removeById(const QString &table, int id);
    // The condition is appended as it stands: callers build it from the
    // program's own names and integer ids only, never from typed input.
    static bool removeWhere(const QString &table, const QString &condition);
    static bool updateRecord(const QString &table, QSqlRecord record);
    // The UPDATE that updateRecord() sends, for a caller that sends it with
    // others in one round trip; false when the record has no integer id.
    static bool updateStatement(const QString &table, const QSqlRecord &record,
                                std::pair<QString, QVariantList> *statement);
    // insertedId, when given, receives the id the row was stored under.
    // Runs in the current transaction, or in one of its own.
    static bool insertRecord(const QString &table, QSqlRecord record, int *insertedId = nullptr);
    static bool saveRecord(const QString &table, QSqlRecord record, int *savedId = nullptr);

    // Reads the row with that id and, inside a transaction on a server,
    // locks it until the transaction ends, so that no other client's save
    // of the same record can interleave with ours. False on a failed read;
    // *found tells whether the row exists.
    // states, when given, receives the record's field states (field name
    // to state) from the same round trip, and review its row of
    // record_reviews (RecordReviews::fromColumns), both read as they stand
    // once the row is locked.
    static bool lockRecord(const QString &table, int id, QSqlRecord *current, bool *found,
                           QMap<QString, QVariant> *states = nullptr, const QSqlDatabase &db = QSqlDatabase::database(),
                           QVariantList *review = nullptr);
    // The same read without a lock, for a caller that must tell a missing
    // row from a failed read (recordById cannot).
    static bool readRecord(const QString &table, int id, QSqlRecord *current, bool *found);

    // The record as an insert stores it: a missing text is an empty one.
    static QSqlRecord asStored(const QString &table, QSqlRecord record);

    // The error of the last failed operation of this class.
    static QSqlError lastError();

    // How many times an insert retries when a writer that takes no id lock
    // (another program) took its id meanwhile.
    static constexpr int insertAttempts = 5;

    int lastId() const { return lastId(tableName); }
    QSqlRecord emptyRecord() const { return emptyRecord(tableName); }
    QSqlRecord recordById(int id) const { return recordById(tableName, id); }
    bool removeById(int id) const { return removeById(tableName, id); }
    bool removeWhere(const QString &condition) const { return removeWhere(tableName, condition); }
    bool updateRecord(const QSqlRecord &record) const { return updateRecord(tableName, record); }
    bool insertRecord(const QSqlRecord &record, int *insertedId = nullptr) const
    {
        return insertRecord(tableName, record, insertedId);
    }
    bool saveRecord(const QSqlRecord &record, int *savedId = nullptr) const
    {
        return saveRecord(tableName, record, savedId);
    }

private:
    QString tableName;
};

#endif // SQLHELPER_H
