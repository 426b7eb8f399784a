#include "recordreviews.h"

#include "audittrail.h"
#include "fieldstates.h"
#include "recordtransaction.h"
#include "store/databasesettings.h"
#include "store/schema.h"
#include "store/serverrefusal.h"
#include "store/sqlstatement.h"
#include "store/valuetext.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QString engineOf(const QSqlDatabase &db)
{
    return Schema::engineForDriver(db.driverName());
}

QString tr(const char *text)
{
    return QCoreApplication::translate("RecordReviews", text);
}

QVariant nullText()
{
    return QVariant(QMetaType::fromType<QString>());
}

} // namespace

RecordReviews::RecordReviews(const QString &table, const QVariant &userId, const QString &login, QSqlDatabase db,
                             TransactionRetry::Waiter *waiter)
    : m_db(db), m_table(table), m_userId(userId), m_login(login), m_waiter(waiter)
{ }

RecordReviews::Outcome RecordReviews::verify(int id, const QMap<QString, QString> &fields)
{
    return run(Step::Verify, id, fields, QString());
}

RecordReviews::Outcome RecordReviews::lock(int id)
{
    return run(Step::Lock, id, {}, QString());
}

RecordReviews::Outcome RecordReviews::unlock(int id, const QString &reason)
{
    return run(Step::Unlock, id, {}, reason);
}

RecordReviews::Outcome RecordReviews::run(Step step, int id, const QMap<QString, QString> &fields,
                                          const QString &reason)
{
    m_unanswered = CommitOutcome::Handle();
    return TransactionRetry::retried(m_waiter, Outcome::Failed, &m_error, [&] {
        m_refusal.clear();
        return once(step, id, fields, reason);
    });
}

RecordReviews::Outcome RecordReviews::once(Step step, int id, const QMap<QString, QString> &fields,
                                           const QString &reason)
{
    m_review = Review();
    // An unlock's reason is declared for the trail's row of it. Every
    // refusal comes once the record is locked and read: it answers the
    // review as stored, which the form shows in place of what it showed.
    RecordTransaction transaction(m_table, {m_userId, m_login, step == Step::Unlock ? reason.trimmed() : QString()},
                                  m_db);
    QMap<QString, QVariant> states;
    if (!transaction.lock(id, &m_error, step == Step::Verify ? &states : nullptr))
        return Outcome::Failed;
    if (!transaction.found())
        return Outcome::Missing;
    const Review review = transaction.review();
    m_review = review;
    if (step != Step::Verify) {
        bool may = false;
        QString group;
        if (!mayLock(m_db, &may, &group, &m_error))
            return Outcome::Failed;
        if (!may) {
            m_refusal =
                tr("Seuls les membres du groupe « %1 » peuvent verrouiller ou déverrouiller une fiche.").arg(group);
            return Outcome::Refused;
        }
    }
    if (step == Step::Unlock && review.locked() && reason.trimmed().isEmpty()) {
        m_refusal = tr("Dites pourquoi la fiche est déverrouillée.");
        return Outcome::Refused;
    }
    int open = 0;
    if (step != Step::Unlock && !openQuestions(m_db, m_table, id, &open, &m_error))
        return Outcome::Failed;

    Mark mark = Mark::Verified;
    switch (step) {
    case Step::Verify: {
        if (review.locked()) {
            m_refusal = lockedText(review);
            return Outcome::Refused;
        }
        QStringList notValid;
        for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
            if (states.value(it.key()).isNull() || !FieldStates::complete(states.value(it.key()).toInt()))
                notValid << it.value();
        }
        if (!notValid.isEmpty()) {
            m_refusal = tr("Ces champs ne sont ni valides ni sans objet : %1.").arg(notValid.join(", "));
            return Outcome::Refused;
        }
        if (open > 0) {
            m_refusal = tr("%1 question(s) de la fiche ne sont pas fermées.").arg(open);
            return Outcome::Refused;
        }
        mark = Mark::Verified;
        break;
    }
    case Step::Lock:
        if (review.locked()) {
            m_refusal = lockedText(review);
            return Outcome::Refused;
        }
        if (open > 0) {
            m_refusal = tr("%1 question(s) de la fiche ne sont pas fermées.").arg(open);
            return Outcome::Refused;
        }
        mark = Mark::Locked;
        break;
    case Step::Unlock:
        if (!review.locked()) {
            m_refusal = tr("La fiche n'est pas verrouillée.");
            return Outcome::Refused;
        }
        mark = Mark::Locked;
        break;
    }
    // On a server the marks go through the owner's routines, which check
    // the rule again for anyone who calls them; an SQLite file is its
    // local user's, who writes them.
    const QString engine = engineOf(m_db);
    if (engine == "postgresql" || engine == "mysql") {
        const QString call = engine == "postgresql" ? QStringLiteral("SELECT") : QStringLiteral("CALL");
        std::pair<QString, QVariantList> routine;
        switch (step) {
        case Step::Verify:
            routine = {call + " cardine_verify(?, ?, ?)", {m_table, id, QStringList(fields.keys()).join(',')}};
            break;
        case Step::Lock:
            routine = {call + " cardine_lock(?, ?)", {m_table, id}};
            break;
        case Step::Unlock:
            routine = {call + " cardine_unlock(?, ?, ?)", {m_table, id, reason.trimmed()}};
            break;
        }
        QSqlQuery query(m_db);
        query.setForwardOnly(true);
        QSqlError error;
        if (!SqlStatement::execAll(query, {routine, readStatement(m_table, id)}, &error)) {
            const ServerRefusal refusal(error);
            if (refusal.isRefusal()) {
                m_refusal = refusal.sentence();
                return Outcome::Refused;
            }
            m_error = error;
            return Outcome::Failed;
        }
        m_review = Review();
        if (query.next())
            m_review = fromColumns({query.value(0), query.value(1), query.value(2), query.value(3)});
    } else {
        const bool stored = review.verified() || review.locked();
        if (!setMark(m_db, m_table, id, mark, step == Step::Unlock ? QString() : m_login, stored, &m_error))
            return Outcome::Failed;
        if (!read(m_db, m_table, id, &m_review, &m_error))
            return Outcome::Failed;
    }
    if (!transaction.commit(&m_error, &m_unanswered))
        return Outcome::Failed;
    return Outcome::Done;
}

std::pair<QString, QVariantList> RecordReviews::readStatement(const QString &table, int id)
{
    return {QString("SELECT verified_login, verified_at, locked_login, locked_at FROM %1 WHERE table_name=? AND "
                    "record_id=?")
                .arg(tableName),
            {table, id}};
}

bool RecordReviews::setMark(const QSqlDatabase &db, const QString &table, int id, Mark mark, const QString &login,
                            bool stored, QSqlError *error)
{
    const QString column = mark == Mark::Verified ? QStringLiteral("verified") : QStringLiteral("locked");
    // The server's clock stamps each mark, as it does the trail.
    const QString at = login.isEmpty() ? QStringLiteral("NULL") : AuditTrail::nowExpression(db);
    const QVariant who = login.isEmpty() ? nullText() : QVariant(login);
    QSqlQuery query(db);
    bool ok = stored
        ? SqlStatement::exec(
            query,
            QString("UPDATE %1 SET %2_login=?, %2_at=%3 WHERE table_name=? AND record_id=?").arg(tableName, column, at),
            {who, table, id})
        : login.isEmpty()
            || SqlStatement::exec(query,
                                  QString("INSERT INTO %1 (table_name, record_id, %2_login, %2_at) "
                                          "VALUES (?, ?, ?, %3)")
                                      .arg(tableName, column, at),
                                  {table, id, who});
    // A row left with neither mark goes.
    if (ok && stored && login.isEmpty())
        ok = SqlStatement::exec(query,
                                QString("DELETE FROM %1 WHERE table_name=? AND record_id=? AND locked_at IS NULL "
                                        "AND verified_at IS NULL")
                                    .arg(tableName),
                                {table, id});
    if (!ok)
        *error = query.lastError();
    return ok;
}

bool RecordReviews::read(const QSqlDatabase &db, const QString &table, int id, Review *review, QSqlError *error)
{
    *review = Review();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    const auto [statement, values] = readStatement(table, id);
    if (!SqlStatement::exec(query, statement, values)) {
        *error = query.lastError();
        return false;
    }
    if (query.next())
        *review = fromColumns({query.value(0), query.value(1), query.value(2), query.value(3)});
    return true;
}

bool RecordReviews::stepLanded(const QSqlDatabase &db, const QString &table, int id, const Review &before, bool *landed,
                               QSqlError *error)
{
    Review stored;
    if (!read(db, table, id, &stored, error))
        return false;
    *landed = stored.verified() != before.verified() || stored.locked() != before.locked();
    return true;
}

RecordReviews::Review RecordReviews::fromColumns(const QVariantList &columns)
{
    Review review;
    if (!columns.value(1).isNull()) {
        review.verifiedLogin = columns.value(0).toString();
        review.verifiedAt = ValueText::utcTime(columns.value(1));
    }
    if (!columns.value(3).isNull()) {
        review.lockedLogin = columns.value(2).toString();
        review.lockedAt = ValueText::utcTime(columns.value(3));
    }
    return review;
}

bool RecordReviews::openQuestions(const QSqlDatabase &db, const QString &table, int id, int *count, QSqlError *error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!SqlStatement::exec(query, "SELECT COUNT(*) FROM questions WHERE table_name=? AND record_id=? AND status<>2",
                            {table, id})
        || !query.next()) {
        *error = query.lastError();
        return false;
    }
    *count = query.value(0).toInt();
    return true;
}

bool RecordReviews::mayLock(const QSqlDatabase &db, bool *may, QString *group, QSqlError *error)
{
    *may = false;
    if (!DatabaseSettings::value(db, DatabaseSettings::lockGroup, group, error))
        return false;
    const QString engine = engineOf(db);
    if (engine == "sqlite") {
        *may = true;
        return true;
    }
    if (group->isEmpty())
        return true;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    const QString statement = engine == "postgresql"
        ? "SELECT COUNT(*) FROM pg_roles WHERE rolname=? AND pg_has_role(current_user, oid, 'MEMBER')"
        : "SELECT COUNT(*) FROM information_schema.APPLICABLE_ROLES WHERE ROLE_NAME=?";
    if (!SqlStatement::exec(query, statement, {*group}) || !query.next()) {
        *error = query.lastError();
        return false;
    }
    *may = query.value(0).toInt() > 0;
    return true;
}

bool RecordReviews::groups(const QSqlDatabase &db, QStringList *groups, QSqlError *error)
{
    groups->clear();
    const QString engine = engineOf(db);
    if (engine == "sqlite")
        return true;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    const QString statement = engine == "postgresql"
        ? "SELECT rolname FROM pg_roles WHERE rolname <> current_user "
          "AND rolname NOT LIKE 'pg!_%' ESCAPE '!' AND pg_has_role(current_user, oid, 'MEMBER') "
          "ORDER BY rolname"
        : "SELECT DISTINCT ROLE_NAME FROM information_schema.APPLICABLE_ROLES ORDER BY 1";
    if (!query.exec(statement)) {
        *error = query.lastError();
        return false;
    }
    while (query.next())
        *groups << query.value(0).toString();
    return true;
}

QString RecordReviews::lockedText(const Review &review)
{
    return ServerRefusal::lockedText(review.lockedLogin, review.lockedAt);
}
