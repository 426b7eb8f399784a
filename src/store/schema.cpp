#include "schema.h"

#include "databasemaker.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

using Kind = Schema::Kind;

Schema::Column id()
{
    return {"id", Kind::Id, {}};
}

Schema::Column text(const char *name)
{
    return {name, Kind::Text, {}};
}

Schema::Column number(const char *name)
{
    return {name, Kind::Integer, {}};
}

Schema::Column date(const char *name)
{
    return {name, Kind::Date, {}};
}

// For text that is indexed or compared as a key. Ids of other tables' records are held this way in
// table_monitors, fields and audit_trail, so code that queries them passes the id as a string.
Schema::Column key(const char *name)
{
    return {name, Kind::Key, {}};
}

Schema::Column serial(const char *name)
{
    return {name, Kind::Serial, {}};
}

Schema::Column timestamp(const char *name)
{
    return {name, Kind::Timestamp, {}};
}

Schema::Column name(const char *column)
{
    return {column, Kind::Name, {}};
}

// A plain integer column that also names the table it points to. That name alone makes
// createTableStatement() add a foreign key and indexes() add an index; the target column is always
// id.
Schema::Column ref(const char *name, const char *target)
{
    return {name, Kind::Integer, target};
}

} // namespace

const QList<Schema::Table> &Schema::tables()
{
    static const QList<Table> all = {
        {"promoteur_types", {id(), text("nom")}, {}},
        {"promoteurs",
         {id(), text("nom"), ref("promoteur_type_id", "promoteur_types"), text("commentaire"), text("region"),
          text("rue"), text("code_postal"), text("ville"), text("pays"), text("telephone"), text("fax"), text("email"),
          text("website")},
         {}},
        {"phases", {id(), text("nom")}, {}},
        {"type_essaies", {id(), text("nom")}, {}},
        {"thematiques", {id(), text("cnu"), text("nom")}, {}},
        {"protocoles",
         {id(), text("nom"), text("code"), text("titre"), text("numero_eudract"), text("numero_chu"), text("etat"),
          ref("promoteur_id", "promoteurs"), ref("phase_id", "phases"), ref("type_essaie_id", "type_essaies"),
          text("commentaire"), number("duree_inclusion"), number("duree_suivi"), number("duree_total"),
          text("thematique"), text("lien"), number("nb_patient_cible"), date("date_debut_inclusion")},
         {}},
        {"etablissements", {id(), text("nom"), text("adresse")}, {}},
        {"reseaux", {id(), text("nom")}, {}},
        {"centres",
         {id(), text("numero"), text("etat"), ref("protocole_id", "protocoles"),
          ref("etablissement_id", "etablissements"), ref("reseau_id", "reseaux"), date("date_signature"),
          date("date_selection"), date("date_ouverture"), text("commentaire"), number("nb_patient_prevu"),
          date("date_reelle_fermeture")},
         {}},
        // arret: 1 for a status that ends a patient's study early.
        {"statuts_patient", {id(), text("nom"), number("arret")}, {}},
        {"patients",
         {id(), ref("centre_id", "centres"), text("numero"), ref("status", "statuts_patient"),
          date("date_consentement"), date("date_inclusion"), date("date_fin"), text("motif_fin")},
         // A protocol's recruitment reads its patients by centre from the
         // index alone.
         {{"patients_inclusion_idx", {"centre_id", "date_inclusion", "status"}}}},
        {"annuaires",
         {id(), text("nom"), text("prenom"), text("adresse"), text("code_postal"), text("ville"), text("pays"),
          text("telephone"), text("telephone2"), text("poste"), text("fax"), text("email")},
         {}},
        {"annuaires_centres", {id(), ref("centre_id", "centres"), ref("annuaire_id", "annuaires")}, {}},
        {"utilisateurs", {id(), text("pseudo"), ref("annuaire_id", "annuaires")}, {}},
        {"table_monitors",
         {id(), key("table_nom"), key("table_id"), ref("utilisateur_id", "utilisateurs")},
         // The user's tags of a table; a record's tags, which go with it.
         {{"table_monitors_lookup_idx", {"table_nom", "utilisateur_id", "table_id"}},
          {"table_monitors_record_idx", {"table_nom", "table_id"}}}},
        // Completion lookups group fields by record; the index also covers state.
        {"fields",
         {key("table_name"), key("field_name"), key("field_id"), number("state")},
         {{"fields_record_idx", {"table_name", "field_id", "state"}}}},
        // Who changed what, when, and why where the writer said: written by
        // the database's own triggers (RecordGuard), whoever writes; user_id
        // is the user row the writer declared, and refers to no row on
        // purpose: the trail outlives the users.
        {"audit_trail",
         {serial("id"), key("table_name"), key("record_id"), key("field_name"), text("old_value"), text("new_value"),
          number("old_state"), number("new_state"), key("action"), number("user_id"), text("user_login"),
          timestamp("changed_at"), text("reason")},
         // With id: a save reads its own rows (id above a mark) of its
         // record by this index alone, however long the record's history.
         {{"audit_trail_record_order_idx", {"table_name", "record_id", "id"}}}},
        // The highest id each table ever handed out (RecordIds), so that a
        // deleted record's id, and with it its history, is never reused.
        {"cardine_ids", {name("table_name"), number("last_id")}, {}},
        // A question on one field of one record, from its asking to its
        // close (FieldQuestions); status 0 open, 1 answered, 2 closed. The
        // field's label is kept as the form showed it, for the work list.
        // Never deleted: the questions are part of the record's evidence.
        {"questions",
         {id(), key("table_name"), number("record_id"), key("field_name"), text("field_label"), number("status"),
          key("outcome"), number("asked_by"), text("asked_login"), timestamp("asked_at"), timestamp("last_at"),
          timestamp("closed_at")},
         {{"questions_record_idx", {"table_name", "record_id", "status"}}}},
        // Each step of a question, in order: only ever added.
        {"question_messages",
         {serial("id"), ref("question_id", "questions"), key("kind"), text("body"), number("user_id"),
          text("user_login"), timestamp("written_at")},
         {}},
        // A record marked verified, locked, or both (RecordReviews); no row
        // for neither.
        {"record_reviews",
         {key("table_name"), number("record_id"), text("verified_login"), timestamp("verified_at"),
          text("locked_login"), timestamp("locked_at")},
         {{"record_reviews_record_idx", {"table_name", "record_id"}}}},
        // The database's own settings, which the team reads and an
        // administrator sets (cardine-db set): who may lock records.
        {"cardine_settings", {name("name"), text("value")}, {}},
    };
    return all;
}

QStringList Schema::Table::columnNames() const
{
    QStringList names;
    for (const Column &entry : columns)
        names << entry.name;
    return names;
}

// The pointer leads into this Table's own list and is valid only as long as the Table is. The name
// must match exactly, in lower case as the schema writes it.
const Schema::Column *Schema::Table::column(const QString &name) const
{
    for (const Column &entry : columns) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

QStringList Schema::tableNames()
{
    QStringList names;
    for (const Table &table : tables())
        names << table.name;
    return names;
}

// The list is static and constant, so the pointer stays valid for the rest of the program; nullptr
// means the schema has no such table.
const Schema::Table *Schema::table(const QString &name)
{
    for (const Table &entry : tables()) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

// For "centres" this finds patients.centre_id and annuaires_centres.centre_id. The target must not
// be empty, since an empty name equals the references of each column that has none.
QList<Schema::Reference> Schema::referencesTo(const QString &target)
{
    QList<Reference> found;
    for (const Table &entry : tables()) {
        for (const Column &column : entry.columns) {
            if (column.references == target)
                found << Reference{entry.name, column.name, target};
        }
    }
    return found;
}

// A table or column the schema does not know counts as text. Of the known ones, Text, Key and Name
// do: fields.field_id gives true, fields.state false.
bool Schema::isTextColumn(const QString &table, const QString &column)
{
    const Table *entry = Schema::table(table);
    if (!entry)
        return true;
    const Column *found = entry->column(column);
    return !found || found->kind == Kind::Text || found->kind == Kind::Key || found->kind == Kind::Name;
}

// Matches parts of the name whatever its case, so QPSQL gives "postgresql" and QMARIADB gives
// "mysql". Any other driver gives an empty string, for which createStatements() returns no
// statements.
QString Schema::engineForDriver(const QString &driverName)
{
    const QString upper = driverName.toUpper();
    if (upper.contains("SQLITE"))
        return "sqlite";
    if (upper.contains("PSQL") || upper.contains("POSTGRES"))
        return "postgresql";
    if (upper.contains("MYSQL") || upper.contains("MARIADB"))
        return "mysql";
    return QString();
}

QString Schema::columnType(Kind kind, const QString &engine)
{
    const bool mysql = engine == "mysql";
    switch (kind) {
    case Kind::Id:
        return mysql ? QStringLiteral("INT NOT NULL PRIMARY KEY") : QStringLiteral("INTEGER PRIMARY KEY");
    case Kind::Integer:
        return mysql ? QStringLiteral("INT") : QStringLiteral("INTEGER");
    case Kind::Text:
        // MySQL's TEXT stops at 64 KB.
        return mysql ? QStringLiteral("LONGTEXT") : QStringLiteral("TEXT");
    case Kind::Key:
        // Indexable on MySQL, which cannot index TEXT without a prefix.
        return QStringLiteral("VARCHAR(64)");
    case Kind::Date:
        return QStringLiteral("DATE");
    case Kind::Serial:
        // PostgreSQL's identity needs no grant on its sequence, unlike SERIAL.
        if (mysql)
            return QStringLiteral("BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY");
        return engine == "postgresql" ? QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                                      : QStringLiteral("INTEGER PRIMARY KEY");
    case Kind::Timestamp:
        return mysql ? QStringLiteral("DATETIME(3)") : QStringLiteral("TIMESTAMP(3)");
    case Kind::Name:
        return QStringLiteral("VARCHAR(64) NOT NULL PRIMARY KEY");
    }
    return QString();
}

QString Schema::foreignKeyName(const QString &table, const QString &column)
{
    return QString("fk_%1_%2").arg(table, column);
}

// Adds one index per reference to those the table lists, because PostgreSQL and SQLite do not
// index a referencing column themselves. table_monitors gets table_monitors_lookup_idx and
// table_monitors_utilisateur_id_idx.
QList<Schema::Index> Schema::indexes(const Table &table)
{
    QList<Index> all = table.indexes;
    for (const Column &column : table.columns) {
        if (!column.references.isEmpty())
            all << Index{QString("%1_%2_idx").arg(table.name, column.name), {column.name}};
    }
    return all;
}

QString Schema::createIndexStatement(const QString &table, const Index &index)
{
    return QString("CREATE INDEX %1 ON %2 (%3)").arg(index.name, table, index.columns.join(", "));
}

QList<Schema::SupersededIndex> Schema::supersededIndexes()
{
    return {{"audit_trail", "audit_trail_record_idx", "audit_trail_record_order_idx"}};
}

QString Schema::dropIndexStatement(const QString &engine, const QString &table, const QString &name)
{
    if (engine == "mysql")
        return QString("DROP INDEX %1 ON %2").arg(name, table);
    return QString("DROP INDEX %1").arg(name);
}

QString Schema::createTableStatement(const Table &table, const QString &engine, const QString &name,
                                     const QStringList &extraColumns)
{
    QStringList lines;
    for (const Column &column : table.columns)
        lines << QString("    %1 %2").arg(column.name, columnType(column.kind, engine));
    for (const QString &extra : extraColumns)
        lines << "    " + extra;
    const bool mysql = engine == "mysql";
    // Declared here, InnoDB uses them for the references instead of adding
    // indexes of its own.
    if (mysql) {
        for (const Index &index : indexes(table))
            lines << QString("    INDEX %1 (%2)").arg(index.name, index.columns.join(", "));
    }
    for (const Column &column : table.columns) {
        if (!column.references.isEmpty())
            lines << QString("    CONSTRAINT %1 FOREIGN KEY (%2) REFERENCES %3(id)")
                         .arg(foreignKeyName(table.name, column.name), column.name, column.references);
    }
    QString statement = QString("CREATE TABLE %1 (\n%2\n)").arg(name.isEmpty() ? table.name : name, lines.join(",\n"));
    if (mysql)
        statement += " ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";
    return statement;
}

// The table's statement comes first, as the indexes need the table. MySQL gets a single statement,
// its indexes being already inside; repeating them here would fail on the duplicate names.
QStringList Schema::tableStatements(const Table &table, const QString &engine)
{
    QStringList statements{createTableStatement(table, engine)};
    if (engine != "mysql") {
        for (const Index &index : indexes(table))
            statements << createIndexStatement(table.name, index);
    }
    return statements;
}

// The order counts: the second statement inserts into the table the first one makes.
QStringList Schema::versionStatements(const QString &engine)
{
    QString create = QString("CREATE TABLE %1 (version INTEGER NOT NULL)").arg(versionTable);
    if (engine == "mysql")
        create += " ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";
    return {create, recordVersionStatement()};
}

// Inserts a row instead of updating one, so older versions may remain beside it; version() takes
// the highest.
QString Schema::recordVersionStatement()
{
    return QString("INSERT INTO %1 (version) VALUES (%2)").arg(versionTable).arg(currentVersion);
}

// An unknown engine is turned away before any SQL is built, as columnType() would otherwise give
// it the common types. The version comes after all the tables it stands for.
QStringList Schema::createStatements(const QString &engine)
{
    if (engine != "sqlite" && engine != "postgresql" && engine != "mysql")
        return {};
    QStringList statements;
    for (const Table &table : tables())
        statements << tableStatements(table, engine);
    return statements + versionStatements(engine);
}

QSqlRecord Schema::emptyRecord(const Table &table)
{
    QSqlRecord record;
    for (const Column &column : table.columns) {
        QMetaType type;
        switch (column.kind) {
        case Kind::Id:
        case Kind::Integer:
            type = QMetaType::fromType<int>();
            break;
        case Kind::Serial:
            type = QMetaType::fromType<qlonglong>();
            break;
        case Kind::Date:
            type = QMetaType::fromType<QDate>();
            break;
        case Kind::Timestamp:
            type = QMetaType::fromType<QDateTime>();
            break;
        case Kind::Text:
        case Kind::Key:
        case Kind::Name:
            type = QMetaType::fromType<QString>();
            break;
        }
        QSqlField field(column.name, type, table.name);
        // The field keeps its type but holds NULL, so a column the caller never sets is told apart
        // from one set to 0 or to an empty text.
        field.clear();
        record.append(field);
    }
    return record;
}

// Names from the database are lowered before comparing, since the schema's are in lower case and a
// server may report another. The result follows the schema's order and leaves out tables the
// schema does not list.
QStringList Schema::existingTables(const QSqlDatabase &db)
{
    QStringList present;
    QStringList found;
    for (const QString &name : db.tables())
        found << name.toLower();
    for (const QString &name : tableNames()) {
        if (found.contains(name))
            present << name;
    }
    return present;
}

// A missing table is reported once, without its columns: "patients" when the table is absent,
// "patients.status" when only that column is. Names alone are compared; column types, indexes,
// extra columns and the version table play no part in the result.
QStringList Schema::missing(const QSqlDatabase &db)
{
    QStringList absent;
    const QStringList present = existingTables(db);
    for (const Table &table : tables()) {
        if (!present.contains(table.name)) {
            absent << table.name;
            continue;
        }
        const QSqlRecord record = db.record(table.name);
        QStringList columns;
        for (int i = 0; i < record.count(); ++i)
            columns << record.fieldName(i).toLower();
        for (const QString &column : table.columnNames()) {
            if (!columns.contains(column))
                absent << table.name + "." + column;
        }
    }
    return absent;
}

// *error is written only on failure, so a caller should go by the return value and not by the
// text.
bool Schema::create(QSqlDatabase db, QString *error)
{
    // The tables only: the choice lists' standard set is cardine-db init's.
    DatabaseMaker maker(db);
    if (maker.makeWith({}))
        return true;
    *error = maker.lastError();
    return false;
}

// Gives 0 when there is no version table and -1 when it cannot be read. A version table without
// rows also gives 0, because MAX over no rows is NULL and toInt() turns that into 0.
int Schema::version(const QSqlDatabase &db)
{
    if (!db.tables().contains("cardine_schema", Qt::CaseInsensitive))
        return 0;
    QSqlQuery query(db);
    if (!query.exec("SELECT MAX(version) FROM cardine_schema") || !query.next())
        return -1;
    return query.value(0).toInt();
}
