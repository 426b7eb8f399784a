#include "recordguard.h"

#include "databasesettings.h"
#include "recordids.h"
#include "schema.h"
#include "serverrefusal.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <functional>
#include <tuple>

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

// The states a record is verified with: valid and not applicable
// (FieldStates::complete).
const QString completeStates = QStringLiteral("(1, 2)");

const QString trailColumns = QStringLiteral(
    "table_name, record_id, field_name, old_value, new_value, old_state, new_state, action, user_id, user_login, "
    "changed_at, reason");

// The statement that refuses the write when one of the records the rows
// name is locked: from joins what finds them, where says which.
QString pgLockedBy(const QString &join, const QString &where)
{
    return QString("PERFORM cardine_refuse_locked(v.table_name, v.record_id, v.locked_login, v.locked_at) "
                   "FROM record_reviews v%1 WHERE v.locked_at IS NOT NULL AND %2 LIMIT 1;")
        .arg(join, where);
}

QString myLockedBy(const QString &from, const QString &where)
{
    return QString(
               "SET held = (SELECT CONCAT('cardine: ', v.table_name, ' ', v.record_id, ' %1 by ', v.locked_login, "
               "' since ', CAST(v.locked_at AS CHAR), ' UTC') FROM record_reviews v%2 WHERE v.locked_at IS NOT NULL "
               "AND %3 LIMIT 1);\n"
               "IF held IS NOT NULL THEN SIGNAL SQLSTATE '%4' SET MYSQL_ERRNO = %5, MESSAGE_TEXT = held; END IF;\n")
        .arg(ServerRefusal::message(ServerRefusal::Kind::Locked), from, where,
             ServerRefusal::sqlState(ServerRefusal::Kind::Locked),
             QString::number(ServerRefusal::mariaDbErrno(ServerRefusal::Kind::Locked)));
}

QString sqliteLockedBy(const QString &from, const QString &where)
{
    return QString(
               "SELECT RAISE(ABORT, 'cardine: the record %1') FROM record_reviews v%2 WHERE v.locked_at IS NOT NULL "
               "AND %3;\n")
        .arg(ServerRefusal::message(ServerRefusal::Kind::Locked), from, where);
}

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
        // MariaDB's triggers read them once, into their variables
        // (rowTrigger).
        if (engine == "mysql")
            return QString("%1, who_login, who_at, @cardine_reason")
                .arg(userId.isEmpty() ? QStringLiteral("who_id") : QString("COALESCE(%1, who_id)").arg(userId));
        const QString declared = QString("(SELECT user_id FROM %1 LIMIT 1)").arg(RecordGuard::sessionTable);
        return QString("%1, COALESCE((SELECT login FROM %2 LIMIT 1), (SELECT pseudo FROM utilisateurs WHERE id = 1)), "
                       "strftime('%Y-%m-%d %H:%M:%f', 'now'), (SELECT reason FROM %2 LIMIT 1)")
            .arg(userId.isEmpty() ? declared : QString("COALESCE(%1, %2)").arg(userId, declared),
                 RecordGuard::sessionTable);
    }
    QString lockedBy(const QString &from, const QString &where) const
    {
        if (engine == "postgresql")
            return pgLockedBy(from, where) + "\n";
        if (engine == "mysql")
            return myLockedBy(from, where);
        return sqliteLockedBy(from, where);
    }
    // A review's record id (an integer) against a record's id kept as text.
    QString sameRecord(const QString &number, const QString &text) const
    {
        return engine == "postgresql" ? QString("%1::text = %2").arg(number, text)
                                      : QString("%1 = %2").arg(number, text);
    }
    QString asText(const QString &number) const { return engine == "postgresql" ? number + "::text" : number; }
    QString noTime() const
    {
        return engine == "postgresql" ? QStringLiteral("NULL::timestamp") : QStringLiteral("NULL");
    }
    // The reason the transaction declared.
    QString reason() const
    {
        if (engine == "postgresql")
            return QStringLiteral("cardine_declared_reason()");
        if (engine == "mysql")
            return QStringLiteral("@cardine_reason");
        return QString("(SELECT reason FROM %1 LIMIT 1)").arg(RecordGuard::sessionTable);
    }
    // Rows of literal columns, as a table named x with those columns.
    QString rows(const QList<QStringList> &values, const QStringList &names) const
    {
        QStringList lines;
        for (const QStringList &row : values) {
            if (engine == "postgresql") {
                lines << "(" + row.join(", ") + ")";
            } else if (lines.isEmpty()) {
                QStringList named;
                for (int i = 0; i < row.size(); ++i)
                    named << row.at(i) + " AS " + names.value(i);
                lines << "SELECT " + named.join(", ");
            } else {
                lines << "SELECT " + row.join(", ");
            }
        }
        if (engine == "postgresql")
            return "(VALUES " + lines.join(", ") + ") AS x(" + names.join(", ") + ")";
        return "(" + lines.join(" UNION ALL ") + ") AS x";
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

// What a trigger does on each event.
struct Triggers {
    QString onAdd;
    QString onChange;
    QString onRemove;
    std::tuple<QString, QString, QString> parts() const { return {onAdd, onChange, onRemove}; }
};

// A tag records whose it is; a locked record's tags stay as they are.
Triggers tagTriggers(const Dialect &sql, const QString &trail)
{
    const auto lockOf = [&](const QString &row) {
        return sql.lockedBy(
            QString(),
            QString("v.table_name = %1.table_nom AND %2").arg(row, sql.sameRecord("v.record_id", row + ".table_id")));
    };
    const auto tagRow = [&](const QString &row, const char *action) {
        return trail
            + QString("VALUES (%1.table_nom, %1.table_id, NULL, NULL, NULL, NULL, NULL, '%2', %3);\n")
                  .arg(row, action, sql.who(row + ".utilisateur_id"));
    };
    return {lockOf("NEW") + tagRow("NEW", "tag"),
            lockOf("OLD") + lockOf("NEW") + tagRow("OLD", "untag") + tagRow("NEW", "tag"),
            lockOf("OLD") + tagRow("OLD", "untag")};
}

// Each mark of a review that comes or goes; an unlock carries its reason.
Triggers reviewTriggers(const Dialect &sql, const QString &trail)
{
    const auto marks = [&](const QString &oldRow, const QString &newRow) {
        const auto mark = [&](const QString &row, const char *column) {
            return row.isEmpty() ? sql.noTime() : row + "." + column;
        };
        const QString oV = mark(oldRow, "verified_at");
        const QString nV = mark(newRow, "verified_at");
        const QString oL = mark(oldRow, "locked_at");
        const QString nL = mark(newRow, "locked_at");
        const QString row = newRow.isEmpty() ? oldRow : newRow;
        const QString unlocked = QString("%1 IS NOT NULL AND %2 IS NULL").arg(oL, nL);
        const QList<QStringList> steps{
            {"1",
             QString("CASE WHEN %1 IS NULL AND %2 IS NOT NULL THEN 'verify' WHEN %1 IS NOT NULL AND %2 IS NULL THEN "
                     "'unverify' END")
                 .arg(oV, nV),
             sql.engine == "postgresql" ? QStringLiteral("NULL::text") : QStringLiteral("NULL")},
            {"2",
             QString("CASE WHEN %1 IS NULL AND %2 IS NOT NULL THEN 'lock' WHEN %3 THEN 'unlock' END")
                 .arg(oL, nL, unlocked),
             QString("CASE WHEN %1 THEN %2 END").arg(unlocked, sql.reason())}};
        return trail
            + QString("SELECT %1.table_name, %2, NULL, NULL, x.v, NULL, NULL, x.a, %3 FROM %4 WHERE x.a IS NOT NULL "
                      "ORDER BY x.k;\n")
                  .arg(row, sql.asText(row + ".record_id"), sql.who(), sql.rows(steps, {"k", "a", "v"}));
    };
    return {marks(QString(), "NEW"), marks("OLD", "NEW"), marks("OLD", QString())};
}

// ---- PostgreSQL: statement triggers over transition tables for inserts and
// deletes (one call for a save's many states), row triggers for updates.

QString pgTriggerFunction(const QString &name, const QString &schema, const QString &body,
                          const QString &declarations = QString())
{
    return QString(
               "CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER "
               "SET search_path = %2, pg_temp SET datestyle = 'ISO, YMD' AS $cardine$\n%3BEGIN\n%4\nRETURN NULL;\nEND\n"
               "$cardine$")
        .arg(name, schema, declarations.isEmpty() ? QString() : "DECLARE " + declarations + "\n", body);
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
    statements << "CREATE OR REPLACE FUNCTION cardine_declared_user() RETURNS integer LANGUAGE sql STABLE AS $cardine$ "
                  "SELECT CASE WHEN current_setting('cardine.user_id', true) ~ '^[0-9]{1,9}$' "
                  "THEN current_setting('cardine.user_id', true)::integer END $cardine$"
               << "CREATE OR REPLACE FUNCTION cardine_declared_reason() RETURNS text LANGUAGE sql STABLE AS $cardine$ "
                  "SELECT NULLIF(current_setting('cardine.reason', true), '') $cardine$"
               << QString(
                      "CREATE OR REPLACE FUNCTION cardine_refuse_locked(p_table text, p_record integer, p_login text, "
                      "p_since timestamp) RETURNS void LANGUAGE plpgsql AS $cardine$ BEGIN RAISE EXCEPTION USING "
                      "ERRCODE = '%1', MESSAGE = format('cardine: %s %s %2 by %s since %s UTC', p_table, p_record, "
                      "p_login, to_char(p_since, 'YYYY-MM-DD HH24:MI:SS.MS')); END $cardine$")
                      .arg(locked, ServerRefusal::message(ServerRefusal::Kind::Locked))
               << QString(
                      "CREATE OR REPLACE FUNCTION cardine_unverify(p_table text, p_record text) RETURNS void "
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
            return trail
                + QString("SELECT %1, r.id::text, x.f, %2, %3, NULL, NULL, '%4', %5 FROM %6 r "
                          "LEFT JOIN LATERAL (SELECT * FROM %7 WHERE length(%8) > 0) x ON true "
                          "ORDER BY r.id, x.k NULLS FIRST;")
                      .arg(name, asOld ? value : "NULL", asOld ? "NULL" : value, action, sql.who(), rows, list,
                           asOld ? "c.o" : "c.v");
        };
        const auto updates = [&](const QString &trailTable) {
            return trail
                + QString("SELECT %1, NEW.id::text, c.f, c.o, c.v, NULL, NULL, 'update', %2 FROM %3 WHERE %4 "
                          "ORDER BY c.k;")
                      .arg(quoted(trailTable), sql.who(),
                           sql.columnRows(QStringList("id") + guarded.columns, "OLD", "NEW"), sql.differ("c.o", "c.v"));
        };
        const QString raise =
            QString("UPDATE cardine_ids SET last_id = m.top FROM (SELECT MAX(id) AS top FROM old_rows) m "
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
            onRemove = pgLockedBy(" JOIN old_rows r ON v.record_id = r.id", QString("v.table_name = %1").arg(name))
                + "\n" + values("old_rows", "delete", true) + "\n"
                + QString(
                      "DELETE FROM record_reviews WHERE table_name = %1 AND record_id IN (SELECT id FROM old_rows);")
                      .arg(name)
                + "\n" + raise;
            break;
        case Shape::Question:
            onAdd = pgLockedBy(" JOIN new_rows r ON v.table_name = r.table_name AND v.record_id = r.record_id", "true")
                + "\n" + values("new_rows", "insert", false);
            onChange = pgLockedBy(QString(),
                                  "((v.table_name = OLD.table_name AND v.record_id = OLD.record_id) OR "
                                  "(v.table_name = NEW.table_name AND v.record_id = NEW.record_id))")
                + "\n" + updates(t);
            onRemove =
                pgLockedBy(" JOIN old_rows r ON v.table_name = r.table_name AND v.record_id = r.record_id", "true")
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
            onAdd =
                pgLockedBy(" JOIN new_rows r ON v.table_name = r.table_name AND v.record_id::text = r.field_id", "true")
                + "\n" + trail
                + QString("SELECT r.table_name, r.field_id, r.field_name, NULL, NULL, NULL, r.state, 'state', %1 "
                          "FROM new_rows r;")
                      .arg(sql.who())
                + "\nPERFORM cardine_unverify(d.table_name, d.field_id) FROM (SELECT DISTINCT table_name, field_id "
                  "FROM new_rows WHERE state IS DISTINCT FROM 1) d;";
            onChange = pgLockedBy(QString(),
                                  "((v.table_name = OLD.table_name AND v.record_id::text = OLD.field_id) OR "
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
            onRemove =
                pgLockedBy(" JOIN old_rows r ON v.table_name = r.table_name AND v.record_id::text = r.field_id", "true")
                + "\n" + trail
                + QString("SELECT r.table_name, r.field_id, r.field_name, NULL, NULL, r.state, NULL, 'state', %1 "
                          "FROM old_rows r;")
                      .arg(sql.who());
            break;
        case Shape::Tag: {
            std::tie(onAdd, onChange, onRemove) = tagTriggers(sql, trail).parts();
            break;
        }
        case Shape::Review: {
            std::tie(onAdd, onChange, onRemove) = reviewTriggers(sql, trail).parts();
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
            .arg(ServerRefusal::sqlState(kind), ServerRefusal::message(kind),
                 detail.isEmpty() ? QString() : " || " + detail);
    };
    QStringList names;
    for (const QString &table : RecordGuard::recordTables())
        names << quoted(table);
    const QString routine =
        QStringLiteral("LANGUAGE plpgsql SECURITY DEFINER SET search_path = %1, pg_temp AS $cardine$\n").arg(path);
    const QString checked =
        QString("IF p_table IS NULL OR NOT (p_table = ANY (ARRAY[%1])) THEN %2 END IF;\n"
                "PERFORM pg_advisory_xact_lock(hashtext('cardine_review:' || p_table), p_record);\n")
            .arg(names.join(", "), refuse(ServerRefusal::Kind::NotReviewable, "' ' || coalesce(p_table, '')"));
    const QString member =
        QString("IF NOT cardine_in_lock_group() THEN %1 END IF;\n").arg(refuse(ServerRefusal::Kind::NotLockGroup));
    const QString notLocked = pgLockedBy(QString(), "v.table_name = p_table AND v.record_id = p_record") + "\n";
    const QString noQuestion = QString("IF EXISTS (SELECT 1 FROM questions WHERE table_name = p_table AND record_id = "
                                       "p_record AND status <> 2) THEN %1 END IF;\n")
                                   .arg(refuse(ServerRefusal::Kind::OpenQuestions));
    const auto mark = [](const QString &column) {
        return QString(
                   "UPDATE record_reviews SET %1_login = session_user, %1_at = CURRENT_TIMESTAMP AT TIME ZONE 'UTC' "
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
        << "CREATE OR REPLACE FUNCTION cardine_lock(p_table text, p_record integer) RETURNS void " + routine + "BEGIN\n"
            + checked + member + notLocked + noQuestion + mark("locked") + "END\n$cardine$"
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
                      "s.field_id = p_record::text AND s.field_name = f AND s.state IN "
                      + completeStates
                      + ");\n"
                        "IF bad IS NOT NULL THEN %1 END IF;\n")
                  .arg(refuse(ServerRefusal::Kind::NotValid, "bad"))
            + mark("verified") + "END\n$cardine$";
    for (const QString &function :
         {QStringLiteral("cardine_lock(text, integer)"), QStringLiteral("cardine_unlock(text, integer, text)"),
          QStringLiteral("cardine_verify(text, integer, text)"), QStringLiteral("cardine_in_lock_group()"),
          QStringLiteral("cardine_unverify(text, text)"),
          QStringLiteral("cardine_refuse_locked(text, integer, text, timestamp)")})
        statements << QString("REVOKE ALL ON FUNCTION %1 FROM PUBLIC").arg(function);
    return statements;
}

// ---- MariaDB and SQLite: row triggers, one per table and event, each doing
// all of it. SQLite's declaration is a row of cardine_session.

QStringList rowTrigger(const Dialect &sql, const QString &table, const QString &name, const QString &event,
                       const QString &body)
{
    const QString declarations = sql.engine == "mysql"
        ? QStringLiteral("DECLARE held TEXT;\n"
                         "DECLARE wrote INT DEFAULT 0;\n"
                         "DECLARE who_id INT DEFAULT IF(@cardine_user_id REGEXP '^[0-9]{1,9}$', "
                         "CAST(@cardine_user_id AS UNSIGNED), NULL);\n"
                         "DECLARE who_login VARCHAR(255) DEFAULT SUBSTRING_INDEX(USER(), '@', 1);\n"
                         "DECLARE who_at DATETIME(3) DEFAULT UTC_TIMESTAMP(3);\n")
        : QString();
    return {QString("DROP TRIGGER IF EXISTS %1").arg(name),
            QString("CREATE TRIGGER %1 AFTER %2 ON %3 FOR EACH ROW\nBEGIN\n%4%5END")
                .arg(name, event, table, declarations, body)};
}

// The record's verification goes, when the condition holds.
QString rowUnverify(const Dialect &sql, const QString &table, const QString &record, const QString &when)
{
    const QString drop =
        QString("UPDATE record_reviews SET verified_login = NULL, verified_at = NULL WHERE table_name = %1 "
                "AND record_id = %2 AND verified_at IS NOT NULL%3;\n"
                "DELETE FROM record_reviews WHERE table_name = %1 AND record_id = %2 AND verified_at IS "
                "NULL AND locked_at IS NULL;\n")
            .arg(table, record, sql.engine == "mysql" ? QString() : " AND (" + when + ")");
    return sql.engine == "mysql" ? "IF " + when + " THEN\n" + drop + "END IF;\n" : drop;
}

// The table's id counter raised to a deleted record's id, made when
// missing. MariaDB tries the raise first: an INSERT IGNORE would lock the
// counter's row every time, and wait for any new record being saved.
QString rowRaise(const Dialect &sql, const QString &table)
{
    if (sql.engine == "mysql")
        return QString("UPDATE cardine_ids SET last_id = OLD.id WHERE table_name = %1 AND "
                       "(last_id IS NULL OR last_id < OLD.id);\n"
                       "IF ROW_COUNT() = 0 THEN INSERT IGNORE INTO cardine_ids (table_name, last_id) SELECT %1, OLD.id "
                       "FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM cardine_ids WHERE table_name = %1); END IF;\n")
            .arg(table);
    return QString("INSERT OR IGNORE INTO cardine_ids (table_name, last_id) VALUES (%1, OLD.id);\n"
                   "UPDATE cardine_ids SET last_id = OLD.id WHERE table_name = %1 AND (last_id IS NULL OR last_id < "
                   "OLD.id);\n")
        .arg(table);
}

QStringList rowStatements(const Dialect &sql)
{
    const QString trail = "INSERT INTO audit_trail (" + trailColumns + ") ";
    // A SELECT of literals with a condition: MariaDB wants it from DUAL.
    const QString dual = sql.engine == "mysql" ? QStringLiteral(" FROM DUAL") : QString();
    QStringList statements;
    for (const Guarded &guarded : guardedTables()) {
        const QString &t = guarded.table;
        const QString name = quoted(t);
        // A statement a column, in the columns' order, each writing its row
        // only when its condition holds (a derived table of every column,
        // read per row, cost MariaDB twenty times as much). On MariaDB
        // `wrote` tells whether any did.
        const auto perColumn = [&](const QStringList &columns, const std::function<QString(const QString &)> &when,
                                   const std::function<QString(const QString &)> &row) {
            QString out;
            for (const QString &column : columns) {
                if (sql.engine == "mysql")
                    out += QString("IF %1 THEN %2VALUES (%3); SET wrote = 1; END IF;\n")
                               .arg(when(column), trail, row(column));
                else
                    out += QString("%1SELECT %2 WHERE %3;\n").arg(trail, row(column), when(column));
            }
            return out;
        };
        // One trail row per column that holds a value, or one for the record.
        const auto values = [&](const QString &row, const QString &action, bool asOld) {
            const auto holds = [&](const QString &column) { return QString("LENGTH(%1.%2) > 0").arg(row, column); };
            QStringList any;
            for (const QString &column : guarded.columns)
                any << holds(column);
            const QString mark =
                QString("%1, %2.id, NULL, NULL, NULL, NULL, NULL, '%3', %4").arg(name, row, action, sql.who());
            return perColumn(guarded.columns, holds,
                             [&](const QString &column) {
                                 const QString value = sql.text(row, column);
                                 return QString("%1, %2.id, %3, %4, %5, NULL, NULL, '%6', %7")
                                     .arg(name, row, quoted(column), asOld ? value : "NULL", asOld ? "NULL" : value,
                                          action, sql.who());
                             })
                + (sql.engine == "mysql" ? QString("IF wrote = 0 THEN %1VALUES (%2); END IF;\n").arg(trail, mark)
                                         : QString("%1SELECT %2 WHERE NOT (%3);\n").arg(trail, mark, any.join(" OR ")));
        };
        const QStringList everyColumn = QStringList("id") + guarded.columns;
        QStringList changes;
        for (const QString &column : everyColumn)
            changes << sql.differ("OLD." + column, "NEW." + column);
        const QString updates = perColumn(
            everyColumn, [&](const QString &column) { return sql.differ("OLD." + column, "NEW." + column); },
            [&](const QString &column) {
                return QString("%1, NEW.id, %2, %3, %4, NULL, NULL, 'update', %5")
                    .arg(name, quoted(column), sql.text("OLD", column), sql.text("NEW", column), sql.who());
            });
        // What changed: on MariaDB told by the rows written.
        const QString changed = sql.engine == "mysql" ? QStringLiteral("wrote = 1") : "(" + changes.join(" OR ") + ")";
        const auto lockOfRecord = [&](const QString &row, const QString &table, const QString &record) {
            return sql.lockedBy(QString(),
                                QString("v.table_name = %1.%2 AND %3")
                                    .arg(row, table, sql.sameRecord("v.record_id", row + "." + record)));
        };
        QString onAdd;
        QString onChange;
        QString onRemove;
        switch (guarded.shape) {
        case Shape::Record: {
            const QString locked =
                sql.lockedBy(QString(), QString("v.table_name = %1 AND v.record_id = OLD.id").arg(name));
            onAdd = values("NEW", "insert", false);
            onChange = locked + updates + rowUnverify(sql, name, "OLD.id", changed);
            onRemove = locked + values("OLD", "delete", true)
                + QString("DELETE FROM record_reviews WHERE table_name = %1 AND record_id = OLD.id;\n").arg(name)
                + rowRaise(sql, name);
            break;
        }
        case Shape::Question:
            onAdd = lockOfRecord("NEW", "table_name", "record_id") + values("NEW", "insert", false);
            onChange = lockOfRecord("OLD", "table_name", "record_id") + lockOfRecord("NEW", "table_name", "record_id")
                + updates;
            onRemove =
                lockOfRecord("OLD", "table_name", "record_id") + values("OLD", "delete", true) + rowRaise(sql, name);
            break;
        case Shape::Message: {
            // The step is the record's: on its field, under its table.
            const auto question = [&](const QString &row) {
                return sql.lockedBy(" JOIN questions q ON v.table_name = q.table_name AND v.record_id = q.record_id",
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
            // A change of key is the old field's state removed and the new one's set.
            const QString sameKey =
                QString("NOT (%1) AND NOT (%2) AND NOT (%3)")
                    .arg(sql.differ("OLD.table_name", "NEW.table_name"), sql.differ("OLD.field_id", "NEW.field_id"),
                         sql.differ("OLD.field_name", "NEW.field_name"));
            const QString notValid = sql.differ("NEW.state", "1");
            onAdd = lockOfRecord("NEW", "table_name", "field_id") + trail
                + QString("VALUES (NEW.table_name, NEW.field_id, NEW.field_name, NULL, NULL, NULL, NEW.state, 'state', "
                          "%1);\n")
                      .arg(sql.who())
                + rowUnverify(sql, "NEW.table_name", "NEW.field_id", notValid);
            onChange = lockOfRecord("OLD", "table_name", "field_id") + lockOfRecord("NEW", "table_name", "field_id")
                + trail
                + QString("SELECT NEW.table_name, NEW.field_id, NEW.field_name, NULL, NULL, OLD.state, NEW.state, "
                          "'state', %1%2 WHERE %3 AND %4;\n")
                      .arg(sql.who(), dual, sameKey, sql.differ("OLD.state", "NEW.state"))
                + trail
                + QString("SELECT OLD.table_name, OLD.field_id, OLD.field_name, NULL, NULL, OLD.state, NULL, "
                          "'state', %1%2 WHERE NOT (%3) UNION ALL SELECT NEW.table_name, NEW.field_id, "
                          "NEW.field_name, NULL, NULL, NULL, NEW.state, 'state', %1%2 WHERE NOT (%3);\n")
                      .arg(sql.who(), dual, sameKey)
                + rowUnverify(sql, "NEW.table_name", "NEW.field_id",
                              "(" + notValid + " AND " + sql.differ("OLD.state", "NEW.state") + ")");
            onRemove = lockOfRecord("OLD", "table_name", "field_id") + trail
                + QString("VALUES (OLD.table_name, OLD.field_id, OLD.field_name, NULL, NULL, OLD.state, NULL, "
                          "'state', %1);\n")
                      .arg(sql.who());
            break;
        }
        case Shape::Tag:
            std::tie(onAdd, onChange, onRemove) = tagTriggers(sql, trail).parts();
            break;
        case Shape::Review:
            std::tie(onAdd, onChange, onRemove) = reviewTriggers(sql, trail).parts();
            break;
        }
        statements << rowTrigger(sql, t, "cardine_" + t + "_added", "INSERT", onAdd)
                   << rowTrigger(sql, t, "cardine_" + t + "_changed", "UPDATE", onChange)
                   << rowTrigger(sql, t, "cardine_" + t + "_removed", "DELETE", onRemove);
    }
    return statements;
}

// ---- MariaDB's review routines.

QStringList mariaDbStatements()
{
    QStringList statements = rowStatements(Dialect{"mysql"});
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
    const QString member =
        QString("IF NOT cardine_in_lock_group() THEN %1 END IF;\n").arg(refuse(ServerRefusal::Kind::NotLockGroup));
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
        << "CREATE PROCEDURE cardine_lock(IN p_table VARCHAR(64), IN p_record INT) " + head + checked + member
            + notLocked + noQuestion + mark("locked") + "END"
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
                      "s.state IN "
                      + completeStates
                      + "));\n"
                        "IF bad IS NOT NULL THEN SET bad = CONCAT('cardine: %1 ', bad); %2 END IF;\n")
                  .arg(ServerRefusal::message(ServerRefusal::Kind::NotValid),
                       refuse(ServerRefusal::Kind::NotValid, "bad"))
            + mark("verified") + "END";
    return statements;
}

// ---- SQLite: the triggers alone; a file is its local user's.

QStringList sqliteStatements()
{
    return QStringList{QString("CREATE TABLE IF NOT EXISTS %1 (login TEXT, user_id INTEGER, reason TEXT)")
                           .arg(RecordGuard::sessionTable)}
    + rowStatements(Dialect{"sqlite"});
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
                          "cardine_unverify",      "cardine_in_lock_group",   "cardine_lock",
                          "cardine_unlock",        "cardine_verify"};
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
        triggerList =
            "SELECT c.relname || '.' || t.tgname FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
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
