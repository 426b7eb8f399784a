#ifndef RECORDNAMES_H
#define RECORDNAMES_H

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QStringList>

// A record as its users know it, never by its internal id alone: a
// centre's number and protocol, a patient's number and centre, a person's
// names. Read from the database on the caller's thread.
class RecordNames
{
public:
    // "C-H2-01 (H2TEST)"; "n° 42" when the record has no name or is gone.
    static QString of(const QString &table, qint64 id, const QSqlDatabase &db = QSqlDatabase::database());
    // The names of many records of one table, as of() reads them, in a few
    // statements; an id no record has is left out. False when they cannot
    // be read (*error says why): nothing in *names is to be trusted then.
    static bool ofAll(const QString &table, const QList<qint64> &ids, QHash<qint64, QString> *names, QSqlError *error,
                      const QSqlDatabase &db = QSqlDatabase::database());
    // The names of the rows of table whose column holds value, by id, at
    // most limit of them; false when they cannot be read.
    static bool referring(const QString &table, const QString &column, qint64 value, int limit, QStringList *names,
                          int *count, const QSqlDatabase &db = QSqlDatabase::database());
    // The name from the record's own columns, as of() reads it; false when
    // the table's names need another table (a centre's protocol).
    static bool fromRecord(const QString &table, const QSqlRecord &record, QString *name);
    // Whether a change of column may change the record's name.
    static bool dependsOn(const QString &table, const QString &column);
    // The name as of() reads it, as a scalar subquery of the engine
    // ("sqlite", "postgresql", "mysql") for the record whose id is
    // idExpression, a column of the enclosing statement; NULL when the
    // record has no name or is gone. Lists name many records this way in
    // one statement.
    static QString nameExpression(const QString &table, const QString &engine, const QString &idExpression);
};

#endif // RECORDNAMES_H
