#ifndef SCHEMA_H
#define SCHEMA_H

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The tables and columns the program reads and writes, and the engine
// specific SQL that creates them. The program itself never creates tables;
// cardine-db and the tests do.
class Schema
{
public:
    struct Table {
        QString name;
        QStringList columns;
        QStringList typedColumns; // integers and dates; the others hold text
    };

    static const QList<Table> &tables();
    static QStringList tableNames();

    // False for the integer and date columns of the schema's tables, which
    // take NULL, never '', for a missing value. SQLite's driver reports
    // every declared DATE column as text, so the driver cannot tell.
    static bool isTextColumn(const QString &table, const QString &column);

    // "sqlite", "postgresql" or "mysql" for a Qt driver name; empty when the
    // project ships no schema for that engine.
    static QString engineForDriver(const QString &driverName);

    // The statements of the engine's schema file, comments removed.
    static QStringList createStatements(const QString &engine);

    // Tables of the schema that the database already holds.
    static QStringList existingTables(const QSqlDatabase &db);

    // "table" for a missing table, "table.column" for a missing column.
    static QStringList missing(const QSqlDatabase &db);

    // Creates every table and index, all or nothing (see DatabaseTool).
    // Refuses when any table of the schema exists already.
    static bool create(QSqlDatabase db, QString *error);
};

#endif // SCHEMA_H
