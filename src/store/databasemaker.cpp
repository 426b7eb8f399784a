#include "databasemaker.h"

#include "databasesettings.h"
#include "lookupdata.h"
#include "recordguard.h"
#include "recordids.h"
#include "schema.h"
#include "sqlstatement.h"
#include "trailguard.h"
#include "valuetext.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>

namespace {

// Numbers the cleanup connections, so that two of them in one process never share a Qt connection
// name.
std::atomic<int> connectionCounter{0};

QString describe(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    if (value.metaType() == QMetaType::fromType<QDate>())
        return ValueText::dayText(value.toDate());
    if (value.metaType() == QMetaType::fromType<QString>()) {
        QString text = value.toString();
        if (text.size() > 40)
            text = text.left(37) + "...";
        return "'" + text + "'";
    }
    return value.toString();
}

QString failure(const QString &statement, const QSqlError &error)
{
    // Both texts go in through one arg() call, so a %2 inside the statement is not taken for a
    // placeholder.
    return QString("statement failed: %1\n%2").arg(statement, error.text());
}

} // namespace

DatabaseMaker::DatabaseMaker(const QSqlDatabase &db) : m_db(db)
{ }

QList<TableRow> DatabaseMaker::counterRows(const QList<TableRow> &rows)
{
    // Each table's counter starts at the highest id it is made with; taking
    // an id locks the row.
    QHash<QString, qlonglong> highest;
    for (const TableRow &row : rows) {
        const qsizetype at = row.columns.indexOf("id");
        if (at >= 0)
            highest[row.table] = std::max(highest.value(row.table), row.values.value(at).toLongLong());
    }
    QList<TableRow> counters;
    for (const Schema::Table &table : Schema::tables()) {
        const Schema::Column *id = table.column("id");
        if (id && id->kind == Schema::Kind::Id)
            counters.append({RecordIds::tableName, {"table_name", "last_id"}, {table.name, highest.value(table.name)}});
    }
    return counters;
}

// Returns true only when the commit went through. With ok false, *error is left alone, so the
// message of the step that failed survives the rollback. The copy of db still acts on the caller's
// connection, as QSqlDatabase copies share it.
bool DatabaseMaker::endTransaction(QSqlDatabase db, bool ok, QString *error)
{
    if (ok && !db.commit()) {
        *error = QString("commit failed: %1").arg(db.lastError().text());
        ok = false;
    }
    if (!ok)
        db.rollback();
    return ok;
}

QString DatabaseMaker::engine() const
{
    return Schema::engineForDriver(m_db.driverName());
}

bool DatabaseMaker::makeNew()
{
    return make(LookupData::rows(), engine() == "sqlite", true);
}

bool DatabaseMaker::makeWith(const QList<TableRow> &rows, bool guarded)
{
    return make(rows, false, guarded);
}

bool DatabaseMaker::canCreate()
{
    if (!m_db.isOpen()) {
        m_error = QStringLiteral("the database is not open");
        return false;
    }
    if (Schema::createStatements(Schema::engineForDriver(m_db.driverName())).isEmpty()) {
        m_error = QString("no schema for the driver %1").arg(m_db.driverName());
        return false;
    }
    QStringList present = Schema::existingTables(m_db);
    if (m_db.tables().contains(Schema::versionTable, Qt::CaseInsensitive))
        present << Schema::versionTable;
    if (!present.isEmpty()) {
        m_error = QString("the database already holds %1; nothing was changed").arg(present.join(", "));
        return false;
    }
    return true;
}

bool DatabaseMaker::make(const QList<TableRow> &rows, bool withLocalUser, bool guarded)
{
    m_error.clear();
    if (!canCreate())
        return false;

    const bool transactionalDdl = Schema::engineForDriver(m_db.driverName()) != "mysql";
    if (transactionalDdl && !m_db.transaction()) {
        m_error = QString("cannot start a transaction: %1").arg(m_db.lastError().text());
        return false;
    }
    QStringList attempted;
    bool ok = createTables(&attempted);
    const QList<TableRow> all = rows + counterRows(rows);
    // Outlives the rollback: PostgreSQL refuses to free a prepared statement
    // inside an aborted transaction.
    QSqlQuery insert(m_db);
    // Where DDL committed already, the rows still go in one transaction;
    // dropping the tables undoes them anyway if the engine offers none.
    const bool inTransaction = transactionalDdl || (ok && m_db.transaction());
    // The server's record of writes after the rows a database starts with,
    // which have no history; before the local user, whose row has one.
    ok = ok && insertRows(insert, all) && RecordGuard::install(m_db, &m_error) && (!withLocalUser || addLocalUser())
        && storeSettings();
    ok = ok && (!guarded || TrailGuard::install(m_db, &m_error));
    if (ok && inTransaction && !m_db.commit()) {
        m_error = QString("commit failed: %1").arg(m_db.lastError().text());
        ok = false;
    }
    if (!ok) {
        if (inTransaction)
            m_db.rollback();
        if (!transactionalDdl)
            dropTables(attempted);
    }
    return ok;
}

bool DatabaseMaker::storeSettings()
{
    QStringList stored;
    QSqlError error;
    if (DatabaseSettings::storeDefaults(m_db, &stored, &error))
        return true;
    m_error = failure("the settings' defaults", error);
    return false;
}

bool DatabaseMaker::createTables(QStringList *attempted)
{
    static const QRegularExpression createTable("^CREATE TABLE (\\w+)", QRegularExpression::CaseInsensitiveOption);
    QSqlQuery query(m_db);
    for (const QString &statement : Schema::createStatements(Schema::engineForDriver(m_db.driverName()))) {
        // Named before it is sent: a connection lost during the statement
        // leaves unknown whether the server made the table.
        const QRegularExpressionMatch match = createTable.match(statement);
        if (match.hasMatch())
            *attempted << match.captured(1);
        if (!query.exec(statement)) {
            m_error = failure(statement.simplified(), query.lastError());
            return false;
        }
    }
    return true;
}

bool DatabaseMaker::insertRows(QSqlQuery &query, const QList<TableRow> &rows)
{
    QString prepared;
    for (const TableRow &row : rows) {
        const QString statement = QString("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(row.table, row.columns.join(", "),
                                           QStringList(row.columns.size(), QStringLiteral("?")).join(", "));
        // On a server the values go as SqlStatement writes them, which no
        // server setting reads otherwise.
        if (engine() != "sqlite") {
            if (!SqlStatement::exec(query, statement, row.values)) {
                QStringList values;
                for (const QVariant &value : row.values)
                    values << describe(value);
                m_error = failure(statement + " with (" + values.join(", ") + ")", query.lastError());
                return false;
            }
            continue;
        }
        // Rows come grouped by table: prepare once per run of equal shape.
        if (statement != prepared) {
            if (!query.prepare(statement)) {
                m_error = failure(statement, query.lastError());
                return false;
            }
            prepared = statement;
        }
        for (int i = 0; i < row.values.size(); ++i)
            query.bindValue(i, row.values.at(i));
        if (!query.exec()) {
            QStringList values;
            for (const QVariant &value : row.values)
                values << describe(value);
            m_error = failure(statement + " with (" + values.join(", ") + ")", query.lastError());
            return false;
        }
    }
    return true;
}

void DatabaseMaker::dropTables(const QStringList &attempted)
{
    QStringList left = attempted;
    QStringList problems;
    if (!dropExisting(m_db, &left, &problems)) {
        // The failure may be the connection itself, which then cannot drop
        // anything: a new one to the same database can.
        const QString name = QString("cardine-db-cleanup-%1").arg(connectionCounter++);
        {
            QSqlDatabase fresh = QSqlDatabase::cloneDatabase(m_db, name);
            if (fresh.open()) {
                // A session the server has not yet seen end may still hold
                // the tables; better a list of them than a wait without end.
                QSqlQuery(fresh).exec(QStringLiteral("SET SESSION lock_wait_timeout = 30"));
                problems.clear();
                dropExisting(fresh, &left, &problems);
            } else {
                problems << QString("cannot connect again to drop them: %1").arg(fresh.lastError().text());
            }
            fresh.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    if (left.isEmpty())
        return;
    QStringList drops;
    for (auto it = left.crbegin(); it != left.crend(); ++it)
        drops << QString("  DROP TABLE IF EXISTS %1;").arg(*it);
    m_error += "\n" + problems.join("\n")
        + QString("\nThis run made tables it could not drop again; left behind, as far as "
                  "is known: %1. Drop them (children first) with:\n%2")
              .arg(left.join(", "), drops.join("\n"));
}

bool DatabaseMaker::dropExisting(QSqlDatabase db, QStringList *tables, QStringList *problems)
{
    QSqlQuery query(db);
    // A connection that cannot answer would list no table at all.
    if (!query.exec(QStringLiteral("SELECT 1"))) {
        problems->append(QString("the connection is lost: %1").arg(query.lastError().text()));
        return false;
    }
    query.finish();
    const QStringList present = db.tables();
    QStringList left;
    // Children first: their references would refuse the parent's drop.
    for (auto it = tables->crbegin(); it != tables->crend(); ++it) {
        if (!present.contains(*it, Qt::CaseInsensitive))
            continue;
        if (!query.exec("DROP TABLE " + *it)) {
            left.prepend(*it);
            problems->append(QString("could not drop %1 again: %2").arg(*it, query.lastError().text()));
        }
    }
    *tables = left;
    return left.isEmpty();
}

bool DatabaseMaker::addLocalUser(bool *added)
{
    if (added)
        *added = false;
    QSqlQuery existing(m_db);
    existing.prepare("SELECT COUNT(*) FROM utilisateurs WHERE id = ?");
    existing.addBindValue(localUserId);
    if (!existing.exec() || !existing.next()) {
        m_error = failure("SELECT COUNT(*) FROM utilisateurs", existing.lastError());
        return false;
    }
    const bool present = existing.value(0).toLongLong() > 0;
    existing.finish();
    if (present)
        return true;
    // The account's name, as a first login on a server would be named.
    QString pseudo = qEnvironmentVariable("USER");
    if (pseudo.isEmpty())
        pseudo = qEnvironmentVariable("USERNAME");
    if (pseudo.isEmpty())
        pseudo = QStringLiteral("local");
    // In the making's transaction, or one of its own (an upgrade of a
    // file); the server's triggers, when there, record it.
    const bool own = engine() == "sqlite" && m_db.transaction();
    QSqlQuery query(m_db);
    // The trail names the tool that made the row, as Cardine's writes
    // name their user (SqlTransaction's declaration).
    const bool declared =
        query.exec(QString("INSERT INTO %1 (login) VALUES ('cardine-db')").arg(RecordGuard::sessionTable));
    query.prepare("INSERT INTO utilisateurs (id, pseudo) VALUES (?, ?)");
    query.addBindValue(localUserId);
    query.addBindValue(pseudo);
    bool ok = query.exec();
    if (!ok)
        m_error = failure("INSERT INTO utilisateurs (id, pseudo)", query.lastError());
    if (declared && !query.exec(QString("DELETE FROM %1").arg(RecordGuard::sessionTable)) && ok) {
        m_error = failure("DELETE FROM cardine_session", query.lastError());
        ok = false;
    }
    if (own)
        ok = endTransaction(m_db, ok, &m_error);
    if (!ok)
        return false;
    if (added)
        *added = true;
    return true;
}
