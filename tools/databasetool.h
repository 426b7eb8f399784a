#ifndef DATABASETOOL_H
#define DATABASETOOL_H

#include "store/schema.h"
#include "store/tablerow.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

// cardine-db's work on a database: makes the schema (DatabaseMaker), with the
// standard lists or the demo data, lists what a database lacks, and brings
// an older one up to date.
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
        QString tls; // off, required or verified; empty: verified when a CA file is given
        QString caFile;
    };

    // ReadOnly never creates a missing SQLite file.
    enum class Access {
        ReadWrite,
        ReadOnly
    };

    DatabaseTool() = default;
    // Works on a connection opened elsewhere, left open afterwards.
    explicit DatabaseTool(const QSqlDatabase &db);
    ~DatabaseTool();

    // Opens a connection of the tool's own, removed with the tool, with
    // ConnectOptions' timeouts.
    bool open(const Settings &settings, Access access = Access::ReadWrite);
    // Ends the connection open() made; one passed in is left alone.
    void close();
    QSqlDatabase database() const { return m_db; }

    // Refuse, changing nothing, when any table of the schema exists. init
    // fills the lookup lists with LookupData's standard entries, and makes
    // an SQLite file's local user; demo adds DemoData's rows instead; both
    // in the same all-or-nothing run as the tables.
    bool init();
    bool demo();

    // "table" for a missing table, "table.column" for a missing column.
    QStringList missing() const;
    // What the server's settings say of how a literal reads, and how this
    // session stands against them: lines for check, none of them a fault.
    QStringList settingNotes() const;

    struct UpgradeReport {
        QStringList done;       // one line per change, in the order made
        QStringList leftUndone; // one line per reference that rows would break
        QStringList created;    // the tables made, which no role has rights on yet
        QStringList regranted;  // tables whose rights this version changed, and the routines made again
    };

    // Brings a database made by an earlier version (or lacking parts of the
    // schema) to the current one; run again, it changes nothing. Never
    // deletes a row: a reference that existing rows would break is not
    // added but reported, and the rest goes on. A lookup list without any
    // entry, which no row refers to, gets the standard ones when the upgrade
    // makes its table or brings the database from an earlier version (whose
    // init left the lists empty); a list that holds any is left as it is.
    // The version is recorded only when nothing was left undone. False when
    // something was left undone, or when a statement failed (lastError(); on
    // PostgreSQL nothing is changed then).
    bool upgrade(UpgradeReport *report);

    // The database records an older version than Schema::currentVersion.
    bool needsUpgrade() const;

    QString lastError() const { return m_error; }

private:
    bool make(bool standard, const QList<TableRow> &rows);
    QString engine() const;
    bool run(const QString &statement);
    // older: the database records an earlier version than the current one.
    bool upgradeSteps(int version, QSqlQuery &insert, UpgradeReport *report);
    // Each table's id counter raised to the highest id it holds and to the
    // highest the trail names for it: ids of records deleted before the
    // counters existed are not handed out again.
    bool seedIdCounters(UpgradeReport *report);
    // Those of tables that are lookup lists without any entry, and that no
    // row refers to, get the standard ones.
    bool fillEmptyLookups(const QStringList &tables, QSqlQuery &insert, UpgradeReport *report);
    // Gives every id the rows hold in their references to `table` an entry
    // named by LookupData::unnamed.
    bool nameStoredIds(const QString &table, QSqlQuery &insert, UpgradeReport *report);
    bool addMissingColumns(const Schema::Table &table, UpgradeReport *report);
    bool widenTextColumns(const Schema::Table &table, UpgradeReport *report);
    bool addReferences(const Schema::Table &table, UpgradeReport *report);
    bool recordVersion(UpgradeReport *report);
    bool rebuildSqliteTable(const Schema::Table &table, const QStringList &unreferenced);
    // Lower case, as the engine reports them.
    bool indexNames(const QString &table, QStringList *names);
    // "column>target" for each reference the table has.
    bool foreignKeys(const QString &table, QStringList *keys);
    // Empty when every row's reference resolves.
    bool orphans(const Schema::Table &table, const Schema::Column &column, QString *line);
    bool select(const QString &statement, const QVariantList &binds, QList<QVariantList> *rows);

    QSqlDatabase m_db;
    QString m_ownConnection;
    QString m_error;

    Q_DISABLE_COPY(DatabaseTool)
};

#endif // DATABASETOOL_H
