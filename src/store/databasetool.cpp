/*
 * Opens a database by its settings, or takes a connection already open, and creates the schema in
 * it with or without demonstration rows. init() and demo() both go through initWith(), which
 * checks that the database is free, creates the tables, inserts the rows and commits, or undoes
 * what was done. m_ownConnection tells the two kinds of connection apart: it is empty for one
 * received from outside, which close() leaves alone. The outcome is a bool, with the reason in
 * m_error.
 */
#include "databasetool.h"

#include "schema.h"

#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace {

// Gives each opened connection its own name, so that several tools can live side by side in one
// process.
std::atomic<int> connectionCounter{0};

// Makes a value readable in insertRows()'s error message. Long strings are cut so that the message
// stays short: 50 characters become 37 and three dots, 40 in all.
QString describe(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    if (value.metaType() == QMetaType::fromType<QDate>())
        return value.toDate().toString(Qt::ISODate);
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
    return QString("statement failed: %1\n%2").arg(statement, error.text());
}

} // namespace

DatabaseTool::DatabaseTool(const QSqlDatabase &db)
    : m_db(db)
{
}

DatabaseTool::~DatabaseTool()
{
    // Removes a connection made by open(); one passed to the constructor stays open for its owner.
    close();
}

void DatabaseTool::close()
{
    if (m_ownConnection.isEmpty())
        return;
    m_db.close();
    // m_db must let go of the connection before removeDatabase(), or Qt warns that it is still in
    // use. The name is cleared last, which makes a second close() do nothing.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_ownConnection);
    m_ownConnection.clear();
}

bool DatabaseTool::open(const Settings &settings, Access access)
{
    // A tool can be opened again: its earlier connection goes first, before the new name
    // overwrites the one needed to remove it.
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
    // Checked ahead of the driver so that the message names the absent file. With other access the
    // file may be absent, as SQLite creates it on opening.
    if (sqlite && access == Access::ReadOnly && !QFileInfo::exists(settings.database)) {
        m_error = QString("no such database file: %1").arg(settings.database);
        return false;
    }

    m_ownConnection = QString("cardine-db-%1").arg(connectionCounter++);
    m_db = QSqlDatabase::addDatabase(settings.driver, m_ownConnection);
    m_db.setDatabaseName(settings.database);
    // Fields left empty, or a port of 0 or less, are not set, so the driver's defaults apply.
    if (!settings.host.isEmpty())
        m_db.setHostName(settings.host);
    if (settings.port > 0)
        m_db.setPort(settings.port);
    if (!settings.user.isEmpty())
        m_db.setUserName(settings.user);
    m_db.setPassword(settings.password);
    if (sqlite && access == Access::ReadOnly)
        m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));

    if (!m_db.open()) {
        QString where = settings.database;
        if (!sqlite) {
            where = QString("%1 on %2").arg(settings.database,
                                            settings.host.isEmpty() ? "localhost" : settings.host);
            if (settings.port > 0)
                where += ":" + QString::number(settings.port);
        }
        // The driver's error is read before close(), which replaces m_db. For a server the place
        // reads like stock on db1:5432; for SQLite it is the path alone.
        m_error = QString("cannot open %1: %2").arg(where, m_db.lastError().text());
        close();
        return false;
    }
    return true;
}

bool DatabaseTool::init()
{
    // No rows: the tables are made and left as the schema's statements leave them.
    return initWith({});
}

bool DatabaseTool::demo()
{
    return initWith(DemoData::rows());
}

QStringList DatabaseTool::missing() const
{
    return Schema::missing(m_db);
}

bool DatabaseTool::canCreate()
{
    if (!m_db.isOpen()) {
        m_error = QStringLiteral("the database is not open");
        return false;
    }
    // An empty list of statements means that the schema does not cover this driver's engine.
    // Stopping here keeps initWith() from succeeding without having made a table.
    if (Schema::createStatements(Schema::engineForDriver(m_db.driverName())).isEmpty()) {
        m_error = QString("no schema for the driver %1").arg(m_db.driverName());
        return false;
    }
    const QStringList present = Schema::existingTables(m_db);
    if (!present.isEmpty()) {
        m_error = QString("the database already holds %1; nothing was changed")
                      .arg(present.join(", "));
        return false;
    }
    return true;
}

// Tables and rows succeed or fail together. Where the engine can roll back a CREATE, one
// transaction covers both; on MySQL a transaction covers the rows, and the tables are dropped by
// name.
bool DatabaseTool::initWith(const QList<DemoData::Row> &rows)
{
    m_error.clear();
    if (!canCreate())
        return false;

    const bool transactionalDdl = Schema::engineForDriver(m_db.driverName()) != "mysql";
    if (transactionalDdl && !m_db.transaction()) {
        m_error = QString("cannot start a transaction: %1").arg(m_db.lastError().text());
        return false;
    }
    QStringList created;
    bool ok = createTables(&created);
    // Outlives the rollback: PostgreSQL refuses to free a prepared statement
    // inside an aborted transaction.
    QSqlQuery insert(m_db);
    // Where DDL committed already, the rows still go in one transaction;
    // dropping the tables undoes them anyway if the engine offers none.
    const bool inTransaction = transactionalDdl || (ok && !rows.isEmpty() && m_db.transaction());
    // Skipped when the tables failed, so that m_error still tells of the CREATE that went wrong.
    ok = ok && insertRows(insert, rows);
    if (ok && inTransaction && !m_db.commit()) {
        m_error = QString("commit failed: %1").arg(m_db.lastError().text());
        ok = false;
    }
    if (!ok) {
        if (inTransaction)
            m_db.rollback();
        if (!transactionalDdl)
            dropTables(created);
    }
    return ok;
}

bool DatabaseTool::createTables(QStringList *created)
{
    // Captures the word right after CREATE TABLE, so the schema must put the table's name there,
    // unquoted. Statements that do not match are executed all the same.
    static const QRegularExpression createTable("^CREATE TABLE (\\w+)",
                                                QRegularExpression::CaseInsensitiveOption);
    QSqlQuery query(m_db);
    for (const QString &statement :
         Schema::createStatements(Schema::engineForDriver(m_db.driverName()))) {
        if (!query.exec(statement)) {
            m_error = failure(statement.simplified(), query.lastError());
            return false;
        }
        // Recorded after the statement succeeded, so the list holds tables this run made, in order
        // of creation.
        const QRegularExpressionMatch match = createTable.match(statement);
        if (match.hasMatch())
            *created << match.captured(1);
    }
    return true;
}

bool DatabaseTool::insertRows(QSqlQuery &query, const QList<DemoData::Row> &rows)
{
    // Empty at first, so the first row is always prepared. Rows that alternate between two tables
    // would still work, with a new prepare for each.
    QString prepared;
    for (const DemoData::Row &row : rows) {
        const QString statement =
            QString("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(row.table, row.columns.join(", "),
                     QStringList(row.columns.size(), QStringLiteral("?")).join(", "));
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

// Goes backwards so that tables referring to others go before those they refer to. A refused drop
// is added to m_error below the original failure, and the loop carries on with the rest.
void DatabaseTool::dropTables(const QStringList &created)
{
    QSqlQuery query(m_db);
    for (auto it = created.crbegin(); it != created.crend(); ++it) {
        if (!query.exec("DROP TABLE " + *it))
            m_error += QString("\ncould not drop %1 again: %2").arg(*it, query.lastError().text());
    }
}
