#ifndef SQLROWS_H
#define SQLROWS_H

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

// A statement's rows as text, one "a|b|c" a row, NULL as nullText: what a
// test compares with what it expects. "error: ..." when it fails.
inline QStringList queryRows(const QString &statement, QSqlDatabase db = QSqlDatabase::database(),
                             const QString &nullText = QString())
{
    QSqlQuery query(db);
    QStringList result;
    if (!query.exec(statement))
        return {"error: " + query.lastError().text()};
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < query.record().count(); ++i)
            values << (query.value(i).isNull() ? nullText : query.value(i).toString());
        result << values.join('|');
    }
    return result;
}

// A whole table as sorted lines, NULL as "NULL": to tell whether anything
// in it changed.
inline QStringList tableDump(const QString &table)
{
    QStringList rows = queryRows("SELECT * FROM " + table, QSqlDatabase::database(), "NULL");
    rows.sort();
    return rows;
}

#endif // SQLROWS_H
