#ifndef SQLHELPER_H
#define SQLHELPER_H

#include <QObject>
#include <QSqlRecord>
#include <QString>

// Record-level SQL on one table of the default connection. Ids are assigned
// by the program: the table's highest id plus one.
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
    // insertedId, when given, receives the id the row was stored under.
    static bool insertRecord(const QString &table, QSqlRecord record, int *insertedId = nullptr);
    static bool saveRecord(const QString &table, QSqlRecord record, int *savedId = nullptr);

    // How many times an insert retries when another client took its id.
    static constexpr int insertAttempts = 5;

    // Called with each id just before the INSERT that uses it runs; lets a
    // test play the other client. Null by default.
    using InsertObserver = void (*)(const QString &table, int id);
    static void setInsertObserver(InsertObserver observer);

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
