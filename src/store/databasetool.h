#ifndef DATABASETOOL_H
#define DATABASETOOL_H

#include "demodata.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

// Prepares a database for the program, which creates no table itself: makes
// the schema, optionally filled with rows, and lists what a database lacks.
// Making is all or nothing. SQLite and PostgreSQL roll tables and rows back
// together; MySQL commits around every CREATE, so there the tables made are
// dropped again.
class DatabaseTool
{
public:
    struct Settings {
        QString driver = QStringLiteral("QSQLITE");
        QString host;
        int port = -1;
        QString database; // the file path for QSQLITE
        QString user;
        QString password;
    };

    // ReadOnly never creates a missing SQLite file.
    enum class Access { ReadWrite, ReadOnly };

    DatabaseTool() = default;
    // Works on a connection opened elsewhere, left open afterwards.
    explicit DatabaseTool(const QSqlDatabase &db);
    ~DatabaseTool();

    // Opens a connection of the tool's own, removed with the tool.
    bool open(const Settings &settings, Access access = Access::ReadWrite);
    QSqlDatabase database() const { return m_db; }

    // Refuse, changing nothing, when any table of the schema exists.
    bool init();
    bool demo();
    bool initWith(const QList<DemoData::Row> &rows);

    // "table" for a missing table, "table.column" for a missing column.
    QStringList missing() const;

    QString lastError() const { return m_error; }

private:
    bool canCreate();
    bool createTables(QStringList *created);
    bool insertRows(QSqlQuery &query, const QList<DemoData::Row> &rows);
    void dropTables(const QStringList &created);
    void close();

    QSqlDatabase m_db;
    QString m_ownConnection;
    QString m_error;

    Q_DISABLE_COPY(DatabaseTool)
};

#endif // DATABASETOOL_H
