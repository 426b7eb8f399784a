#include "sqltransaction.h"

#include "currentuser.h"
#include "logging.h"
#include "recordguard.h"
#include "schema.h"
#include "sessionaccess.h"
#include "sqlfailure.h"
#include "sqlsession.h"

#include <QDebug>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Per thread: a worker thread has connections and transactions of its own.
thread_local SqlTransaction *innermost = nullptr;
thread_local const std::atomic<bool> *abandoned = nullptr;

} // namespace

SqlTransaction::Declaration SqlTransaction::currentUser()
{
    return {CurrentUser::id(), CurrentUser::login(), QString()};
}

SqlStatement::Statements SqlTransaction::declarationStatements(const Declaration &declared) const
{
    const QVariant userId = declared.userId.isNull() || !declared.userId.isValid()
        ? QVariant(QMetaType::fromType<int>())
        : QVariant(declared.userId.toInt());
    const QVariant reason = declared.reason.trimmed().isEmpty() ? QVariant(QMetaType::fromType<QString>())
                                                                : QVariant(declared.reason.trimmed());
    if (m_engine == "postgresql") {
        // Transaction-local, as a pooler in transaction mode needs.
        QString statement = QStringLiteral("SELECT set_config('cardine.user_id', ?, true)");
        QVariantList values{userId.isNull() ? QString() : QString::number(userId.toInt())};
        if (!reason.isNull()) {
            statement += QStringLiteral(", set_config('cardine.reason', ?, true)");
            values << reason;
        }
        return {{statement, values}};
    }
    if (m_engine == "mysql")
        // Session variables outlive the transaction: each one sets both.
        return {{QStringLiteral("SET @cardine_user_id = ?, @cardine_reason = ?"), {userId, reason}}};
    if (m_engine == "sqlite")
        return {{QString("INSERT INTO %1 (login, user_id, reason) VALUES (?, ?, ?)").arg(RecordGuard::sessionTable),
                 {declared.login.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(declared.login),
                  userId, reason}}};
    return {};
}

SqlTransaction::SqlTransaction(QSqlDatabase db, const Declaration &declared)
    : m_db(db), m_engine(Schema::engineForDriver(db.driverName()))
{
    m_declaredReason = !declared.reason.trimmed().isEmpty();
    if (!m_db.isOpen()) {
        m_error = QSqlError("the connection is closed", QString(), QSqlError::ConnectionError);
    } else if (!SessionAccess::canWrite()) {
        m_error = QSqlError(SessionAccess::readOnlyReason(), QString(), QSqlError::TransactionError);
    } else if (m_engine == "sqlite") {
        m_open = run("BEGIN IMMEDIATE");
        // A file made before the triggers has no place for the declaration;
        // a refused statement leaves SQLite's transaction as it was.
        if (m_open) {
            QSqlQuery query(m_db);
            QSqlError ignored;
            m_declaredSession = SqlStatement::execAll(query, declarationStatements(declared), &ignored);
        }
    } else if (m_engine == "postgresql") {
        QSqlQuery query(m_db);
        m_open = SqlStatement::execAll(query,
                                       SqlSession::beginStatements(m_db) + declarationStatements(declared)
                                           + CommitOutcome::handleStatements(m_engine),
                                       &m_error);
        if (m_open)
            m_handle = CommitOutcome::readHandle(query, m_engine);
        // A bound refused after BEGIN ran leaves the session in an aborted
        // transaction, which would refuse everything after it.
        if (!m_open)
            query.exec(QStringLiteral("ROLLBACK"));
    } else if (m_engine == "mysql") {
        QSqlQuery query(m_db);
        m_open =
            SqlStatement::execAll(query,
                                  SqlStatement::Statements{{QStringLiteral("START TRANSACTION"), {}}}
                                      + declarationStatements(declared) + CommitOutcome::handleStatements(m_engine),
                                  &m_error);
        if (m_open)
            m_handle = CommitOutcome::readHandle(query, m_engine);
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
    // Does nothing after commit() or an earlier rollback(), as end() has cleared m_open.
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
    // Statements outside any transaction of ours must not carry its reason.
    if (m_declaredReason && m_engine == "mysql" && m_open) {
        QSqlQuery query(m_db);
        query.exec(QStringLiteral("SET @cardine_reason = NULL"));
    }
    m_open = false;
    if (innermost == this)
        innermost = m_outer;
}

void SqlTransaction::setAbandonFlag(const std::atomic<bool> *flag)
{
    // Only the pointer is kept, so the flag must stay alive until another one, or null, is set on
    // this thread.
    abandoned = flag;
}

bool SqlTransaction::isAbandoned()
{
    return abandoned && abandoned->load();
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
    // The declaration is the transaction's only: another program writing
    // the file later is its local user's.
    if (m_declaredSession && !run(QString("DELETE FROM %1").arg(RecordGuard::sessionTable))) {
        qCDebug(storeLog) << "cannot end the declaration:" << m_error.text();
        run("ROLLBACK");
        end();
        return false;
    }
    const bool committed = m_engine == "sqlite" ? run("COMMIT") : m_db.commit();
    if (!committed) {
        if (m_engine != "sqlite")
            m_error = m_db.lastError();
        // A server that said no is an answer; a connection gone is none.
        m_unanswered = m_engine != "sqlite" && SqlFailure::cause(m_error, m_engine) == SqlFailure::ConnectionLost;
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
