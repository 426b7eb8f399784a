#include "commitoutcome.h"

#include "schema.h"

#include <QSqlQuery>
#include <QVariant>

SqlStatement::Statements CommitOutcome::handleStatements(const QString &engine)
{
    if (engine == "postgresql")
        return {{QStringLiteral("SELECT txid_current(), pg_backend_pid(), COALESCE(inet_server_addr()::text, 'local') "
                                "|| '/' || (SELECT system_identifier FROM pg_control_system())"),
                 {}}};
    if (engine == "mysql")
        return {{QStringLiteral("SELECT 0, CONNECTION_ID(), CONCAT(@@hostname, ':', @@port, '/', @@server_id)"), {}}};
    return {};
}

CommitOutcome::Handle CommitOutcome::readHandle(QSqlQuery &query, const QString &engine)
{
    Handle handle;
    if (!query.next())
        return handle;
    handle.engine = engine;
    handle.transaction = query.value(0).toLongLong();
    handle.session = query.value(1).toLongLong();
    handle.server = query.value(2).toString();
    return handle;
}

CommitOutcome::State CommitOutcome::ask(const QSqlDatabase &db, const Handle &handle, QSqlError *error)
{
    if (!handle.isValid())
        return State::Unknown;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (handle.engine == "postgresql") {
        // A standby promoted meanwhile has the transactions the old primary
        // sent it, under the same ids, and the same system identifier.
        if (!query.exec(QString("SELECT txid_status(%1), (SELECT system_identifier FROM pg_control_system())::text")
                            .arg(handle.transaction))
            || !query.next()) {
            *error = query.lastError();
            return State::Unknown;
        }
        if (!handle.server.endsWith("/" + query.value(1).toString()))
            return State::Unknown;
        const QString status = query.value(0).toString();
        if (status == "committed")
            return State::Committed;
        if (status == "aborted")
            return State::RolledBack;
        if (status == "in progress")
            return State::Pending;
        return State::Unknown;
    }
    if (handle.engine == "mysql") {
        if (!query.exec(QString("SELECT CONCAT(@@hostname, ':', @@port, '/', @@server_id), "
                                "(SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1)")
                            .arg(handle.session))
            || !query.next()) {
            *error = query.lastError();
            return State::Unknown;
        }
        // Another node of a cluster does not see the session.
        if (query.value(0).toString() != handle.server)
            return State::Unknown;
        return query.value(1).toLongLong() > 0 ? State::Pending : State::Unknown;
    }
    return State::Unknown;
}
