#include "databasetool.h"

#include "store/databasesettings.h"

#include "demodata.h"
#include "store/databasemaker.h"
#include "store/databasesettings.h"

#include "store/connectionsetup.h"
#include "store/lookupdata.h"
#include "store/recordguard.h"
#include "store/recordids.h"
#include "store/schema.h"
#include "store/sqlsession.h"
#include "store/sqlstatement.h"
#include "store/trailguard.h"
#include "study/audittrail.h"
#include "study/recordreviews.h"

#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <atomic>

namespace {

// Gives each opened connection a fresh name. Qt keeps connections in a table by name, and adding
// one under a name in use replaces the earlier one, so two tools in a process must not share a
// name.
std::atomic<int> connectionCounter{0};

QString failure(const QString &statement, const QSqlError &error)
{
    return QString("statement failed: %1\n%2").arg(statement, error.text());
}

} // namespace

DatabaseTool::DatabaseTool(const QSqlDatabase &db) : m_db(db)
{ }

DatabaseTool::~DatabaseTool()
{
    close();
}

// Ends only a connection that open() made; an empty m_ownConnection makes this a no-op, so calling
// it twice does no harm.
void DatabaseTool::close()
{
    if (m_ownConnection.isEmpty())
        return;
    m_db.close();
    // The handle has to go before removeDatabase(): Qt warns and leaves queries unusable when a
    // connection is removed while a QSqlDatabase still refers to it.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_ownConnection);
    m_ownConnection.clear();
}

bool DatabaseTool::open(const Settings &settings, Access access)
{
    close();
    m_error.clear();
    if (!QSqlDatabase::isDriverAvailable(settings.driver)) {
        m_error = QString("unknown driver \"%1\"; the drivers available here are: %2")
                      .arg(settings.driver, QSqlDatabase::drivers().join(", "));
        return false;
    }
    if (settings.database.isEmpty()) {
        m_error = QStringLiteral("no database named");
        return false;
    }
    const bool sqlite = Schema::engineForDriver(settings.driver) == "sqlite";
    if (sqlite && access == Access::ReadOnly && !QFileInfo::exists(settings.database)) {
        m_error = QString("no such database file: %1").arg(settings.database);
        return false;
    }

    ConnectionSetup setup;
    setup.driver = settings.driver;
    setup.hosts = settings.host;
    setup.port = settings.port;
    setup.database = settings.database;
    setup.user = settings.user;
    setup.password = settings.password;
    setup.caFile = settings.caFile;
    setup.tls = ConnectionSetup::tlsFromName(settings.tls, settings.caFile);
    // An upgrade of a large table may rightly run long.
    setup.readWriteSeconds = ConnectOptions::maintenanceReadWriteTimeoutSeconds;
    setup.readOnly = sqlite && access == Access::ReadOnly;
    m_ownConnection = QString("cardine-db-%1").arg(connectionCounter++);
    QString why;
    if (!setup.open(m_ownConnection, &why)) {
        QString where = settings.database;
        if (!sqlite) {
            where = QString("%1 on %2").arg(settings.database, settings.host.isEmpty() ? "localhost" : settings.host);
            if (settings.port > 0)
                where += ":" + QString::number(settings.port);
        }
        m_error = QString("cannot open %1: %2").arg(where, why.trimmed());
        close();
        return false;
    }
    m_db = QSqlDatabase::database(m_ownConnection, false);
    return true;
}

bool DatabaseTool::init()
{
    return make(true, {});
}

bool DatabaseTool::demo()
{
    return make(false, DemoData::rows());
}

bool DatabaseTool::make(bool standard, const QList<TableRow> &rows)
{
    m_error.clear();
    if (!m_db.isOpen()) {
        m_error = QStringLiteral("the database is not open");
        return false;
    }
    DatabaseMaker maker(m_db);
    if (standard ? maker.makeNew() : maker.makeWith(rows, true))
        return true;
    m_error = maker.lastError();
    return false;
}

QStringList DatabaseTool::missing() const
{
    QStringList absent = Schema::missing(m_db);
    // The guard goes with the trail's table: without the table, upgrade
    // makes both.
    if (absent.contains("audit_trail"))
        return absent;
    QStringList unrecorded;
    QString unread;
    if (!RecordGuard::absent(m_db, &unrecorded, &unread))
        absent << QString("the server's record of writes (cannot be read: %1)").arg(unread);
    absent << unrecorded;
    QStringList triggers;
    QString error;
    if (!TrailGuard::absent(m_db, &triggers, &error))
        return absent << QString("the audit trail's guard (cannot be read: %1)").arg(error);
    for (const QString &name : triggers)
        absent << QString("trigger %1 (the trail's and the id counters' hold)").arg(name);
    return absent;
}

QStringList DatabaseTool::settingNotes() const
{
    QStringList notes;
    QSqlQuery query(m_db);
    if (engine() == "postgresql") {
        if (query.exec("SELECT current_setting('standard_conforming_strings')") && query.next())
            notes << QString("standard_conforming_strings is %1 on the server; Cardine writes every text as an escape "
                             "string (E'...'), which reads the same either way.")
                         .arg(query.value(0).toString());
    } else if (engine() == "mysql") {
        if (query.exec("SELECT @@GLOBAL.sql_mode, @@SESSION.sql_mode") && query.next()) {
            QStringList unwanted;
            for (const char *mode : {"NO_BACKSLASH_ESCAPES", "ANSI_QUOTES"}) {
                if (query.value(0).toString().split(',').contains(QLatin1String(mode)))
                    unwanted << QLatin1String(mode);
            }
            const bool pinned = !query.value(1).toString().split(',').contains("NO_BACKSLASH_ESCAPES")
                && !query.value(1).toString().split(',').contains("ANSI_QUOTES");
            notes << QString("the server's sql_mode %1; each Cardine session sets its own without "
                             "NO_BACKSLASH_ESCAPES and ANSI_QUOTES (%2).")
                         .arg(unwanted.isEmpty() ? QString("has neither NO_BACKSLASH_ESCAPES nor ANSI_QUOTES")
                                                 : "has " + unwanted.join(" and "),
                              pinned ? QString("so does this one") : QString("this one could not"));
        }
    }
    return notes;
}

QString DatabaseTool::engine() const
{
    return Schema::engineForDriver(m_db.driverName());
}

// Runs one statement without results. m_error is written on failure and left alone on success, so
// an earlier message survives later successful calls; rebuildSqliteTable() has to allow for that.
bool DatabaseTool::run(const QString &statement)
{
    QSqlQuery query(m_db);
    if (query.exec(statement))
        return true;
    m_error = failure(statement.simplified(), query.lastError());
    return false;
}

bool DatabaseTool::select(const QString &statement, const QVariantList &binds, QList<QVariantList> *rows)
{
    rows->clear();
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!SqlStatement::exec(query, statement, binds)) {
        m_error = failure(statement.simplified(), query.lastError());
        return false;
    }
    while (query.next()) {
        QVariantList row;
        for (int i = 0; i < query.record().count(); ++i)
            row << query.value(i);
        *rows << row;
    }
    return true;
}

// A negative version means that it could not be read; that counts as no upgrade needed here, while
// upgrade() reports it as an error.
bool DatabaseTool::needsUpgrade() const
{
    const int version = Schema::version(m_db);
    return version >= 0 && version < Schema::currentVersion;
}

bool DatabaseTool::upgrade(UpgradeReport *report)
{
    m_error.clear();
    *report = UpgradeReport();
    if (!m_db.isOpen()) {
        m_error = QStringLiteral("the database is not open");
        return false;
    }
    if (Schema::createStatements(engine()).isEmpty()) {
        m_error = QString("no schema for the driver %1").arg(m_db.driverName());
        return false;
    }
    const int version = Schema::version(m_db);
    if (version < 0) {
        m_error = QString("cannot read the schema version from %1").arg(Schema::versionTable);
        return false;
    }
    if (version > Schema::currentVersion) {
        m_error = QString("the database has schema version %1, newer than this program's %2; "
                          "nothing was changed")
                      .arg(version)
                      .arg(Schema::currentVersion);
        return false;
    }

    // PostgreSQL takes DDL in a transaction: all of it or nothing. MySQL
    // commits each ALTER, SQLite rebuilds table by table: there every step
    // looks first, so that a run cut short is simply run again.
    const bool oneTransaction = engine() == "postgresql";
    if (oneTransaction && !m_db.transaction()) {
        m_error = QString("cannot start a transaction: %1").arg(m_db.lastError().text());
        return false;
    }
    // Outlives the rollback, as in initWith.
    QSqlQuery insert(m_db);
    bool ok = upgradeSteps(version, insert, report);
    if (ok && report->leftUndone.isEmpty())
        ok = recordVersion(report);
    if (oneTransaction) {
        ok = DatabaseMaker::endTransaction(m_db, ok, &m_error);
        if (!ok) {
            report->done.clear();
            report->created.clear();
        }
    }
    return ok && report->leftUndone.isEmpty();
}

bool DatabaseTool::upgradeSteps(int version, QSqlQuery &insert, UpgradeReport *report)
{
    const bool older = version < Schema::currentVersion;
    QStringList present;
    for (const QString &name : m_db.tables())
        present << name.toLower();
    QStringList created;

    for (const Schema::Table &table : Schema::tables()) {
        if (present.contains(table.name)) {
            if (!addMissingColumns(table, report))
                return false;
            continue;
        }
        for (const QString &statement : Schema::tableStatements(table, engine())) {
            if (!run(statement))
                return false;
        }
        report->done << QString("Created table %1.").arg(table.name);
        created << table.name;
        report->created << table.name;
    }
    if (!present.contains(Schema::versionTable)) {
        if (!run(Schema::versionStatements(engine()).constFirst()))
            return false;
        report->done << QString("Created table %1.").arg(Schema::versionTable);
    }
    // An earlier init left the lists empty; an up-to-date database's empty
    // list is the team's choice.
    if (!fillEmptyLookups(older ? LookupData::tables() : created, insert, report))
        return false;
    // A list made now for numbers rows held already: each number becomes an
    // entry, so that nothing stored changes meaning or is refused.
    for (const QString &table : std::as_const(created)) {
        if (LookupData::tables().contains(table) && !nameStoredIds(table, insert, report))
            return false;
    }
    // Counters start from what the database went through before them; from
    // 7 the server raises them on every delete, and needs each table's row.
    if ((version < 7 || created.contains(RecordIds::tableName)) && !seedIdCounters(report))
        return false;
    // Made again wherever a part is missing or an administrator lifted it.
    QStringList unguarded;
    QString why;
    if (!TrailGuard::absent(m_db, &unguarded, &why)) {
        m_error = QString("cannot read the audit trail's triggers: %1").arg(why);
        return false;
    }
    if (!unguarded.isEmpty()) {
        if (!TrailGuard::install(m_db, &m_error))
            return false;
        report->done << QString("Made the audit trail's guard (%1): the server sets each row's login and time, "
                                "and refuses to change or remove a row.")
                            .arg(TrailGuard::triggerNames(engine()).join(", "));
    }
    QStringList stored;
    QSqlError settingsError;
    if (!DatabaseSettings::storeDefaults(m_db, &stored, &settingsError)) {
        m_error = QString("cannot store the settings' defaults: %1").arg(settingsError.text());
        return false;
    }
    for (const QString &name : std::as_const(stored))
        report->done << QString("Set %1 to its default, %2.").arg(name, DatabaseSettings::defaultValue(name));
    if (engine() == "sqlite") {
        DatabaseMaker maker(m_db);
        bool added = false;
        if (!maker.addLocalUser(&added)) {
            m_error = maker.lastError();
            return false;
        }
        if (added)
            report->done << QString("Added the local user %1.").arg(DatabaseMaker::localUserId);
    }

    if (engine() == "mysql") {
        for (const Schema::Table &table : Schema::tables()) {
            if (!widenTextColumns(table, report))
                return false;
        }
    }

    // Before the references: InnoDB then uses these indexes for them.
    for (const Schema::Table &table : Schema::tables()) {
        QStringList names;
        if (!indexNames(table.name, &names))
            return false;
        for (const Schema::Index &index : Schema::indexes(table)) {
            if (names.contains(index.name.toLower()))
                continue;
            if (!run(Schema::createIndexStatement(table.name, index)))
                return false;
            report->done
                << QString("Created index %1 on %2 (%3).").arg(index.name, table.name, index.columns.join(", "));
        }
        for (const Schema::SupersededIndex &old : Schema::supersededIndexes()) {
            if (old.table != table.name || !names.contains(old.name))
                continue;
            if (!run(Schema::dropIndexStatement(engine(), table.name, old.name)))
                return false;
            report->done << QString("Dropped index %1 on %2: %3 does its work.").arg(old.name, table.name, old.by);
        }
    }

    for (const Schema::Table &table : Schema::tables()) {
        if (!addReferences(table, report))
            return false;
    }
    // Last: SQLite rebuilds a table to add a reference, and drops its
    // triggers with it.
    // The server's record of every write, its locks and its review
    // routines, made again when any part is missing or the database older.
    QStringList unrecorded;
    QString unread;
    if (!RecordGuard::absent(m_db, &unrecorded, &unread)) {
        m_error = QString("cannot read the database's triggers and routines: %1").arg(unread);
        return false;
    }
    if (older || !unrecorded.isEmpty()) {
        if (!RecordGuard::install(m_db, &m_error))
            return false;
        // The team writes neither the trail nor the reviews any more; a
        // routine made again has lost its grants.
        report->regranted << "audit_trail" << RecordReviews::tableName << RecordIds::tableName;
        report->done << QString("Made the server's record of writes (%1 triggers, %2 routines): every change, by any "
                                "program, goes into the audit trail; a locked record takes no change; lock, unlock "
                                "and verification go through the routines; a deleted record's id never comes back.")
                            .arg(RecordGuard::triggerNames(engine()).size())
                            .arg(RecordGuard::routineNames(engine()).size());
    }
    return true;
}

bool DatabaseTool::fillEmptyLookups(const QStringList &tables, QSqlQuery &insert, UpgradeReport *report)
{
    for (const QString &table : tables) {
        const QList<TableRow> rows = LookupData::rows(table);
        if (rows.isEmpty())
            continue;
        QList<QVariantList> found;
        if (!select(QString("SELECT COUNT(*) FROM %1").arg(table), {}, &found))
            return false;
        // A list that holds entries is the team's, even a single one.
        if (found.value(0).value(0).toLongLong() > 0)
            continue;
        // Rows that already name an entry of the empty list are orphans to
        // report: new entries under their ids would give them a meaning.
        bool referred = false;
        for (const Schema::Reference &reference : Schema::referencesTo(table)) {
            if (!select(QString("SELECT COUNT(*) FROM %1 WHERE %2 IS NOT NULL").arg(reference.table, reference.column),
                        {}, &found))
                return false;
            referred = referred || found.value(0).value(0).toLongLong() > 0;
        }
        if (referred)
            continue;
        DatabaseMaker maker(m_db);
        if (!maker.insertRows(insert, rows)) {
            m_error = maker.lastError();
            return false;
        }
        report->done << QString("Filled the empty list %1 with its %2 standard entries.").arg(table).arg(rows.size());
    }
    return true;
}

bool DatabaseTool::nameStoredIds(const QString &table, QSqlQuery &insert, UpgradeReport *report)
{
    QList<QVariantList> found;
    QList<qlonglong> ids;
    for (const Schema::Reference &reference : Schema::referencesTo(table)) {
        if (!select(QString("SELECT DISTINCT %2 FROM %1 WHERE %2 IS NOT NULL").arg(reference.table, reference.column),
                    {}, &found))
            return false;
        for (const QVariantList &row : std::as_const(found)) {
            // Anything else is left to the reference's own report.
            bool number = false;
            const qlonglong id = row.value(0).toString().toLongLong(&number);
            if (number && !ids.contains(id))
                ids << id;
        }
    }
    if (ids.isEmpty())
        return true;
    std::sort(ids.begin(), ids.end());
    QList<TableRow> rows;
    for (qlonglong id : std::as_const(ids))
        rows << TableRow{table, {"id", "nom"}, {id, LookupData::unnamed(table, id)}};
    DatabaseMaker maker(m_db);
    if (!maker.insertRows(insert, rows)) {
        m_error = maker.lastError();
        return false;
    }
    report->done << QString("Made the list %1 from the %2 value(s) rows hold (%3): rename them in \"listes\".")
                        .arg(table)
                        .arg(ids.size())
                        .arg(LookupData::unnamed(table, ids.first())
                             + (ids.size() > 1 ? " … " + LookupData::unnamed(table, ids.last()) : QString()));
    return true;
}

// Adds the schema's columns that the table lacks and leaves surplus ones alone. Names from the
// database are lowered before the comparison.
bool DatabaseTool::addMissingColumns(const Schema::Table &table, UpgradeReport *report)
{
    const QSqlRecord record = m_db.record(table.name);
    QStringList columns;
    for (int i = 0; i < record.count(); ++i)
        columns << record.fieldName(i).toLower();
    for (const Schema::Column &column : table.columns) {
        if (columns.contains(column.name))
            continue;
        // Columns of these kinds end the upgrade instead of being added, as rows already in the
        // table would have no value to be known by.
        if (column.kind == Schema::Kind::Id || column.kind == Schema::Kind::Serial
            || column.kind == Schema::Kind::Name) {
            m_error = QString("%1 has no column id; it cannot be added to a table that holds "
                              "rows")
                          .arg(table.name);
            return false;
        }
        // The reference, if any, is added with the others.
        if (!run(QString("ALTER TABLE %1 ADD COLUMN %2 %3")
                     .arg(table.name, column.name, Schema::columnType(column.kind, engine()))))
            return false;
        report->done << QString("Added column %1.%2.").arg(table.name, column.name);
    }
    return true;
}

bool DatabaseTool::widenTextColumns(const Schema::Table &table, UpgradeReport *report)
{
    static const QStringList narrow = {"tinytext", "text", "mediumtext", "varchar"};
    QList<QVariantList> rows;
    if (!select("SELECT COLUMN_NAME, DATA_TYPE, CHARACTER_SET_NAME, COLLATION_NAME, IS_NULLABLE "
                "FROM information_schema.COLUMNS "
                "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?",
                {table.name}, &rows))
        return false;
    QStringList changes;
    QStringList names;
    for (const QVariantList &row : rows) {
        const Schema::Column *column = table.column(row.at(0).toString().toLower());
        if (!column || column->kind != Schema::Kind::Text || !narrow.contains(row.at(1).toString().toLower()))
            continue;
        // The column keeps its character set, collation and nullability.
        QString change = QString("MODIFY %1 LONGTEXT").arg(column->name);
        if (!row.at(2).isNull())
            change += " CHARACTER SET " + row.at(2).toString();
        if (!row.at(3).isNull())
            change += " COLLATE " + row.at(3).toString();
        if (row.at(4).toString() == "NO")
            change += " NOT NULL";
        changes << change;
        names << column->name;
    }
    if (changes.isEmpty())
        return true;
    // One ALTER: MySQL copies the table once.
    if (!run(QString("ALTER TABLE %1 %2").arg(table.name, changes.join(", "))))
        return false;
    report->done << QString("Made %1 LONGTEXT in %2.").arg(names.join(", "), table.name);
    return true;
}

// Lists the table's index names in lower case. SQLite's index_list gives the name as its second
// column, so the other two queries select the name twice and row.at(1) fits all three engines.
bool DatabaseTool::indexNames(const QString &table, QStringList *names)
{
    QString statement;
    if (engine() == "sqlite")
        statement = QString("PRAGMA index_list(%1)").arg(table);
    else if (engine() == "postgresql")
        statement = "SELECT indexname, indexname FROM pg_indexes "
                    "WHERE schemaname = current_schema() AND tablename = ?";
    else
        statement = "SELECT DISTINCT INDEX_NAME, INDEX_NAME FROM information_schema.STATISTICS "
                    "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?";
    QList<QVariantList> rows;
    if (!select(statement, engine() == "sqlite" ? QVariantList() : QVariantList{table}, &rows))
        return false;
    names->clear();
    for (const QVariantList &row : rows)
        *names << row.at(1).toString().toLower();
    return true;
}

// Gives each foreign key column as "column>table" in lower case, for instance "unit_id>units", the
// form addReferences() compares with. A key over several columns yields one entry per column.
bool DatabaseTool::foreignKeys(const QString &table, QStringList *keys)
{
    QString statement;
    int columnAt = 0;
    int targetAt = 1;
    if (engine() == "sqlite") {
        statement = QString("PRAGMA foreign_key_list(%1)").arg(table);
        // foreign_key_list returns id, seq, table, from and so on: the referenced table is at 2
        // and the referring column at 3.
        targetAt = 2;
        columnAt = 3;
    } else if (engine() == "postgresql") {
        statement = "SELECT a.attname, t.relname FROM pg_constraint c "
                    "JOIN pg_class r ON r.oid = c.conrelid "
                    "JOIN pg_namespace n ON n.oid = r.relnamespace "
                    "JOIN pg_class t ON t.oid = c.confrelid "
                    "JOIN pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = ANY (c.conkey) "
                    "WHERE c.contype = 'f' AND n.nspname = current_schema() AND r.relname = ?";
    } else {
        statement = "SELECT COLUMN_NAME, REFERENCED_TABLE_NAME "
                    "FROM information_schema.KEY_COLUMN_USAGE "
                    "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? "
                    "AND REFERENCED_TABLE_NAME IS NOT NULL";
    }
    QList<QVariantList> rows;
    if (!select(statement, engine() == "sqlite" ? QVariantList() : QVariantList{table}, &rows))
        return false;
    keys->clear();
    for (const QVariantList &row : rows)
        *keys << (row.at(columnAt).toString() + ">" + row.at(targetAt).toString()).toLower();
    return true;
}

bool DatabaseTool::orphans(const Schema::Table &table, const Schema::Column &column, QString *line)
{
    line->clear();
    QList<QVariantList> rows;
    if (!select(QString("SELECT c.%2, COUNT(*) FROM %1 c WHERE c.%2 IS NOT NULL "
                        "AND NOT EXISTS (SELECT 1 FROM %3 p WHERE p.id = c.%2) "
                        "GROUP BY c.%2 ORDER BY c.%2")
                    .arg(table.name, column.name, column.references),
                {}, &rows))
        return false;
    if (rows.isEmpty())
        return true;
    constexpr int shown = 10;
    qlonglong count = 0;
    QStringList ids;
    for (const QVariantList &row : rows) {
        count += row.at(1).toLongLong();
        if (ids.size() < shown)
            ids << row.at(0).toString();
    }
    QString idList = ids.join(", ");
    if (rows.size() > shown)
        idList += QString(" and %1 more").arg(rows.size() - shown);
    *line = QString("%1.%2: %3 %4 to missing %5 (%6 %7)")
                .arg(table.name, column.name, QString::number(count),
                     count == 1 ? QStringLiteral("row refers") : QStringLiteral("rows refer"), column.references,
                     rows.size() == 1 ? QStringLiteral("id") : QStringLiteral("ids"), idList);
    return true;
}

bool DatabaseTool::addReferences(const Schema::Table &table, UpgradeReport *report)
{
    QStringList existing;
    if (!foreignKeys(table.name, &existing))
        return false;
    QList<const Schema::Column *> added;
    QStringList unreferenced;
    for (const Schema::Column &column : table.columns) {
        if (column.references.isEmpty() || existing.contains(column.name + ">" + column.references))
            continue;
        // Rows are never deleted here: the team decides what an orphan meant.
        QString line;
        if (!orphans(table, column, &line))
            return false;
        if (line.isEmpty()) {
            added << &column;
        } else {
            report->leftUndone << line;
            unreferenced << column.name;
        }
    }
    if (added.isEmpty())
        return true;

    if (engine() == "sqlite") {
        // SQLite cannot add a constraint to a table: the table is made again.
        if (!rebuildSqliteTable(table, unreferenced))
            return false;
        report->done << QString("Rebuilt table %1 to add its references.").arg(table.name);
    }
    for (const Schema::Column *column : added) {
        const QString name = Schema::foreignKeyName(table.name, column->name);
        if (engine() != "sqlite"
            && !run(QString("ALTER TABLE %1 ADD CONSTRAINT %2 FOREIGN KEY (%3) REFERENCES %4(id)")
                        .arg(table.name, name, column->name, column->references)))
            return false;
        report->done
            << QString("Added reference %1: %2.%3 -> %4.").arg(name, table.name, column->name, column->references);
    }
    return true;
}

bool DatabaseTool::rebuildSqliteTable(const Schema::Table &table, const QStringList &unreferenced)
{
    Schema::Table shape = table;
    for (Schema::Column &column : shape.columns) {
        if (unreferenced.contains(column.name))
            column.references.clear();
    }

    // Columns beyond the schema's keep their declared type and their values.
    QList<QVariantList> rows;
    if (!select(QString("PRAGMA table_info(%1)").arg(table.name), {}, &rows))
        return false;
    QStringList copied;
    QStringList extras;
    for (const QVariantList &row : rows) {
        const QString name = row.at(1).toString();
        const QString quoted = "\"" + QString(name).replace("\"", "\"\"") + "\"";
        copied << quoted;
        if (table.column(name.toLower()))
            continue;
        QString definition = quoted;
        if (!row.at(2).toString().isEmpty())
            definition += " " + row.at(2).toString();
        if (row.at(3).toInt() != 0)
            definition += " NOT NULL";
        if (!row.at(4).isNull())
            definition += " DEFAULT " + row.at(4).toString();
        extras << definition;
    }
    // Dropping the old table drops its indexes and triggers: made again
    // from their own statements.
    QList<QVariantList> attached;
    if (!select("SELECT name, sql FROM sqlite_master WHERE tbl_name = ? "
                "AND type IN ('index', 'trigger') AND sql IS NOT NULL",
                {table.name}, &attached))
        return false;
    QStringList attachedNames;
    for (const QVariantList &row : attached)
        attachedNames << row.at(0).toString().toLower();

    // Off outside a transaction only; the old table's children would
    // otherwise lose their parent for a moment.
    if (!run("PRAGMA foreign_keys = OFF"))
        return false;
    if (!m_db.transaction()) {
        m_error = QString("cannot start a transaction: %1").arg(m_db.lastError().text());
        run("PRAGMA foreign_keys = ON");
        return false;
    }
    const QString building = "cardine_new_" + table.name;
    bool ok = run(Schema::createTableStatement(shape, "sqlite", building, extras))
        && run(QString("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(building, copied.join(", "), table.name))
        && run("DROP TABLE " + table.name) && run(QString("ALTER TABLE %1 RENAME TO %2").arg(building, table.name));
    for (int i = 0; ok && i < attached.size(); ++i)
        ok = run(attached.at(i).at(1).toString());
    for (const Schema::Index &index : Schema::indexes(table)) {
        if (ok && !attachedNames.contains(index.name.toLower()))
            ok = run(Schema::createIndexStatement(table.name, index));
    }
    if (ok) {
        QList<QVariantList> broken;
        ok = select(QString("PRAGMA foreign_key_check(%1)").arg(table.name), {}, &broken);
        if (ok && !broken.isEmpty()) {
            m_error = QString("%1 rows of %2 break its references; the table was left as it was")
                          .arg(broken.size())
                          .arg(table.name);
            ok = false;
        }
    }
    ok = DatabaseMaker::endTransaction(m_db, ok, &m_error);
    const QString keep = m_error;
    if (!run("PRAGMA foreign_keys = ON")) {
        m_error = keep.isEmpty() ? m_error : keep + "\n" + m_error;
        return false;
    }
    return ok;
}

bool DatabaseTool::recordVersion(UpgradeReport *report)
{
    if (Schema::version(m_db) == Schema::currentVersion)
        return true;
    // Inside the upgrade's transaction on PostgreSQL, one of its own elsewhere.
    const bool own = engine() != "postgresql" && m_db.transaction();
    bool ok = run(QString("DELETE FROM %1").arg(Schema::versionTable)) && run(Schema::recordVersionStatement());
    if (own)
        ok = DatabaseMaker::endTransaction(m_db, ok, &m_error);
    if (ok)
        report->done << QString("Recorded schema version %1.").arg(Schema::currentVersion);
    return ok;
}

bool DatabaseTool::seedIdCounters(UpgradeReport *report)
{
    // Ids as the trail keeps them, as text: only those that are numbers.
    QString numeric;
    QString asNumber = QStringLiteral("CAST(record_id AS INTEGER)");
    if (engine() == "postgresql") {
        numeric = QStringLiteral("record_id ~ '^[0-9]{1,9}$'");
    } else if (engine() == "mysql") {
        numeric = QStringLiteral("record_id REGEXP '^[0-9]{1,9}$'");
        asNumber = QStringLiteral("CAST(record_id AS UNSIGNED)");
    } else {
        numeric = QStringLiteral("record_id <> '' AND record_id NOT GLOB '*[^0-9]*' AND LENGTH(record_id) <= 9");
    }
    QList<QVariantList> rows;
    if (!select(QString("SELECT table_name, MAX(%1) FROM %2 WHERE %3 GROUP BY table_name")
                    .arg(asNumber, AuditTrail::tableName, numeric),
                {}, &rows))
        return false;
    QHash<QString, qlonglong> highest;
    for (const QVariantList &row : std::as_const(rows))
        highest.insert(row.at(0).toString(), row.at(1).toLongLong());
    int seeded = 0;
    for (const Schema::Table &table : Schema::tables()) {
        const Schema::Column *id = table.column("id");
        if (!id || id->kind != Schema::Kind::Id)
            continue;
        if (!select(QString("SELECT MAX(id) FROM %1").arg(table.name), {}, &rows))
            return false;
        // Every table has its counter's row, which taking an id locks.
        const qlonglong last = std::max(rows.value(0).value(0).toLongLong(), highest.value(table.name));
        QSqlError error;
        if (!RecordIds::record(m_db, table.name, last, &error)) {
            m_error = failure(QString("raising the id counter of %1 to %2").arg(table.name).arg(last), error);
            return false;
        }
        ++seeded;
    }
    report->done
        << QString("Set the id counters of %1 tables above every id they and the audit trail used.").arg(seeded);
    return true;
}
