#include "sqltransaction.h"

#include "schema.h"
#include "sessionaccess.h"
#include "sqlsession.h"

#include <QDebug>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Per thread: a worker thread has connections and transactions of its own.
thread_local SqlTransaction *innermost = nullptr;

// The advisory lock space of the program on PostgreSQL; the second key is
// the table's checksum, stable across processes and versions.
constexpr int advisoryClass = 0x43415244; // "CARD"

// How long a client waits for another one's id allocation on MySQL, as
// for any other lock.
constexpr int namedLockSeconds = SqlSession::lockWaitSeconds;

} // namespace

SqlTransaction::SqlTransaction(QSqlDatabase db)
    : m_db(db), m_engine(Schema::engineForDriver(db.driverName()))
{
    if (!m_db.isOpen()) {
        m_error = QSqlError("the connection is closed", QString(), QSqlError::ConnectionError);
    } else if (!SessionAccess::canWrite()) {
        m_error = QSqlError(SessionAccess::readOnlyReason(), QString(), QSqlError::TransactionError);
    } else if (m_engine == "sqlite") {
        m_open = run("BEGIN IMMEDIATE");
    } else {
        m_open = m_db.transaction();
        if (!m_open)
            m_error = m_db.lastError();
    }
    if (m_open) {
        m_outer = innermost;
        innermost = this;
    } else {
        qDebug() << "cannot begin a transaction:" << m_error.text();
    }
}

SqlTransaction::~SqlTransaction()
{
    rollback();
}

SqlTransaction *SqlTransaction::current()
{
    return innermost;
}

bool SqlTransaction::run(const QString &statement)
{
    QSqlQuery query(m_db);
    if (query.exec(statement))
        return true;
    m_error = query.lastError();
    return false;
}

void SqlTransaction::end()
{
    m_open = false;
    if (innermost == this)
        innermost = m_outer;
}

bool SqlTransaction::commit()
{
    if (!m_open)
        return false;
    const bool committed = m_engine == "sqlite" ? run("COMMIT") : m_db.commit();
    if (!committed) {
        if (m_engine != "sqlite")
            m_error = m_db.lastError();
        qDebug() << "cannot commit:" << m_error.text();
        if (m_engine == "sqlite")
            run("ROLLBACK");
        else
            m_db.rollback();
    }
    releaseNamedLocks();
    end();
    return committed;
}

void SqlTransaction::rollback()
{
    if (!m_open)
        return;
    const bool rolledBack = m_engine == "sqlite" ? run("ROLLBACK") : m_db.rollback();
    if (!rolledBack)
        qDebug() << "cannot roll back:" << (m_engine == "sqlite" ? m_error : m_db.lastError()).text();
    releaseNamedLocks();
    end();
}

bool SqlTransaction::lockIds(const QString &table)
{
    if (!m_open)
        return false;
    if (m_lockedTables.contains(table) || m_engine == "sqlite")
        return true;
    QSqlQuery query(m_db);
    if (m_engine == "postgresql") {
        query.prepare("SELECT pg_advisory_xact_lock(?, ?)");
        query.addBindValue(advisoryClass);
        query.addBindValue(int(qChecksum(table.toUtf8())));
        if (!query.exec()) {
            m_error = query.lastError();
            return false;
        }
    } else if (m_engine == "mysql") {
        // Named locks are server-wide: the database name keeps two
        // databases of one server apart. 64 characters at most.
        const QString name = QString("cardine.%1.%2").arg(m_db.databaseName().left(24), table).left(64);
        // Released at the end whatever the answer: a cluster node may grant
        // the lock and still report on this statement that it rolled the
        // transaction back. A lock the session kept that way is reused, not
        // taken twice (named locks count), so that one release frees it.
        m_namedLocks << name;
        query.prepare("SELECT IF(IS_USED_LOCK(?) = CONNECTION_ID(), 1, GET_LOCK(?, ?))");
        query.addBindValue(name);
        query.addBindValue(name);
        query.addBindValue(namedLockSeconds);
        if (!query.exec() || !query.next()) {
            m_error = query.lastError();
            return false;
        }
        if (query.value(0).toInt() != 1) {
            m_error = QSqlError(QString("another client holds the ids of %1").arg(table),
                                QStringLiteral("lock wait timeout"), QSqlError::TransactionError,
                                QStringLiteral("1205"));
            return false;
        }
    }
    m_lockedTables << table;
    return true;
}

void SqlTransaction::releaseNamedLocks()
{
    QSqlQuery query(m_db);
    for (const QString &name : std::as_const(m_namedLocks)) {
        query.prepare("SELECT RELEASE_LOCK(?)");
        query.addBindValue(name);
        // Once more after a failure: the first statement after a rollback
        // may only carry the rollback's error, and a lock kept would hold
        // back the ids of this table for every other client.
        if (!query.exec() && !query.exec())
            qDebug() << "cannot release" << name << query.lastError().text();
    }
    m_namedLocks.clear();
    m_lockedTables.clear();
}
