#include "trailguard.h"

#include "schema.h"
#include "serverrefusal.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

const char *const keptMessage = "the audit trail only takes new rows";

} // namespace

QStringList TrailGuard::statements(const QString &engine)
{
    if (engine == "postgresql") {
        // session_user: the account that logged in, whatever role it set.
        return {
            "CREATE OR REPLACE FUNCTION cardine_trail_stamp() RETURNS trigger LANGUAGE plpgsql AS $$ "
            "BEGIN NEW.user_login := session_user; "
            "NEW.changed_at := CURRENT_TIMESTAMP AT TIME ZONE 'UTC'; RETURN NEW; END $$",
            QString("CREATE OR REPLACE FUNCTION cardine_trail_kept() RETURNS trigger LANGUAGE plpgsql AS $$ "
                    "BEGIN RAISE EXCEPTION '%1' USING ERRCODE = 'insufficient_privilege'; END $$")
                .arg(keptMessage),
            "DROP TRIGGER IF EXISTS audit_trail_stamp ON audit_trail",
            "CREATE TRIGGER audit_trail_stamp BEFORE INSERT ON audit_trail "
            "FOR EACH ROW EXECUTE FUNCTION cardine_trail_stamp()",
            "DROP TRIGGER IF EXISTS audit_trail_kept ON audit_trail",
            "CREATE TRIGGER audit_trail_kept BEFORE UPDATE OR DELETE ON audit_trail "
            "FOR EACH ROW EXECUTE FUNCTION cardine_trail_kept()",
            "DROP TRIGGER IF EXISTS audit_trail_kept_whole ON audit_trail",
            "CREATE TRIGGER audit_trail_kept_whole BEFORE TRUNCATE ON audit_trail "
            "FOR EACH STATEMENT EXECUTE FUNCTION cardine_trail_kept()",
            // A counter lowered would hand out a deleted record's id again.
            QString("CREATE OR REPLACE FUNCTION cardine_ids_kept() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                    "IF TG_OP = 'DELETE' OR NEW.table_name IS DISTINCT FROM OLD.table_name "
                    "OR COALESCE(NEW.last_id, 0) < COALESCE(OLD.last_id, 0) THEN "
                    "RAISE EXCEPTION USING ERRCODE = '%1', MESSAGE = 'cardine: %2'; END IF; RETURN NEW; END $$")
                .arg(ServerRefusal::sqlState(ServerRefusal::Kind::Kept),
                     ServerRefusal::message(ServerRefusal::Kind::Kept)),
            "DROP TRIGGER IF EXISTS cardine_ids_kept ON cardine_ids",
            "CREATE TRIGGER cardine_ids_kept BEFORE UPDATE OR DELETE ON cardine_ids "
            "FOR EACH ROW EXECUTE FUNCTION cardine_ids_kept()",
        };
    }
    if (engine == "mysql") {
        // USER() is the session's login (CURRENT_USER() would be the
        // trigger's definer); TRUNCATE fires no trigger, and needs the DROP
        // right, which the team has not.
        const QString refuse = QString("SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = '%1'").arg(keptMessage);
        const QString keptIds = QString("SIGNAL SQLSTATE '%1' SET MYSQL_ERRNO = %2, MESSAGE_TEXT = 'cardine: %3'")
                                    .arg(ServerRefusal::sqlState(ServerRefusal::Kind::Kept))
                                    .arg(ServerRefusal::mariaDbErrno(ServerRefusal::Kind::Kept))
                                    .arg(ServerRefusal::message(ServerRefusal::Kind::Kept));
        return {
            "DROP TRIGGER IF EXISTS audit_trail_stamp",
            "CREATE TRIGGER audit_trail_stamp BEFORE INSERT ON audit_trail FOR EACH ROW "
            "SET NEW.user_login = SUBSTRING_INDEX(USER(), '@', 1), NEW.changed_at = UTC_TIMESTAMP(3)",
            "DROP TRIGGER IF EXISTS audit_trail_kept_update",
            "CREATE TRIGGER audit_trail_kept_update BEFORE UPDATE ON audit_trail FOR EACH ROW " + refuse,
            "DROP TRIGGER IF EXISTS audit_trail_kept_delete",
            "CREATE TRIGGER audit_trail_kept_delete BEFORE DELETE ON audit_trail FOR EACH ROW " + refuse,
            "DROP TRIGGER IF EXISTS cardine_ids_kept_update",
            "CREATE TRIGGER cardine_ids_kept_update BEFORE UPDATE ON cardine_ids FOR EACH ROW "
            "IF NOT (NEW.table_name <=> OLD.table_name) OR COALESCE(NEW.last_id, 0) < COALESCE(OLD.last_id, 0) THEN "
                + keptIds + "; END IF",
            "DROP TRIGGER IF EXISTS cardine_ids_kept_delete",
            "CREATE TRIGGER cardine_ids_kept_delete BEFORE DELETE ON cardine_ids FOR EACH ROW " + keptIds,
        };
    }
    return {};
}

QStringList TrailGuard::triggerNames(const QString &engine)
{
    if (engine == "postgresql")
        return {"audit_trail_stamp", "audit_trail_kept", "audit_trail_kept_whole", "cardine_ids_kept"};
    if (engine == "mysql")
        return {"audit_trail_stamp", "audit_trail_kept_update", "audit_trail_kept_delete", "cardine_ids_kept_update",
                "cardine_ids_kept_delete"};
    return {};
}

bool TrailGuard::absent(const QSqlDatabase &db, QStringList *names, QString *error)
{
    const QString engine = Schema::engineForDriver(db.driverName());
    *names = triggerNames(engine);
    if (names->isEmpty())
        return true;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    const QString statement = engine == "postgresql"
        ? "SELECT tgname FROM pg_trigger WHERE tgrelid IN (to_regclass('audit_trail'), to_regclass('cardine_ids')) "
          "AND NOT tgisinternal AND tgenabled <> 'D'"
        : "SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE() "
          "AND EVENT_OBJECT_TABLE IN ('audit_trail', 'cardine_ids')";
    if (!query.exec(statement)) {
        *error = query.lastError().text();
        return false;
    }
    while (query.next())
        names->removeAll(query.value(0).toString().toLower());
    return true;
}

bool TrailGuard::install(QSqlDatabase db, QString *error)
{
    QSqlQuery query(db);
    // PostgreSQL's notices of triggers not there to drop are no news.
    const bool postgresql = Schema::engineForDriver(db.driverName()) == "postgresql";
    if (postgresql)
        query.exec("SET client_min_messages = warning");
    bool ok = true;
    for (const QString &statement : statements(Schema::engineForDriver(db.driverName()))) {
        if (!query.exec(statement)) {
            *error = QString("%1: %2").arg(statement.left(60), query.lastError().text());
            ok = false;
            break;
        }
    }
    if (postgresql && ok)
        query.exec("RESET client_min_messages");
    return ok;
}
