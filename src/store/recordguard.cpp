#include "recordguard.h"

#include "databasesettings.h"
#include "recordids.h"
#include "schema.h"
#include "serverrefusal.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// How a table's rows stand for records, and so what a write of one means.
enum class Shape {
    Record,   // a record of its own, keyed by id
    Question, // a question on a field of a record (table_name, record_id)
    Message,  // a step of a question: the record is its question's
    State,    // a field's state (fields: table_name, field_id, field_name)
    Tag,      // a user's tag on a record (table_monitors)
    Review,   // a record's verified and locked marks (record_reviews)
};

struct Guarded {
    QString table;
    Shape shape;
    QStringList columns; // every column but id, in the schema's order
};

QList<Guarded> guardedTables()
{
    static const QList<Guarded> all = [] {
        QList<Guarded> found;
        for (const Schema::Table &table : Schema::tables()) {
            Shape shape = Shape::Record;
            if (table.name == "fields")
                shape = Shape::State;
            else if (table.name == "table_monitors")
                shape = Shape::Tag;
            else if (table.name == "record_reviews")
                shape = Shape::Review;
            else if (table.name == "questions")
                shape = Shape::Question;
            else if (table.name == "question_messages")
                shape = Shape::Message;
            else if (!table.column("id") || table.name == "audit_trail")
                continue;
            QStringList columns = table.columnNames();
            columns.removeAll("id");
            found.append({table.name, shape, columns});
        }
        return found;
    }();
    return all;
}

QString quoted(const QString &text)
{
    return "'" + QString(text).replace('\'', "''") + "'";
}

const QString trailColumns = QStringLiteral(
    "table_name, record_id, field_name, old_value, new_value, old_state, new_state, action, user_id, user_login, "
    "changed_at, reason");

// One engine's dialect for the statements below.
struct Dialect {
    QString engine;
    // A column's value as the trail keeps it: text, dates in ISO form.
    QString text(const QString &row, const QString &column) const
    {
        if (engine == "postgresql")
            return QString("%1.%2::text").arg(row, column);
        if (engine == "mysql")
            return QString("CAST(%1.%2 AS CHAR CHARACTER SET utf8mb4)").arg(row, column);
        return QString("CAST(%1.%2 AS TEXT)").arg(row, column);
    }
    // True when a and b differ, NULL included, letter case and trailing
    // spaces too.
    QString differ(const QString &a, const QString &b) const
    {
        if (engine == "postgresql")
            return QString("%1 IS DISTINCT FROM %2").arg(a, b);
        if (engine == "mysql")
            return QString("NOT (BINARY %1 <=> BINARY %2)").arg(a, b);
        return QString("%1 IS NOT %2").arg(a, b);
    }
    // Who, when and why, for the trail's last four columns.
    QString who(const QString &userId = QString()) const
    {
        if (engine == "postgresql")
            return QString("%1, session_user, CURRENT_TIMESTAMP AT TIME ZONE 'UTC', cardine_declared_reason()")
                .arg(userId.isEmpty() ? QStringLiteral("cardine_declared_user()")
                                      : QString("COALESCE(%1, cardine_declared_user())").arg(userId));
        if (engine == "mysql") {
            const QString declared =
                QStringLiteral("IF(@cardine_user_id REGEXP '^[0-9]{1,9}$', CAST(@cardine_user_id AS UNSIGNED), NULL)");
            return QString("%1, SUBSTRING_INDEX(USER(), '@', 1), UTC_TIMESTAMP(3), @cardine_reason")
                .arg(userId.isEmpty() ? declared : QString("COALESCE(%1, %2)").arg(userId, declared));
        }
        const QString declared = QString("(SELECT user_id FROM %1 LIMIT 1)").arg(RecordGuard::sessionTable);
        return QString("%1, COALESCE((SELECT login FROM %2 LIMIT 1), (SELECT pseudo FROM utilisateurs WHERE id = 1)), "
                       "strftime('%Y-%m-%d %H:%M:%f', 'now'), (SELECT reason FROM %2 LIMIT 1)")
            .arg(userId.isEmpty() ? declared : QString("COALESCE(%1, %2)").arg(userId, declared),
                 RecordGuard::sessionTable);
    }
    // The rows (k, f, o, v) of a record's columns: place, name, old and new
    // text; old or new empty for none.
    QString columnRows(const QStringList &columns, const QString &oldRow, const QString &newRow) const
    {
        QStringList rows;
        for (int i = 0; i < columns.size(); ++i) {
            const QString o = oldRow.isEmpty() ? QStringLiteral("NULL") : text(oldRow, columns.at(i));
            const QString v = newRow.isEmpty() ? QStringLiteral("NULL") : text(newRow, columns.at(i));
            if (engine == "postgresql")
                rows << QString("(%1, %2, %3, %4)").arg(i).arg(quoted(columns.at(i)), o, v);
            else if (i == 0)
                rows << QString("SELECT %1 AS k, %2 AS f, %3 AS o, %4 AS v").arg(i).arg(quoted(columns.at(i)), o, v);
            else
                rows << QString("SELECT %1, %2, %3, %4").arg(i).arg(quoted(columns.at(i)), o, v);
        }
        if (engine == "postgresql")
            return "(VALUES " + rows.join(", ") + ") AS c(k, f, o, v)";
        return "(" + rows.join(" UNION ALL ") + ") AS c";
    }
};

// ---- PostgreSQL: statement triggers over transition tables for inserts and
// deletes (one call for a save's many states), row triggers for updates.

QString pgTriggerFunction(const QString &name, const QString &schema, const QString &body,
                          const QString &declarations = QString())
{
    return QString("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER "
                   "SET search_path = %2, pg_temp SET datestyle = 'ISO, YMD' AS $cardine$\n%3BEGIN\n%4\nRETURN NULL;\nEND\n"
                   "$cardine$")
        .arg(name, schema, declarations.isEmpty() ? QString() : "DECLARE " + declarations + "\n", body);
}

QString pgLockedBy(const QString &join, const QString &where)
{
    return QString("PERFORM cardine_refuse_locked(v.table_name, v.record_id, v.locked_login, v.locked_at) "
                   "FROM record_reviews v%1 WHERE v.locked_at IS NOT NULL AND %2 LIMIT 1;")
        .arg(join, where);
}

QStringList pgTrigger(const QString &table, const QString &name, const QString &event, const QString &function)
{
    QString when;
    QString level = "FOR EACH STATEMENT";
    QString transition;
    if (event == "INSERT")
        transition = " REFERENCING NEW TABLE AS new_rows";
    else if (event == "DELETE")
        transition = " REFERENCING OLD TABLE AS old_rows";
    else {
        level = "FOR EACH ROW";
        when = " WHEN (OLD.* IS DISTINCT FROM NEW.*)";
    }
    if (table == "table_monitors" || table == "record_reviews") {
        // Few rows at a time, and no id to pair old and new by.
        transition.clear();
        level = "FOR EACH ROW";
    }
    return {QString("DROP TRIGGER IF EXISTS %1 ON %2").arg(name, table),
            QString("CREATE TRIGGER %1 AFTER %2 ON %3%4 %5%6 EXECUTE FUNCTION %7()")
                .arg(name, event, table, transition, level, when, function)};
}

QStringList postgresStatements(const QString &schema)
{
    const Dialect sql{"postgresql"};
    const QString path = "\"" + QString(schema).replace('"', "\"\"") + "\"";
    QStringList statements;
    const QString locked = ServerRefusal::sqlState(ServerRefusal::Kind::Locked);
    statements
        << "CREATE OR REPLACE FUNCTION cardine_declared_user() RETURNS integer LANGUAGE sql STABLE AS $cardine$ "
           "SELECT CASE WHEN current_setting('cardine.user_id', true) ~ '^[0-9]{1,9}$' "
           "THEN current_setting('cardine.user_id', true)::integer END $cardine$"
        << "CREATE OR REPLACE FUNCTION cardine_declared_reason() RETURNS text LANGUAGE sql STABLE AS $cardine$ "
           "SELECT NULLIF(current_setting('cardine.reason', true), '') $cardine$"
        << QString("CREATE OR REPLACE FUNCTION cardine_refuse_locked(p_table text, p_record integer, p_login text, "
                   "p_since timestamp) RETURNS void LANGUAGE plpgsql AS $cardine$ BEGIN RAISE EXCEPTION USING "
                   "ERRCODE = '%1', MESSAGE = format('cardine: %s %s %2 by %s since %s UTC', p_table, p_record, "
                   "p_login, to_char(p_since, 'YYYY-MM-DD HH24:MI:SS.MS')); END $cardine$")
               .arg(locked, ServerRefusal::message(ServerRefusal::Kind::Locked))
        << QString("CREATE OR REPLACE FUNCTION cardine_unverify(p_table text, p_record text) RETURNS void "
                   "LANGUAGE plpgsql SECURITY DEFINER SET search_path = %1, pg_temp AS $cardine$ BEGIN "
                   "IF p_record IS NULL OR p_record !~ '^-?[0-9]{1,9}$' THEN RETURN; END IF; "
                   "UPDATE record_reviews SET verified_login = NULL, verified_at = NULL WHERE table_name = p_table "
                   "AND record_id = p_record::integer AND verified_at IS NOT NULL; "
                   "IF FOUND THEN DELETE FROM record_reviews WHERE table_name = p_table AND record_id = "
                   "p_record::integer AND verified_at IS NULL AND locked_at IS NULL; END IF; END $cardine$")
               .arg(path);

    const QString trail = "INSERT INTO audit_trail (" + trailColumns + ") ";
    for (const Guarded &guarded : guardedTables()) {
        const QString &t = guarded.table;
        const QString name = quoted(t);
        const QString added = "cardine_" + t + "_added";
        const QString changed = "cardine_" + t + "_changed";
        const QString removed = "cardine_" + t + "_removed";
        QString onAdd;
        QString onChange;
        QString onRemove;
        // Every value of the rows: one trail row per column that holds one,
        // or a row for the record alone when none does.
        const auto values = [&](const QString &rows, const QString &action, bool asOld) {
            const QString list = asOld ? sql.columnRows(guarded.columns, "r", QString())
                                       : sql.columnRows(guarded.columns, QString(), "r");
            const QString value = asOld ? "x.o" : "x.v";
            return trail + QString("SELECT %1, r.id::text, x.f, %2, %3, NULL, NULL, '%4', %5 FROM %6 r "
                                   "LEFT JOIN LATERAL (SELECT * FROM %7 WHERE length(%8) > 0) x ON true "
                                   "ORDER BY r.id, x.k NULLS FIRST;")
                               .arg(name, asOld ? value : "NULL", asOld ? "NULL" : value, action, sql.who(), rows,
                                    list, asOld ? "c.o" : "c.v");
        };
        const auto updates = [&](const QString &trailTable) {
            return trail + QString("SELECT %1, NEW.id::text, c.f, c.o, c.v, NULL, NULL, 'update', %2 FROM %3 WHERE %4 "
                                   "ORDER BY c.k;")
                               .arg(quoted(trailTable), sql.who(),
                                    sql.columnRows(QStringList("id") + guarded.columns, "OLD", "NEW"),
                                    sql.differ("c.o", "c.v"));
        };
        const QString raise = QString("UPDATE cardine_ids SET last_id = m.top FROM (SELECT MAX(id) AS top FROM old_rows) m "
                                      "WHERE cardine_ids.table_name = %1 AND m.top IS NOT NULL AND "
                                      "(cardine_ids.last_id IS NULL OR cardine_ids.last_id < m.top);\n"
                                      "IF NOT FOUND THEN INSERT INTO cardine_ids (table_name, last_id) SELECT %1, MAX(id) "
                                      "FROM old_rows HAVING MAX(id) IS NOT NULL AND NOT EXISTS (SELECT 1 FROM cardine_ids "
                                      "WHERE table_name = %1) ON CONFLICT (table_name) DO NOTHING; END IF;")
                                  .arg(name);
        switch (guarded.shape) {
        case Shape::Record:
            onAdd = values("new_rows", "insert", false);
            onChange = pgLockedBy(QString(), QString("v.table_name = %1 AND v.record_id = OLD.id").arg(name)) + "\n"
                       + updates(t) + QString("\nIF FOUND THEN PERFORM cardine_unverify(%1, OLD.id::text); END IF;").arg(name);
            onRemove = pgLockedBy(" JOIN old_rows r ON v.record_id = r.id", QString("v.table_name = %1").arg(name)) + "\n"
                       + values("old_rows", "delete", true) + "\n"
                       + QString("DELETE FROM record_reviews WHERE table_name = %1 AND record_id IN (SELECT id FROM old_rows);")
                             .arg(name)
                       + "\n" + raise;
            break;
        case Shape::Question:
            onAdd = pgLockedBy(" JOIN new_rows r ON v.table_name = r.table_name AND v.record_id = r.record_id", "true")
                    + "\n" + values("new_rows", "insert", false);
            onChange = pgLockedBy(QString(), "((v.table_name = OLD.table_name AND v.record_id = OLD.record_id) OR "
                                             "(v.table_name = NEW.table_name AND v.record_id = NEW.record_id))")
                       + "\n" + updates(t);
            onRemove = pgLockedBy(" JOIN old_rows r ON v.table_name = r.table_name AND v.record_id = r.record_id", "true")
                       + "\n" + values("old_rows", "delete", true) + "\n" + raise;
            break;
        case Shape::Message:
            // The step is the record's: on its field, under its table.
            onAdd = pgLockedBy(" JOIN questions q ON v.table_name = q.table_name AND v.record_id = q.record_id "
                               "JOIN new_rows r ON r.question_id = q.id",
                               "true")
                    + "\n" + trail
                    + QString("SELECT q.table_name, q.record_id::text, q.field_name, NULL, r.body, NULL, NULL, r.kind, %1 "
                              "FROM new_rows r JOIN questions q ON q.id = r.question_id ORDER BY r.id;")
                          .arg(sql.who("r.user_id"));
            onChange = pgLockedBy(" JOIN questions q ON v.table_name = q.table_name AND v.record_id = q.record_id",
                                  "q.id IN (OLD.question_id, NEW.question_id)")
                       + "\n" + updates(t);
            onRemove = pgLockedBy(" JOIN questions q ON v.table_name = q.table_name AND v.record_id = q.record_id "
                                  "JOIN old_rows r ON r.question_id = q.id",
                                  "true")
                       + "\n" + values("old_rows", "delete", true);
            break;
        case Shape::State:
            onAdd = pgLockedBy(" JOIN new_rows r ON v.table_name = r.table_name AND v.record_id::text = r.field_id", "true")
                    + "\n" + trail
                    + QString("SELECT r.table_name, r.field_id, r.field_name, NULL, NULL, NULL, r.state, 'state', %1 "
                              "FROM new_rows r;")
                          .arg(sql.who())
                    + "\nPERFORM cardine_unverify(d.table_name, d.field_id) FROM (SELECT DISTINCT table_name, field_id "
                      "FROM new_rows WHERE state IS DISTINCT FROM 1) d;";
            onChange = pgLockedBy(QString(), "((v.table_name = OLD.table_name AND v.record_id::text = OLD.field_id) OR "
                                             "(v.table_name = NEW.table_name AND v.record_id::text = NEW.field_id))")
                       + "\nIF (OLD.table_name, OLD.field_id, OLD.field_name) IS NOT DISTINCT FROM "
                         "(NEW.table_name, NEW.field_id, NEW.field_name) THEN\n"
                       + "IF OLD.state IS DISTINCT FROM NEW.state THEN " + trail
                       + QString("VALUES (NEW.table_name, NEW.field_id, NEW.field_name, NULL, NULL, OLD.state, NEW.state, "
                                 "'state', %1); END IF;\nELSE ")
                             .arg(sql.who())
                       + trail
                       + QString("VALUES (OLD.table_name, OLD.field_id, OLD.field_name, NULL, NULL, OLD.state, NULL, "
                                 "'state', %1), (NEW.table_name, NEW.field_id, NEW.field_name, NULL, NULL, NULL, "
                                 "NEW.state, 'state', %1);\nEND IF;\n")
                             .arg(sql.who())
                       + "IF NEW.state IS DISTINCT FROM 1 THEN PERFORM cardine_unverify(NEW.table_name, NEW.field_id); "
                         "END IF;";
            onRemove = pgLockedBy(" JOIN old_rows r ON v.table_name = r.table_name AND v.record_id::text = r.field_id", "true")
                       + "\n" + trail
                       + QString("SELECT r.table_name, r.field_id, r.field_name, NULL, NULL, r.state, NULL, 'state', %1 "
                                 "FROM old_rows r;")
                             .arg(sql.who());
            break;
        case Shape::Tag: {
            const auto tagRow = [&](const QString &row, const char *action) {
                return trail + QString("VALUES (%1.table_nom, %1.table_id, NULL, NULL, NULL, NULL, NULL, '%2', %3);")
                                   .arg(row, action, sql.who(row + ".utilisateur_id"));
            };
            onAdd = pgLockedBy(QString(), "v.table_name = NEW.table_nom AND v.record_id::text = NEW.table_id") + "\n"
                    + tagRow("NEW", "tag");
            onChange = pgLockedBy(QString(), "((v.table_name = OLD.table_nom AND v.record_id::text = OLD.table_id) OR "
                                             "(v.table_name = NEW.table_nom AND v.record_id::text = NEW.table_id))")
                       + "\n" + tagRow("OLD", "untag") + "\n" + tagRow("NEW", "tag");
            onRemove = pgLockedBy(QString(), "v.table_name = OLD.table_nom AND v.record_id::text = OLD.table_id") + "\n"
                       + tagRow("OLD", "untag");
            break;
        }
        case Shape::Review: {
            // Each mark that comes or goes; an unlock carries its reason.
            const auto marks = [&](const QString &oldRow, const QString &newRow) {
                const QString oV = oldRow.isEmpty() ? "NULL::timestamp" : oldRow + ".verified_at";
                const QString nV = newRow.isEmpty() ? "NULL::timestamp" : newRow + ".verified_at";
                const QString oL = oldRow.isEmpty() ? "NULL::timestamp" : oldRow + ".locked_at";
                const QString nL = newRow.isEmpty() ? "NULL::timestamp" : newRow + ".locked_at";
                const QString row = newRow.isEmpty() ? oldRow : newRow;
                return trail
                       + QString("SELECT %1.table_name, %1.record_id::text, NULL, NULL, x.v, NULL, NULL, x.a, %2 FROM "
                                 "(VALUES (1, CASE WHEN %3 IS NULL AND %4 IS NOT NULL THEN 'verify' WHEN %3 IS NOT NULL "
                                 "AND %4 IS NULL THEN 'unverify' END, NULL::text), (2, CASE WHEN %5 IS NULL AND %6 IS "
                                 "NOT NULL THEN 'lock' WHEN %5 IS NOT NULL AND %6 IS NULL THEN 'unlock' END, "
                                 "CASE WHEN %5 IS NOT NULL AND %6 IS NULL THEN cardine_declared_reason() END)) "
                                 "AS x(k, a, v) WHERE x.a IS NOT NULL ORDER BY x.k;")
                             .arg(row, sql.who(), oV, nV, oL, nL);
            };
            onAdd = marks(QString(), "NEW");
            onChange = marks("OLD", "NEW");
            onRemove = marks("OLD", QString());
            break;
        }
        }
        statements << pgTriggerFunction(added, path, onAdd) << pgTriggerFunction(changed, path, onChange)
                   << pgTriggerFunction(removed, path, onRemove);
        statements << pgTrigger(t, added, "INSERT", added) << pgTrigger(t, changed, "UPDATE", changed)
                   << pgTrigger(t, removed, "DELETE", removed);
    }

    // The review's own routines, the only way the team writes a review.
    const auto refuse = [](ServerRefusal::Kind kind, const QString &detail = QString()) {
        return QString("RAISE EXCEPTION USING ERRCODE = '%1', MESSAGE = 'cardine: %2'%3;")
            .arg(ServerRefusal::sqlState(kind), ServerRefusal::message(kind), detail.isEmpty() ? QString() : " || " + detail);
    };
    QStringList names;
    for (const QString &table : RecordGuard::recordTables())
        names << quoted(table);
    const QString routine = QStringLiteral("LANGUAGE plpgsql SECURITY DEFINER SET search_path = %1, pg_temp AS $cardine$\n")
                                .arg(path);
    const QString checked =
        QString("IF p_table IS NULL OR NOT (p_table = ANY (ARRAY[%1])) THEN %2 END IF;\n"
                "PERFORM pg_advisory_xact_lock(hashtext('cardine_review:' || p_table), p_record);\n")
            .arg(names.join(", "), refuse(ServerRefusal::Kind::NotReviewable, "' ' || coalesce(p_table, '')"));
    const QString member = QString("IF NOT cardine_in_lock_group() THEN %1 END IF;\n")
                               .arg(refuse(ServerRefusal::Kind::NotLockGroup));
    const QString notLocked = pgLockedBy(QString(), "v.table_name = p_table AND v.record_id = p_record") + "\n";
    const QString noQuestion = QString("IF EXISTS (SELECT 1 FROM questions WHERE table_name = p_table AND record_id = "
                                       "p_record AND status <> 2) THEN %1 END IF;\n")
                                   .arg(refuse(ServerRefusal::Kind::OpenQuestions));
    const auto mark = [](const QString &column) {
        return QString("UPDATE record_reviews SET %1_login = session_user, %1_at = CURRENT_TIMESTAMP AT TIME ZONE 'UTC' "
                       "WHERE table_name = p_table AND record_id = p_record;\n"
                       "IF NOT FOUND THEN INSERT INTO record_reviews (table_name, record_id, %1_login, %1_at) VALUES "
                       "(p_table, p_record, session_user, CURRENT_TIMESTAMP AT TIME ZONE 'UTC'); END IF;\n")
            .arg(column);
    };
    statements
        << QString("CREATE OR REPLACE FUNCTION cardine_in_lock_group() RETURNS boolean LANGUAGE plpgsql STABLE "
                   "SECURITY DEFINER SET search_path = %1, pg_temp AS $cardine$ DECLARE g text; BEGIN "
                   "SELECT value INTO g FROM cardine_settings WHERE name = %2; "
                   "IF g IS NULL OR g = '' OR NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = g) THEN RETURN false; "
                   "END IF; RETURN pg_has_role(session_user, g, 'MEMBER'); END $cardine$")
               .arg(path, quoted(DatabaseSettings::lockGroup))
        << "CREATE OR REPLACE FUNCTION cardine_lock(p_table text, p_record integer) RETURNS void " + routine
               + "BEGIN\n" + checked + member + notLocked + noQuestion + mark("locked") + "END\n$cardine$"
        << "CREATE OR REPLACE FUNCTION cardine_unlock(p_table text, p_record integer, p_reason text) RETURNS void "
               + routine + "BEGIN\n" + checked + member
               + QString("IF btrim(coalesce(p_reason, '')) = '' THEN %1 END IF;\n"
                         "IF NOT EXISTS (SELECT 1 FROM record_reviews WHERE table_name = p_table AND record_id = p_record "
                         "AND locked_at IS NOT NULL) THEN %2 END IF;\n"
                         "PERFORM set_config('cardine.reason', btrim(p_reason), true);\n"
                         "UPDATE record_reviews SET locked_login = NULL, locked_at = NULL WHERE table_name = p_table AND "
                         "record_id = p_record;\n"
                         "DELETE FROM record_reviews WHERE table_name = p_table AND record_id = p_record AND "
                         "locked_at IS NULL AND verified_at IS NULL;\nEND\n$cardine$")
                     .arg(refuse(ServerRefusal::Kind::NoReason), refuse(ServerRefusal::Kind::NotLocked))
        << "CREATE OR REPLACE FUNCTION cardine_verify(p_table text, p_record integer, p_fields text) RETURNS void "
               + routine + "DECLARE bad text;\nBEGIN\n" + checked + notLocked + noQuestion
               + QString("SELECT string_agg(f, ', ') INTO bad FROM unnest(string_to_array(coalesce(p_fields, ''), ',')) "
                         "AS f WHERE f <> '' AND NOT EXISTS (SELECT 1 FROM fields s WHERE s.table_name = p_table AND "
                         "s.field_id = p_record::text AND s.field_name = f AND s.state = 1);\n"
                         "IF bad IS NOT NULL THEN %1 END IF;\n")
                     .arg(refuse(ServerRefusal::Kind::NotValid, "bad"))
               + mark("verified") + "END\n$cardine$";
    for (const QString &function : {QStringLiteral("cardine_lock(text, integer)"),
                                    QStringLiteral("cardine_unlock(text, integer, text)"),
                                    QStringLiteral("cardine_verify(text, integer, text)"),
                                    QStringLiteral("cardine_in_lock_group()"), QStringLiteral("cardine_unverify(text, text)"),
                                    QStringLiteral("cardine_refuse_locked(text, integer, text, timestamp)")})
        statements << QString("REVOKE ALL ON FUNCTION %1 FROM PUBLIC").arg(function);
    return statements;
}

// ---- MariaDB: row triggers, one per table and event, each doing all of it.

QString myLockedBy(const QString &from, const QString &where)
{
    return QString("SET held = (SELECT CONCAT('cardine: ', v.table_name, ' ', v.record_id, ' %1 by ', v.locked_login, "
                   "' since ', CAST(v.locked_at AS CHAR), ' UTC') FROM record_reviews v%2 WHERE v.locked_at IS NOT NULL "
                   "AND %3 LIMIT 1);\n"
                   "IF held IS NOT NULL THEN SIGNAL SQLSTATE '%4' SET MYSQL_ERRNO = %5, MESSAGE_TEXT = held; END IF;\n")
        .arg(ServerRefusal::message(ServerRefusal::Kind::Locked), from, where,
             ServerRefusal::sqlState(ServerRefusal::Kind::Locked),
             QString::number(ServerRefusal::mariaDbErrno(ServerRefusal::Kind::Locked)));
}

QString myUnverify(const QString &table, const QString &record)
{
    return QString("UPDATE record_reviews SET verified_login = NULL, verified_at = NULL WHERE table_name = %1 AND "
                   "record_id = %2 AND verified_at IS NOT NULL;\n"
                   "DELETE FROM record_reviews WHERE table_name = %1 AND record_id = %2 AND verified_at IS NULL AND "
                   "locked_at IS NULL;\n")
        .arg(table, record);
}

QStringList myTrigger(const QString &table, const QString &name, const QString &event, const QString &body)
{
    return {QString("DROP TRIGGER IF EXISTS %1").arg(name),
            QString("CREATE TRIGGER %1 AFTER %2 ON %3 FOR EACH ROW\nBEGIN\nDECLARE held TEXT;\n%4END")
                .arg(name, event, table, body)};
}

QStringList mariaDbStatements()
{
    const Dialect sql{"mysql"};
    const QString trail = "INSERT INTO audit_trail (" + trailColumns + ") ";
    QStringList statements;
    for (const Guarded &guarded : guardedTables()) {
        const QString &t = guarded.table;
        const QString name = quoted(t);
        // One trail row per column that holds a value, or one for the record.
        const auto values = [&](const QString &row, const QString &action, bool asOld) {
            const QString list = asOld ? sql.columnRows(guarded.columns, row, QString())
                                       : sql.columnRows(guarded.columns, QString(), row);
            const QString value = asOld ? "c.o" : "c.v";
            return trail
                   + QString("SELECT %1, %2.id, c.f, %3, %4, NULL, NULL, '%5', %6 FROM %7 WHERE LENGTH(%8) > 0 ORDER BY c.k;\n"
                             "IF ROW_COUNT() = 0 THEN ")
                         .arg(name, row, asOld ? value : "NULL", asOld ? "NULL" : value, action, sql.who(), list, value)
                   + trail
                   + QString("VALUES (%1, %2.id, NULL, NULL, NULL, NULL, NULL, '%3', %4); END IF;\n")
                         .arg(name, row, action, sql.who());
        };
        const QString updates =
            trail
            + QString("SELECT %1, NEW.id, c.f, c.o, c.v, NULL, NULL, 'update', %2 FROM %3 WHERE %4 ORDER BY c.k;\n")
                  .arg(name, sql.who(), sql.columnRows(QStringList("id") + guarded.columns, "OLD", "NEW"),
                       sql.differ("c.o", "c.v"));
        const QString raise = QString("UPDATE cardine_ids SET last_id = OLD.id WHERE table_name = %1 AND "
                                      "(last_id IS NULL OR last_id < OLD.id);\n"
                                      "IF ROW_COUNT() = 0 THEN INSERT IGNORE INTO cardine_ids (table_name, last_id) "
                                      "SELECT %1, OLD.id FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM cardine_ids WHERE "
                                      "table_name = %1); END IF;\n")
                                  .arg(name);
        QString onAdd;
        QString onChange;
        QString onRemove;
        switch (guarded.shape) {
        case Shape::Record:
            onAdd = values("NEW", "insert", false);
            onChange = myLockedBy(QString(), QString("v.table_name = %1 AND v.record_id = OLD.id").arg(name))
                       + updates + "IF ROW_COUNT() > 0 THEN\n" + myUnverify(name, "OLD.id") + "END IF;\n";
            onRemove = myLockedBy(QString(), QString("v.table_name = %1 AND v.record_id = OLD.id").arg(name))
                       + values("OLD", "delete", true)
                       + QString("DELETE FROM record_reviews WHERE table_name = %1 AND record_id = OLD.id;\n").arg(name)
                       + raise;
            break;
        case Shape::Question:
            onAdd = myLockedBy(QString(), "v.table_name = NEW.table_name AND v.record_id = NEW.record_id")
                    + values("NEW", "insert", false);
            onChange = myLockedBy(QString(), "v.table_name = OLD.table_name AND v.record_id = OLD.record_id")
                       + myLockedBy(QString(), "v.table_name = NEW.table_name AND v.record_id = NEW.record_id")
                       + updates;
            onRemove = myLockedBy(QString(), "v.table_name = OLD.table_name AND v.record_id = OLD.record_id")
                       + values("OLD", "delete", true) + raise;
            break;
        case Shape::Message: {
            const auto question = [&](const QString &row) {
                return myLockedBy(" JOIN questions q ON v.table_name = q.table_name AND v.record_id = q.record_id",
                                  "q.id = " + row + ".question_id");
            };
            onAdd = question("NEW") + trail
                    + QString("SELECT q.table_name, q.record_id, q.field_name, NULL, NEW.body, NULL, NULL, NEW.kind, %1 "
                              "FROM questions q WHERE q.id = NEW.question_id;\n")
                          .arg(sql.who("NEW.user_id"));
            onChange = question("OLD") + question("NEW") + updates;
            onRemove = question("OLD") + values("OLD", "delete", true);
            break;
        }
        case Shape::State: {
            const auto lockOf = [&](const QString &row) {
                return myLockedBy(QString(), QString("v.table_name = %1.table_name AND v.record_id = %1.field_id").arg(row));
            };
            onAdd = lockOf("NEW") + trail
                    + QString("VALUES (NEW.table_name, NEW.field_id, NEW.field_name, NULL, NULL, NULL, NEW.state, 'state', "
                              "%1);\n")
                          .arg(sql.who())
                    + "IF NOT (NEW.state <=> 1) THEN\n" + myUnverify("NEW.table_name", "NEW.field_id") + "END IF;\n";
            onChange = lockOf("OLD") + lockOf("NEW")
                       + "IF OLD.table_name <=> NEW.table_name AND OLD.field_id <=> NEW.field_id AND "
                         "BINARY OLD.field_name <=> BINARY NEW.field_name THEN\n"
                         "IF NOT (OLD.state <=> NEW.state) THEN "
                       + trail
                       + QString("VALUES (NEW.table_name, NEW.field_id, NEW.field_name, NULL, NULL, OLD.state, NEW.state, "
                                 "'state', %1);\n")
                             .arg(sql.who())
                       + "IF NOT (NEW.state <=> 1) THEN\n" + myUnverify("NEW.table_name", "NEW.field_id")
                       + "END IF;\nEND IF;\nELSE " + trail
                       + QString("VALUES (OLD.table_name, OLD.field_id, OLD.field_name, NULL, NULL, OLD.state, NULL, "
                                 "'state', %1), (NEW.table_name, NEW.field_id, NEW.field_name, NULL, NULL, NULL, "
                                 "NEW.state, 'state', %1);\nEND IF;\n")
                             .arg(sql.who());
            onRemove = lockOf("OLD") + trail
                       + QString("VALUES (OLD.table_name, OLD.field_id, OLD.field_name, NULL, NULL, OLD.state, NULL, "
                                 "'state', %1);\n")
                             .arg(sql.who());
            break;
        }
        case Shape::Tag: {
            const auto lockOf = [&](const QString &row) {
                return myLockedBy(QString(), QString("v.table_name = %1.table_nom AND v.record_id = %1.table_id").arg(row));
            };
            const auto tagRow = [&](const QString &row, const char *action) {
                return trail + QString("VALUES (%1.table_nom, %1.table_id, NULL, NULL, NULL, NULL, NULL, '%2', %3);\n")
                                   .arg(row, action, sql.who(row + ".utilisateur_id"));
            };
            onAdd = lockOf("NEW") + tagRow("NEW", "tag");
            onChange = lockOf("OLD") + lockOf("NEW") + tagRow("OLD", "untag") + tagRow("NEW", "tag");
            onRemove = lockOf("OLD") + tagRow("OLD", "untag");
            break;
        }
        case Shape::Review: {
            const auto marks = [&](const QString &oldRow, const QString &newRow) {
                const QString oV = oldRow.isEmpty() ? "NULL" : oldRow + ".verified_at";
                const QString nV = newRow.isEmpty() ? "NULL" : newRow + ".verified_at";
                const QString oL = oldRow.isEmpty() ? "NULL" : oldRow + ".locked_at";
                const QString nL = newRow.isEmpty() ? "NULL" : newRow + ".locked_at";
                const QString row = newRow.isEmpty() ? oldRow : newRow;
                return trail
                       + QString("SELECT %1.table_name, %1.record_id, NULL, NULL, x.v, NULL, NULL, x.a, %2 FROM "
                                 "(SELECT 1 AS k, CASE WHEN %3 IS NULL AND %4 IS NOT NULL THEN 'verify' WHEN %3 IS NOT "
                                 "NULL AND %4 IS NULL THEN 'unverify' END AS a, NULL AS v UNION ALL SELECT 2, CASE WHEN "
                                 "%5 IS NULL AND %6 IS NOT NULL THEN 'lock' WHEN %5 IS NOT NULL AND %6 IS NULL THEN "
                                 "'unlock' END, IF(%5 IS NOT NULL AND %6 IS NULL, @cardine_reason, NULL)) x "
                                 "WHERE x.a IS NOT NULL ORDER BY x.k;\n")
                             .arg(row, sql.who(), oV, nV, oL, nL);
            };
            onAdd = marks(QString(), "NEW");
            onChange = marks("OLD", "NEW");
            onRemove = marks("OLD", QString());
            break;
        }
        }
        statements << myTrigger(t, "cardine_" + t + "_added", "INSERT", onAdd)
                   << myTrigger(t, "cardine_" + t + "_changed", "UPDATE", onChange)
                   << myTrigger(t, "cardine_" + t + "_removed", "DELETE", onRemove);
    }

    const auto refuse = [](ServerRefusal::Kind kind, const QString &detail = QString()) {
        return QString("SIGNAL SQLSTATE '%1' SET MYSQL_ERRNO = %2, MESSAGE_TEXT = %3;")
            .arg(ServerRefusal::sqlState(kind))
            .arg(ServerRefusal::mariaDbErrno(kind))
            .arg(detail.isEmpty() ? quoted("cardine: " + ServerRefusal::message(kind)) : detail);
    };
    QStringList names;
    for (const QString &table : RecordGuard::recordTables())
        names << quoted(table);
    const QString checked = QString("IF p_table IS NULL OR p_table NOT IN (%1) THEN %2 END IF;\n"
                                    // The review's row, or the place it goes, held until the end.
                                    "SELECT COUNT(*) INTO held_rows FROM record_reviews WHERE table_name = p_table AND "
                                    "record_id = p_record FOR UPDATE;\n")
                                .arg(names.join(", "), refuse(ServerRefusal::Kind::NotReviewable));
    const QString member = QString("IF NOT cardine_in_lock_group() THEN %1 END IF;\n")
                               .arg(refuse(ServerRefusal::Kind::NotLockGroup));
    const QString notLocked = myLockedBy(QString(), "v.table_name = p_table AND v.record_id = p_record");
    const QString noQuestion = QString("IF EXISTS (SELECT 1 FROM questions WHERE table_name = p_table AND record_id = "
                                       "p_record AND status <> 2) THEN %1 END IF;\n")
                                   .arg(refuse(ServerRefusal::Kind::OpenQuestions));
    const auto mark = [](const QString &column) {
        return QString("UPDATE record_reviews SET %1_login = SUBSTRING_INDEX(USER(), '@', 1), %1_at = UTC_TIMESTAMP(3) "
                       "WHERE table_name = p_table AND record_id = p_record;\n"
                       "IF ROW_COUNT() = 0 THEN INSERT INTO record_reviews (table_name, record_id, %1_login, %1_at) "
                       "VALUES (p_table, p_record, SUBSTRING_INDEX(USER(), '@', 1), UTC_TIMESTAMP(3)); END IF;\n")
            .arg(column);
    };
    const QString head = QStringLiteral("SQL SECURITY DEFINER MODIFIES SQL DATA\nBEGIN\nDECLARE held TEXT;\n"
                                        "DECLARE held_rows INT;\nDECLARE bad TEXT;\n");
    statements
        << "DROP FUNCTION IF EXISTS cardine_in_lock_group"
        // Roles granted to the account, or to a role it holds, at any depth.
        << QString("CREATE FUNCTION cardine_in_lock_group() RETURNS INT NOT DETERMINISTIC READS SQL DATA SQL SECURITY "
                   "DEFINER\nBEGIN\nDECLARE g TEXT DEFAULT (SELECT value FROM cardine_settings WHERE name = %1);\n"
                   "IF g IS NULL OR g = '' THEN RETURN 0; END IF;\n"
                   "RETURN EXISTS (WITH RECURSIVE held (name) AS (SELECT Role FROM mysql.roles_mapping WHERE "
                   "User = SUBSTRING_INDEX(USER(), '@', 1) AND Host <> '' UNION SELECT m.Role FROM "
                   "mysql.roles_mapping m JOIN held h ON m.User = h.name AND m.Host = '') SELECT 1 FROM held WHERE "
                   "name = g);\nEND")
               .arg(quoted(DatabaseSettings::lockGroup))
        << "DROP PROCEDURE IF EXISTS cardine_lock"
        << "CREATE PROCEDURE cardine_lock(IN p_table VARCHAR(64), IN p_record INT) " + head + checked + member + notLocked
               + noQuestion + mark("locked") + "END"
        << "DROP PROCEDURE IF EXISTS cardine_unlock"
        << "CREATE PROCEDURE cardine_unlock(IN p_table VARCHAR(64), IN p_record INT, IN p_reason LONGTEXT) " + head
               + checked + member
               + QString("IF TRIM(COALESCE(p_reason, '')) = '' THEN %1 END IF;\n"
                         "IF NOT EXISTS (SELECT 1 FROM record_reviews WHERE table_name = p_table AND record_id = p_record "
                         "AND locked_at IS NOT NULL) THEN %2 END IF;\n"
                         "SET @cardine_reason = TRIM(p_reason);\n"
                         "UPDATE record_reviews SET locked_login = NULL, locked_at = NULL WHERE table_name = p_table AND "
                         "record_id = p_record;\n"
                         "DELETE FROM record_reviews WHERE table_name = p_table AND record_id = p_record AND "
                         "locked_at IS NULL AND verified_at IS NULL;\nEND")
                     .arg(refuse(ServerRefusal::Kind::NoReason), refuse(ServerRefusal::Kind::NotLocked))
        << "DROP PROCEDURE IF EXISTS cardine_verify"
        << "CREATE PROCEDURE cardine_verify(IN p_table VARCHAR(64), IN p_record INT, IN p_fields LONGTEXT) " + head
               + checked + notLocked + noQuestion
               + QString("SET bad = (SELECT GROUP_CONCAT(n.f SEPARATOR ', ') FROM (SELECT DISTINCT SUBSTRING_INDEX("
                         "SUBSTRING_INDEX(p_fields, ',', seq.i), ',', -1) AS f FROM (WITH RECURSIVE s (i) AS (SELECT 1 "
                         "UNION ALL SELECT i + 1 FROM s WHERE i < 1 + LENGTH(p_fields) - LENGTH(REPLACE(p_fields, ',', "
                         "''))) SELECT i FROM s) seq) n WHERE n.f <> '' AND NOT EXISTS (SELECT 1 FROM fields s WHERE "
                         "s.table_name = p_table AND s.field_id = CAST(p_record AS CHAR) AND s.field_name = n.f AND "
                         "s.state = 1));\n"
                         "IF bad IS NOT NULL THEN SET bad = CONCAT('cardine: %1 ', bad); %2 END IF;\n")
                     .arg(ServerRefusal::message(ServerRefusal::Kind::NotValid),
                          refuse(ServerRefusal::Kind::NotValid, "bad"))
               + mark("verified") + "END";
    return statements;
}

// ---- SQLite: row triggers; the declaration is a row of cardine_session.

QStringList sqliteTrigger(const QString &table, const QString &name, const QString &event, const QString &body)
{
    return {QString("DROP TRIGGER IF EXISTS %1").arg(name),
            QString("CREATE TRIGGER %1 AFTER %2 ON %3 FOR EACH ROW\nBEGIN\n%4END").arg(name, event, table, body)};
}

QString sqliteLockedBy(const QString &from, const QString &where)
{
    return QString("SELECT RAISE(ABORT, 'cardine: the record %1') FROM record_reviews v%2 WHERE v.locked_at IS NOT NULL "
                   "AND %3;\n")
        .arg(ServerRefusal::message(ServerRefusal::Kind::Locked), from, where);
}

QString sqliteUnverify(const QString &table, const QString &record, const QString &when = QStringLiteral("1"))
{
    return QString("UPDATE record_reviews SET verified_login = NULL, verified_at = NULL WHERE table_name = %1 AND "
                   "record_id = %2 AND verified_at IS NOT NULL AND (%3);\n"
                   "DELETE FROM record_reviews WHERE table_name = %1 AND record_id = %2 AND verified_at IS NULL AND "
                   "locked_at IS NULL;\n")
        .arg(table, record, when);
}

QStringList sqliteStatements()
{
    const Dialect sql{"sqlite"};
    const QString trail = "INSERT INTO audit_trail (" + trailColumns + ") ";
    QStringList statements{
        QString("CREATE TABLE IF NOT EXISTS %1 (login TEXT, user_id INTEGER, reason TEXT)").arg(RecordGuard::sessionTable)};
    for (const Guarded &guarded : guardedTables()) {
        const QString &t = guarded.table;
        const QString name = quoted(t);
        const auto values = [&](const QString &row, const QString &action, bool asOld) {
            const QString list = asOld ? sql.columnRows(guarded.columns, row, QString())
                                       : sql.columnRows(guarded.columns, QString(), row);
            const QString value = asOld ? "c.o" : "c.v";
            return trail
                   + QString("SELECT %1, %2.id, c.f, %3, %4, NULL, NULL, '%5', %6 FROM %7 WHERE length(%8) > 0 ORDER BY c.k;\n")
                         .arg(name, row, asOld ? value : "NULL", asOld ? "NULL" : value, action, sql.who(), list, value)
                   + trail
                   + QString("SELECT %1, %2.id, NULL, NULL, NULL, NULL, NULL, '%3', %4 WHERE NOT EXISTS (SELECT 1 FROM %5 "
                             "WHERE length(%6) > 0);\n")
                         .arg(name, row, action, sql.who(), list, value);
        };
        const QStringList everyColumn = QStringList("id") + guarded.columns;
        QStringList changes;
        for (const QString &column : everyColumn)
            changes << QString("OLD.%1 IS NOT NEW.%1").arg(column);
        const QString updates =
            trail
            + QString("SELECT %1, NEW.id, c.f, c.o, c.v, NULL, NULL, 'update', %2 FROM %3 WHERE %4 ORDER BY c.k;\n")
                  .arg(name, sql.who(), sql.columnRows(everyColumn, "OLD", "NEW"), sql.differ("c.o", "c.v"));
        const QString raise = QString("INSERT OR IGNORE INTO cardine_ids (table_name, last_id) VALUES (%1, OLD.id);\n"
                                      "UPDATE cardine_ids SET last_id = OLD.id WHERE table_name = %1 AND "
                                      "(last_id IS NULL OR last_id < OLD.id);\n")
                                  .arg(name);
        QString onAdd;
        QString onChange;
        QString onRemove;
        switch (guarded.shape) {
        case Shape::Record:
            onAdd = values("NEW", "insert", false);
            onChange = sqliteLockedBy(QString(), QString("v.table_name = %1 AND v.record_id = OLD.id").arg(name)) + updates
                       + sqliteUnverify(name, "OLD.id", changes.join(" OR "));
            onRemove = sqliteLockedBy(QString(), QString("v.table_name = %1 AND v.record_id = OLD.id").arg(name))
                       + values("OLD", "delete", true)
                       + QString("DELETE FROM record_reviews WHERE table_name = %1 AND record_id = OLD.id;\n").arg(name)
                       + raise;
            break;
        case Shape::Question:
            onAdd = sqliteLockedBy(QString(), "v.table_name = NEW.table_name AND v.record_id = NEW.record_id")
                    + values("NEW", "insert", false);
            onChange = sqliteLockedBy(QString(), "((v.table_name = OLD.table_name AND v.record_id = OLD.record_id) OR "
                                                 "(v.table_name = NEW.table_name AND v.record_id = NEW.record_id))")
                       + updates;
            onRemove = sqliteLockedBy(QString(), "v.table_name = OLD.table_name AND v.record_id = OLD.record_id")
                       + values("OLD", "delete", true) + raise;
            break;
        case Shape::Message:
            onAdd = sqliteLockedBy(" JOIN questions q ON v.table_name = q.table_name AND v.record_id = q.record_id",
                                   "q.id = NEW.question_id")
                    + trail
                    + QString("SELECT q.table_name, q.record_id, q.field_name, NULL, NEW.body, NULL, NULL, NEW.kind, %1 "
                              "FROM questions q WHERE q.id = NEW.question_id;\n")
                          .arg(sql.who("NEW.user_id"));
            onChange = sqliteLockedBy(" JOIN questions q ON v.table_name = q.table_name AND v.record_id = q.record_id",
                                      "q.id IN (OLD.question_id, NEW.question_id)")
                       + updates;
            onRemove = sqliteLockedBy(" JOIN questions q ON v.table_name = q.table_name AND v.record_id = q.record_id",
                                      "q.id = OLD.question_id")
                       + values("OLD", "delete", true);
            break;
        case Shape::State: {
            const QString sameKey = "OLD.table_name IS NEW.table_name AND OLD.field_id IS NEW.field_id AND "
                                    "OLD.field_name IS NEW.field_name";
            onAdd = sqliteLockedBy(QString(), "v.table_name = NEW.table_name AND v.record_id = NEW.field_id") + trail
                    + QString("VALUES (NEW.table_name, NEW.field_id, NEW.field_name, NULL, NULL, NULL, NEW.state, 'state', "
                              "%1);\n")
                          .arg(sql.who())
                    + sqliteUnverify("NEW.table_name", "NEW.field_id", "NEW.state IS NOT 1");
            onChange = sqliteLockedBy(QString(), "((v.table_name = OLD.table_name AND v.record_id = OLD.field_id) OR "
                                                 "(v.table_name = NEW.table_name AND v.record_id = NEW.field_id))")
                       + trail
                       + QString("SELECT NEW.table_name, NEW.field_id, NEW.field_name, NULL, NULL, OLD.state, NEW.state, "
                                 "'state', %1 WHERE %2 AND OLD.state IS NOT NEW.state;\n")
                             .arg(sql.who(), sameKey)
                       + trail
                       + QString("SELECT OLD.table_name, OLD.field_id, OLD.field_name, NULL, NULL, OLD.state, NULL, "
                                 "'state', %1 WHERE NOT (%2) UNION ALL SELECT NEW.table_name, NEW.field_id, "
                                 "NEW.field_name, NULL, NULL, NULL, NEW.state, 'state', %1 WHERE NOT (%2);\n")
                             .arg(sql.who(), sameKey)
                       + sqliteUnverify("NEW.table_name", "NEW.field_id", "NEW.state IS NOT 1 AND OLD.state IS NOT NEW.state");
            onRemove = sqliteLockedBy(QString(), "v.table_name = OLD.table_name AND v.record_id = OLD.field_id") + trail
                       + QString("VALUES (OLD.table_name, OLD.field_id, OLD.field_name, NULL, NULL, OLD.state, NULL, "
                                 "'state', %1);\n")
                             .arg(sql.who());
            break;
        }
        case Shape::Tag: {
            const auto tagRow = [&](const QString &row, const char *action) {
                return trail + QString("VALUES (%1.table_nom, %1.table_id, NULL, NULL, NULL, NULL, NULL, '%2', %3);\n")
                                   .arg(row, action, sql.who(row + ".utilisateur_id"));
            };
            onAdd = sqliteLockedBy(QString(), "v.table_name = NEW.table_nom AND v.record_id = NEW.table_id")
                    + tagRow("NEW", "tag");
            onChange = sqliteLockedBy(QString(), "((v.table_name = OLD.table_nom AND v.record_id = OLD.table_id) OR "
                                                 "(v.table_name = NEW.table_nom AND v.record_id = NEW.table_id))")
                       + tagRow("OLD", "untag") + tagRow("NEW", "tag");
            onRemove = sqliteLockedBy(QString(), "v.table_name = OLD.table_nom AND v.record_id = OLD.table_id")
                       + tagRow("OLD", "untag");
            break;
        }
        case Shape::Review: {
            const auto marks = [&](const QString &oldRow, const QString &newRow) {
                const QString oV = oldRow.isEmpty() ? "NULL" : oldRow + ".verified_at";
                const QString nV = newRow.isEmpty() ? "NULL" : newRow + ".verified_at";
                const QString oL = oldRow.isEmpty() ? "NULL" : oldRow + ".locked_at";
                const QString nL = newRow.isEmpty() ? "NULL" : newRow + ".locked_at";
                const QString row = newRow.isEmpty() ? oldRow : newRow;
                return trail
                       + QString("SELECT %1.table_name, %1.record_id, NULL, NULL, x.v, NULL, NULL, x.a, %2 FROM "
                                 "(SELECT 1 AS k, CASE WHEN %3 IS NULL AND %4 IS NOT NULL THEN 'verify' WHEN %3 IS NOT "
                                 "NULL AND %4 IS NULL THEN 'unverify' END AS a, NULL AS v UNION ALL SELECT 2, CASE WHEN "
                                 "%5 IS NULL AND %6 IS NOT NULL THEN 'lock' WHEN %5 IS NOT NULL AND %6 IS NULL THEN "
                                 "'unlock' END, CASE WHEN %5 IS NOT NULL AND %6 IS NULL THEN (SELECT reason FROM %7 "
                                 "LIMIT 1) END) AS x WHERE x.a IS NOT NULL ORDER BY x.k;\n")
                             .arg(row, sql.who(), oV, nV, oL, nL, RecordGuard::sessionTable);
            };
            onAdd = marks(QString(), "NEW");
            onChange = marks("OLD", "NEW");
            onRemove = marks("OLD", QString());
            break;
        }
        }
        statements << sqliteTrigger(t, "cardine_" + t + "_added", "INSERT", onAdd)
                   << sqliteTrigger(t, "cardine_" + t + "_changed", "UPDATE", onChange)
                   << sqliteTrigger(t, "cardine_" + t + "_removed", "DELETE", onRemove);
    }
    return statements;
}

} // namespace

QStringList RecordGuard::recordTables()
{
    QStringList tables;
    for (const Guarded &guarded : guardedTables()) {
        if (guarded.shape == Shape::Record)
            tables << guarded.table;
    }
    return tables;
}

QStringList RecordGuard::statements(const QString &engine, const QString &schema)
{
    if (engine == "postgresql")
        return postgresStatements(schema);
    if (engine == "mysql")
        return mariaDbStatements();
    if (engine == "sqlite")
        return sqliteStatements();
    return {};
}

QStringList RecordGuard::triggerNames(const QString &engine)
{
    if (engine != "postgresql" && engine != "mysql" && engine != "sqlite")
        return {};
    QStringList names;
    for (const Guarded &guarded : guardedTables()) {
        for (const char *event : {"added", "changed", "removed"})
            names << QString("%1.cardine_%1_%2").arg(guarded.table, event);
    }
    return names;
}

QStringList RecordGuard::routineNames(const QString &engine)
{
    if (engine == "postgresql") {
        QStringList names{"cardine_declared_user", "cardine_declared_reason", "cardine_refuse_locked",
                          "cardine_unverify", "cardine_in_lock_group", "cardine_lock", "cardine_unlock",
                          "cardine_verify"};
        for (const Guarded &guarded : guardedTables()) {
            for (const char *event : {"added", "changed", "removed"})
                names << QString("cardine_%1_%2").arg(guarded.table, event);
        }
        return names;
    }
    if (engine == "mysql")
        return {"cardine_in_lock_group", "cardine_lock", "cardine_unlock", "cardine_verify"};
    return {};
}

QStringList RecordGuard::teamRoutines(const QString &engine)
{
    if (engine == "postgresql")
        return {"cardine_lock(text, integer)", "cardine_unlock(text, integer, text)",
                "cardine_verify(text, integer, text)"};
    if (engine == "mysql")
        return {"cardine_lock", "cardine_unlock", "cardine_verify"};
    return {};
}

bool RecordGuard::absent(const QSqlDatabase &db, QStringList *missing, QString *error)
{
    missing->clear();
    const QString engine = Schema::engineForDriver(db.driverName());
    QStringList triggers = triggerNames(engine);
    QStringList routines = routineNames(engine);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    QString triggerList;
    QString routineList;
    if (engine == "postgresql") {
        triggerList = "SELECT c.relname || '.' || t.tgname FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
                      "WHERE c.relnamespace = current_schema()::regnamespace AND NOT t.tgisinternal AND t.tgenabled <> 'D'";
        routineList = "SELECT proname FROM pg_proc WHERE pronamespace = current_schema()::regnamespace";
    } else if (engine == "mysql") {
        triggerList = "SELECT CONCAT(EVENT_OBJECT_TABLE, '.', TRIGGER_NAME) FROM information_schema.TRIGGERS "
                      "WHERE TRIGGER_SCHEMA = DATABASE()";
        routineList = "SELECT ROUTINE_NAME FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE()";
    } else if (engine == "sqlite") {
        triggerList = "SELECT tbl_name || '.' || name FROM sqlite_master WHERE type = 'trigger'";
        if (!db.tables().contains(sessionTable))
            missing->append(QString("the table %1 (the triggers' view of a transaction)").arg(sessionTable));
    } else {
        return true;
    }
    for (const QString &statement : {triggerList, routineList}) {
        if (statement.isEmpty())
            continue;
        if (!query.exec(statement)) {
            *error = query.lastError().text();
            return false;
        }
        QStringList &expected = statement == triggerList ? triggers : routines;
        while (query.next())
            expected.removeAll(query.value(0).toString().toLower());
        query.finish();
    }
    // A table the database lacks is said missing itself, with its triggers.
    QStringList present;
    for (const QString &table : db.tables())
        present << table.toLower();
    for (const QString &name : std::as_const(triggers)) {
        if (present.contains(name.section('.', 0, 0)))
            missing->append(QString("trigger %1 on %2 (the server's record of writes and locks)")
                                .arg(name.section('.', 1), name.section('.', 0, 0)));
    }
    for (const QString &name : std::as_const(routines))
        missing->append(QString("routine %1 (the server's record of writes and locks)").arg(name));
    return true;
}

bool RecordGuard::install(QSqlDatabase db, QString *error)
{
    const QString engine = Schema::engineForDriver(db.driverName());
    QSqlQuery query(db);
    QString schema = QStringLiteral("public");
    if (engine == "postgresql") {
        // Notices of triggers not there to drop are no news.
        query.exec("SET client_min_messages = warning");
        if (query.exec("SELECT current_schema()") && query.next())
            schema = query.value(0).toString();
        query.finish();
    }
    bool ok = true;
    for (const QString &statement : statements(engine, schema)) {
        if (!query.exec(statement)) {
            *error = QString("%1: %2").arg(statement.simplified().left(90), query.lastError().text());
            ok = false;
            break;
        }
    }
    if (engine == "postgresql")
        query.exec("RESET client_min_messages");
    return ok;
}
