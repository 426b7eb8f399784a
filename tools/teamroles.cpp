#include "teamroles.h"

#include "store/databasesettings.h"
#include "store/recordguard.h"
#include "study/fieldquestions.h"
#include "study/recordreviews.h"

#include "store/recordids.h"
#include "store/schema.h"
#include "store/sqlstatement.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

const QStringList tableRights = {"SELECT", "INSERT", "UPDATE", "DELETE"};

// Names go into GRANT statements, which take no bound values: only names
// that need no quoting, lower case for roles (PostgreSQL folds them).
bool plainRole(const QString &name)
{
    static const QRegularExpression plain("^[a-z_][a-z0-9_]{0,62}$");
    return plain.match(name).hasMatch();
}

// user, or on MariaDB user@host.
bool plainAccount(const QString &name, bool withHost)
{
    static const QRegularExpression user("^[A-Za-z_][A-Za-z0-9_]{0,62}$");
    static const QRegularExpression host("^[A-Za-z0-9_.%:-]{1,255}$");
    const QStringList parts = name.split('@');
    if (parts.size() > (withHost ? 2 : 1) || !user.match(parts.first()).hasMatch())
        return false;
    return parts.size() == 1 || host.match(parts.last()).hasMatch();
}

} // namespace

TeamRoles::TeamRoles(QSqlDatabase db, const QString &team)
    : m_db(db), m_team(team.isEmpty() ? QString(defaultTeam) : team)
{ }

QString TeamRoles::engine() const
{
    return Schema::engineForDriver(m_db.driverName());
}

QStringList TeamRoles::tables() const
{
    return Schema::tableNames() << Schema::versionTable;
}

QStringList TeamRoles::neededRights(const QString &table, bool reader)
{
    // The settings are an administrator's; messages, like the trail, are
    // only ever added.
    // The trail and the reviews are written by the server's triggers and
    // routines alone (RecordGuard); an id counter is raised, never lowered.
    if (reader || table == Schema::versionTable || table == DatabaseSettings::tableName || table == "audit_trail"
        || table == RecordReviews::tableName)
        return {"SELECT"};
    if (table == RecordIds::tableName)
        return {"SELECT", "INSERT", "UPDATE"};
    if (table == FieldQuestions::messagesTable)
        return {"SELECT", "INSERT"};
    if (table == FieldQuestions::tableName)
        return {"SELECT", "INSERT", "UPDATE"};
    return tableRights;
}

bool TeamRoles::run(const QString &statement, bool noGrantIsFine)
{
    QSqlQuery query(m_db);
    if (query.exec(statement))
        return true;
    // MariaDB will not take back what was never given (1141, 1147; a role,
    // 1962; a routine, 1403).
    static const QStringList notGiven = {"1141", "1147", "1962", "1403"};
    if (noGrantIsFine && notGiven.contains(query.lastError().nativeErrorCode()))
        return true;
    m_error = statement + ": " + query.lastError().text();
    return false;
}

QString TeamRoles::account(const QString &name) const
{
    if (engine() == "postgresql")
        return '"' + name + '"';
    // user or user@host; an account without a host is any host's.
    const qsizetype at = name.indexOf('@');
    return at < 0 ? QString("'%1'@'%'").arg(name) : QString("'%1'@'%2'").arg(name.left(at), name.mid(at + 1));
}

bool TeamRoles::roleExists(const QString &role, bool *exists)
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!SqlStatement::exec(query,
                            engine() == "postgresql"
                                ? "SELECT COUNT(*) FROM pg_roles WHERE rolname = ?"
                                : "SELECT COUNT(*) FROM mysql.user WHERE User = ? AND is_role = 'Y'",
                            {role})
        || !query.next()) {
        m_error = query.lastError().text();
        return false;
    }
    *exists = query.value(0).toInt() > 0;
    return true;
}

bool TeamRoles::grantTables(const QString &role, bool reader, const QStringList &tables, QStringList *done)
{
    const bool postgresql = engine() == "postgresql";
    for (const QString &table : tables) {
        const QString on = postgresql ? table : QString("`%1`.%2").arg(m_db.databaseName(), table);
        if (!run(QString("REVOKE ALL PRIVILEGES ON %1 FROM %2").arg(on, role), true)
            || !run(QString("GRANT %1 ON %2 TO %3").arg(neededRights(table, reader).join(", "), on, role)))
            return false;
    }
    if (!grantRoutines(role, reader, done))
        return false;
    done->append(tables.size() == 1
                     ? QString("Granted %1 its rights on %2 in %3.").arg(role, tables.first(), m_db.databaseName())
                     : QString("Granted %1 its rights on the %2 tables of %3.")
                           .arg(role)
                           .arg(tables.size())
                           .arg(m_db.databaseName()));
    return true;
}

QString TeamRoles::routine(const QString &name) const
{
    return engine() == "postgresql" ? "FUNCTION " + name : QString("PROCEDURE `%1`.%2").arg(m_db.databaseName(), name);
}

bool TeamRoles::routineExists(const QString &name, bool *exists)
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    const QString bare = name.section('(', 0, 0);
    if (!SqlStatement::exec(
            query,
            engine() == "postgresql"
                ? "SELECT COUNT(*) FROM pg_proc WHERE proname = ? AND pronamespace = current_schema()::regnamespace"
                : "SELECT COUNT(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE() "
                  "AND ROUTINE_NAME = ?",
            {bare})
        || !query.next()) {
        m_error = query.lastError().text();
        return false;
    }
    *exists = query.value(0).toInt() > 0;
    return true;
}

bool TeamRoles::grantRoutines(const QString &role, bool reader, QStringList *done)
{
    QStringList granted;
    for (const QString &name : RecordGuard::teamRoutines(engine())) {
        // A database the upgrade has not brought to its routines yet.
        bool exists = false;
        if (!routineExists(name, &exists))
            return false;
        if (!exists)
            continue;
        if (!run(QString("REVOKE EXECUTE ON %1 FROM %2").arg(routine(name), role), true))
            return false;
        if (!reader) {
            if (!run(QString("GRANT EXECUTE ON %1 TO %2").arg(routine(name), role)))
                return false;
            granted << name.section('(', 0, 0);
        }
    }
    if (!granted.isEmpty())
        done->append(QString("Let %1 call %2.").arg(role, granted.join(", ")));
    return true;
}

bool TeamRoles::grantMadeTables(const QStringList &tables, QStringList *done)
{
    m_error.clear();
    if (engine() == "sqlite" || tables.isEmpty())
        return true;
    if (!plainRole(m_team)) {
        m_error = QString("not a role name (lower-case letters, digits, _): %1").arg(m_team);
        return false;
    }
    for (const auto &[role, reader] : QList<QPair<QString, bool>>{{teamRole(), false}, {readerRole(), true}}) {
        bool exists = false;
        if (!roleExists(role, &exists))
            return false;
        if (exists && !grantTables(role, reader, tables, done))
            return false;
    }
    return true;
}

bool TeamRoles::create(bool readers, QStringList *done)
{
    m_error.clear();
    if (engine() == "sqlite") {
        m_error = "an SQLite file has no roles: whoever may write the file may edit it";
        return false;
    }
    if (!plainRole(m_team)) {
        m_error = QString("not a role name (lower-case letters, digits, _): %1").arg(m_team);
        return false;
    }
    QList<QPair<QString, bool>> roles = {{teamRole(), false}};
    if (readers)
        roles.append({readerRole(), true});
    for (const auto &[role, reader] : roles) {
        bool exists = false;
        if (!roleExists(role, &exists))
            return false;
        if (!exists) {
            if (!run(QString(engine() == "postgresql" ? "CREATE ROLE %1 NOLOGIN" : "CREATE ROLE %1").arg(role)))
                return false;
            done->append(QString("Created the role %1.").arg(role));
        }
        if (!grantTables(role, reader, tables(), done))
            return false;
    }
    return true;
}

bool TeamRoles::add(const QString &name, bool reader, QStringList *done)
{
    m_error.clear();
    if (!plainRole(m_team) || !plainAccount(name, engine() == "mysql")) {
        m_error = QString("not an account name: %1").arg(name);
        return false;
    }
    const QString role = reader ? readerRole() : teamRole();
    bool exists = false;
    if (!roleExists(role, &exists))
        return false;
    if (!exists) {
        m_error = QString("there is no role %1 yet: run cardine-db team create%2 first")
                      .arg(role, reader ? " --readers" : "");
        return false;
    }
    QStringList ignored;
    if (!remove(name, &ignored))
        return false;
    if (!run(QString("GRANT %1 TO %2").arg(role, account(name))))
        return false;
    // A MariaDB role is the session's only once it is the account's default.
    if (engine() == "mysql" && !run(QString("SET DEFAULT ROLE %1 FOR %2").arg(role, account(name))))
        return false;
    done->append(QString("Made %1 a member of %2.").arg(name, role));
    return true;
}

bool TeamRoles::remove(const QString &name, QStringList *done)
{
    m_error.clear();
    if (!plainRole(m_team) || !plainAccount(name, engine() == "mysql")) {
        m_error = QString("not an account name: %1").arg(name);
        return false;
    }
    for (const QString &role : {teamRole(), readerRole()}) {
        bool exists = false;
        if (!roleExists(role, &exists))
            return false;
        if (exists && !run(QString("REVOKE %1 FROM %2").arg(role, account(name)), true))
            return false;
    }
    if (engine() == "mysql" && !run(QString("SET DEFAULT ROLE NONE FOR %1").arg(account(name))))
        return false;
    done->append(QString("%1 belongs to neither %2 nor %3.").arg(name, teamRole(), readerRole()));
    return true;
}

bool TeamRoles::rightsOf(const QString &role, const QString &table, QStringList *rights)
{
    rights->clear();
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (engine() == "postgresql") {
        static const QStringList asked = tableRights + QStringList{"TRUNCATE", "REFERENCES", "TRIGGER"};
        QStringList columns;
        for (const QString &right : asked)
            columns << QString("has_table_privilege('%1', '%2', '%3')").arg(role, table, right);
        if (!query.exec("SELECT " + columns.join(", ")) || !query.next()) {
            m_error = query.lastError().text();
            return false;
        }
        for (int i = 0; i < asked.size(); ++i) {
            if (query.value(i).toBool())
                rights->append(asked.at(i));
        }
        return true;
    }
    // What the role was granted on this table, on the database or on all.
    if (!query.exec(QString("SHOW GRANTS FOR %1").arg(role))) {
        m_error = query.lastError().text();
        return false;
    }
    static const QRegularExpression grant("^GRANT (.+) ON (\\S+) TO ");
    const QStringList places = {"*.*", QString("`%1`.*").arg(m_db.databaseName()),
                                QString("`%1`.`%2`").arg(m_db.databaseName(), table)};
    while (query.next()) {
        const QRegularExpressionMatch match = grant.match(query.value(0).toString());
        if (!match.hasMatch() || !places.contains(match.captured(2)))
            continue;
        for (const QString &right : match.captured(1).split(", ")) {
            if (right == "USAGE")
                continue;
            rights->append(right == "ALL PRIVILEGES" ? QString("ALL PRIVILEGES") : right.trimmed());
        }
    }
    rights->removeDuplicates();
    return true;
}

bool TeamRoles::mayExecute(const QString &role, const QString &name, bool *may)
{
    *may = false;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (engine() == "postgresql") {
        if (!query.exec(QString("SELECT has_function_privilege('%1', '%2', 'EXECUTE')").arg(role, name))
            || !query.next()) {
            m_error = query.lastError().text();
            return false;
        }
        *may = query.value(0).toBool();
        return true;
    }
    if (!query.exec(QString("SHOW GRANTS FOR %1").arg(role))) {
        m_error = query.lastError().text();
        return false;
    }
    const QStringList places = {QString("`%1`.`%2`").arg(m_db.databaseName(), name),
                                QString("`%1`.*").arg(m_db.databaseName()), "*.*"};
    static const QRegularExpression grant("^GRANT (.+) ON (?:PROCEDURE )?(\\S+) TO ");
    while (query.next()) {
        const QRegularExpressionMatch match = grant.match(query.value(0).toString());
        if (match.hasMatch() && places.contains(match.captured(2))
            && (match.captured(1).split(", ").contains("EXECUTE") || match.captured(1) == "ALL PRIVILEGES"))
            *may = true;
    }
    return true;
}

bool TeamRoles::check(QStringList *problems)
{
    m_error.clear();
    problems->clear();
    if (engine() == "sqlite")
        return true;
    if (!plainRole(m_team)) {
        m_error = QString("not a role name: %1").arg(m_team);
        return false;
    }
    for (const auto &[role, reader] : QList<QPair<QString, bool>>{{teamRole(), false}, {readerRole(), true}}) {
        bool exists = false;
        if (!roleExists(role, &exists))
            return false;
        if (!exists)
            continue;
        for (const QString &table : tables()) {
            QStringList has;
            if (!rightsOf(role, table, &has))
                return false;
            const QStringList needed = neededRights(table, reader);
            QStringList lacking;
            QStringList beyond;
            for (const QString &right : needed) {
                if (!has.contains(right) && !has.contains("ALL PRIVILEGES"))
                    lacking << right;
            }
            for (const QString &right : std::as_const(has)) {
                if (!needed.contains(right))
                    beyond << right;
            }
            if (!lacking.isEmpty())
                problems->append(QString("%1 lacks %2 on %3").arg(role, lacking.join(", "), table));
            if (!beyond.isEmpty())
                problems->append(QString("%1 has more than it needs on %2: %3").arg(role, table, beyond.join(", ")));
        }
        for (const QString &name : RecordGuard::teamRoutines(engine())) {
            bool exists = false;
            if (!routineExists(name, &exists))
                return false;
            if (!exists)
                continue;
            bool may = false;
            if (!mayExecute(role, name, &may))
                return false;
            if (may && reader)
                problems->append(
                    QString("%1 has more than it needs: EXECUTE on %2").arg(role, name.section('(', 0, 0)));
            if (!may && !reader)
                problems->append(QString("%1 lacks EXECUTE on %2").arg(role, name.section('(', 0, 0)));
        }
        if (engine() == "postgresql") {
            QSqlQuery query(m_db);
            if (query.exec(QString("SELECT has_schema_privilege('%1', 'public', 'CREATE')").arg(role)) && query.next()
                && query.value(0).toBool())
                problems->append(QString("%1 may create tables in the schema public (REVOKE CREATE ON SCHEMA public "
                                         "FROM PUBLIC, %1)")
                                     .arg(role));
        }
    }
    return true;
}
