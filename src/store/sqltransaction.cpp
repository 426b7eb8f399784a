#include "sqltransaction.h"

#include "schema.h"
#include "sessionaccess.h"
#include "sqlsession.h"
#include "logging.h"

#include <QDebug>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Per thread: a worker thread has connections and transactions of its own.
thread_local SqlTransaction *innermost = nullptr;
thread_local const std::atomic<bool> *abandoned = nullptr;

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
    } else if (m_engine == "postgresql") {
        QSqlQuery query(m_db);
        m_open = SqlStatement::execAll(query, SqlSession::beginStatements(m_db), &m_error);
        // A bound refused after BEGIN ran leaves the session in an aborted
        // transaction, which would refuse everything after it.
        if (!m_open)
            query.exec(QStringLiteral("ROLLBACK"));
    } else {
        m_open = m_db.transaction();
        if (!m_open)
            m_error = m_db.lastError();
    }
    if (m_open) {
        m_outer = innermost;
        innermost = this;
    } else {
        qCDebug(storeLog) << "cannot begin a transaction:" << m_error.text();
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

void SqlTransaction::setAbandonFlag(const std::atomic<bool> *flag)
{
    abandoned = flag;
}

bool SqlTransaction::commit()
{
    if (!m_open)
        return false;
    if (abandoned && abandoned->load()) {
        rollback();
        m_error = QSqlError(QStringLiteral("the wait for this work was given up: nothing was stored"), QString(),
                            QSqlError::TransactionError);
        return false;
    }
    const bool committed = m_engine == "sqlite" ? run("COMMIT") : m_db.commit();
    if (!committed) {
        if (m_engine != "sqlite")
            m_error = m_db.lastError();
        qCDebug(storeLog) << "cannot commit:" << m_error.text();
        if (m_engine == "sqlite")
            run("ROLLBACK");
        else
            m_db.rollback();
    }
    end();
    return committed;
}

void SqlTransaction::rollback()
{
    if (!m_open)
        return;
    const bool rolledBack = m_engine == "sqlite" ? run("ROLLBACK") : m_db.rollback();
    if (!rolledBack)
        qCDebug(storeLog) << "cannot roll back:" << (m_engine == "sqlite" ? m_error : m_db.lastError()).text();
    end();
}
