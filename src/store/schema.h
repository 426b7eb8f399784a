#ifndef SCHEMA_H
#define SCHEMA_H

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

// The tables, columns, indexes and references the program reads and writes,
// described once; each engine's statements, the check and the upgrade are
// derived from this description. The program itself never creates tables;
// cardine-db and the tests do.
class Schema
{
public:
    // The version this description makes; recorded in the database by
    // create() and upgrade(). A database without the record is version 0:
    // made before versions existed (text columns as TEXT, no references);
    // 3 added the id counters, 4 the trail's guard on servers, 5 the
    // patient statuses' list, the patients' dates and the protocols'
    // recruitment targets, 6 the questions on fields, the records' reviews
    // and the database's settings, 7 the trail written by the database
    // itself (RecordGuard), with the reason a transaction declares, 8 the
    // state "not applicable" (2), which a server's verification takes as
    // it takes "valid".
    static constexpr int currentVersion = 8;
    // The oldest version the program writes to as it should: new records
    // need the id counters of 3, patients the status list of 5, every save
    // the reviews of 6 (a locked record is refused), and the trail is the
    // server's from 7 (the program writes none itself); a field not
    // applicable verifies from 8. The guard of 4 is the server's side alone.
    static constexpr int oldestWritableVersion = 8;

    enum class Kind {
        Id,      // the integer key, assigned by the program
        Integer, // a number, or the id of a row of `references`
        Text,    // text typed by users, of any length
        Key,     // short text the program writes and indexes (table names, ids as text)
        Date,
        Serial,    // an integer key the engine assigns (rows only ever added)
        Timestamp, // a time in UTC, to the millisecond
        Name,      // short text that is the row's key (a table's name)
    };

    struct Column {
        QString name;
        Kind kind = Kind::Text;
        QString references; // the table whose id this column holds; empty for none
    };

    struct Index {
        QString name;
        QStringList columns;
    };

    struct Table {
        QString name;
        QList<Column> columns;
        QList<Index> indexes;

        QStringList columnNames() const;
        // Null when the table has no such column.
        const Column *column(const QString &name) const;
    };

    // A column of one table that holds ids of another.
    struct Reference {
        QString table;  // the referring table
        QString column; // its column
        QString target; // the referred table
    };

    // Parents come before the tables that refer to them.
    static const QList<Table> &tables();
    static QStringList tableNames();
    // Null for a table outside the schema.
    static const Table *table(const QString &name);

    // Every column of the schema that refers to rows of `target`.
    static QList<Reference> referencesTo(const QString &target);

    // False for the integer and date columns of the schema's tables, which
    // take NULL, never '', for a missing value. SQLite's driver reports
    // every declared DATE column as text, so the driver cannot tell.
    static bool isTextColumn(const QString &table, const QString &column);
    // "sqlite", "postgresql" or "mysql" for a Qt driver name; empty when the
    // project has no schema for that engine.
    static QString engineForDriver(const QString &driverName);

    // The statements that make the current schema on an engine: tables with
    // their keys and references, indexes, and the version record.
    static QStringList createStatements(const QString &engine);

    // Holds the version record; not one of tables().
    static constexpr const char *versionTable = "cardine_schema";

    // A column's declared type on an engine.
    static QString columnType(Kind kind, const QString &engine);
    // fk_<table>_<column>.
    static QString foreignKeyName(const QString &table, const QString &column);
    // The table's declared indexes, then <table>_<column>_idx for every
    // column that refers to another table.
    static QList<Index> indexes(const Table &table);
    static QString createIndexStatement(const QString &table, const Index &index);
    // Indexes earlier versions made that one of indexes() now does better:
    // upgrade drops them where it finds them.
    struct SupersededIndex {
        QString table;
        QString name;
        QString by;
    };
    static QList<SupersededIndex> supersededIndexes();
    static QString dropIndexStatement(const QString &engine, const QString &table, const QString &name);
    // CREATE TABLE with every column's type and reference; on MySQL with the
    // indexes too. `name` replaces the table's name (a table being rebuilt
    // is made beside the old one); `extraColumns` are definitions appended
    // after the schema's columns.
    static QString createTableStatement(const Table &table, const QString &engine, const QString &name = QString(),
                                        const QStringList &extraColumns = {});
    // The table and, except on MySQL, its indexes.
    static QStringList tableStatements(const Table &table, const QString &engine);
    // The version table with its one row.
    static QStringList versionStatements(const QString &engine);
    static QString recordVersionStatement();

    // A record of the table as the program reads it, every field null.
    static QSqlRecord emptyRecord(const Table &table);

    // Tables of the schema that the database already holds.
    static QStringList existingTables(const QSqlDatabase &db);

    // "table" for a missing table, "table.column" for a missing column.
    static QStringList missing(const QSqlDatabase &db);

    // The version recorded in the database: 0 when none is, -1 when it
    // cannot be read.
    static int version(const QSqlDatabase &db);

    // Creates every table and index, empty, all or nothing (DatabaseMaker's
    // makeNew() also fills the choice lists). Refuses when any table of the
    // schema exists already.
    static bool create(QSqlDatabase db, QString *error);
};

#endif // SCHEMA_H
