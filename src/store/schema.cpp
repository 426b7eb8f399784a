#include "schema.h"

#include "databasetool.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

QHash<QString, QString> cardineSchemaSources(); // generated from sql/*.sql

const QList<Schema::Table> &Schema::tables()
{
    static const QList<Table> all = {
        {"promoteur_types", {"id", "nom"},
         {"id"}},
        {"promoteurs", {"id", "nom", "promoteur_type_id", "commentaire", "region", "rue",
                        "code_postal", "ville", "pays", "telephone", "fax", "email", "website"},
         {"id", "promoteur_type_id"}},
        {"phases", {"id", "nom"},
         {"id"}},
        {"type_essaies", {"id", "nom"},
         {"id"}},
        {"thematiques", {"id", "cnu", "nom"},
         {"id"}},
        {"protocoles", {"id", "nom", "code", "titre", "numero_eudract", "numero_chu", "etat",
                        "promoteur_id", "phase_id", "type_essaie_id", "commentaire",
                        "duree_inclusion", "duree_suivi", "duree_total", "thematique", "lien"},
         {"id", "promoteur_id", "phase_id", "type_essaie_id", "duree_inclusion", "duree_suivi", "duree_total"}},
        {"etablissements", {"id", "nom", "adresse"},
         {"id"}},
        {"reseaux", {"id", "nom"},
         {"id"}},
        {"centres", {"id", "numero", "etat", "protocole_id", "etablissement_id", "reseau_id",
                     "date_signature", "date_selection", "date_ouverture", "commentaire",
                     "nb_patient_prevu", "date_reelle_fermeture"},
         {"id", "protocole_id", "etablissement_id", "reseau_id", "date_signature", "date_selection", "date_ouverture", "nb_patient_prevu", "date_reelle_fermeture"}},
        {"patients", {"id", "centre_id", "numero", "status"},
         {"id", "centre_id", "status"}},
        {"annuaires", {"id", "nom", "prenom", "adresse", "code_postal", "ville", "pays",
                       "telephone", "telephone2", "poste", "fax", "email"},
         {"id"}},
        {"annuaires_centres", {"id", "centre_id", "annuaire_id"},
         {"id", "centre_id", "annuaire_id"}},
        {"utilisateurs", {"id", "pseudo", "annuaire_id"},
         {"id", "annuaire_id"}},
        {"table_monitors", {"id", "table_nom", "table_id", "utilisateur_id"},
         {"id", "utilisateur_id"}},
        {"fields", {"table_name", "field_name", "field_id", "state"},
         {"state"}},
    };
    return all;
}

QStringList Schema::tableNames()
{
    QStringList names;
    for (const Table &table : tables())
        names << table.name;
    return names;
}

bool Schema::isTextColumn(const QString &table, const QString &column)
{
    for (const Table &entry : tables()) {
        if (entry.name == table)
            return !entry.typedColumns.contains(column);
    }
    return true;
}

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

QStringList Schema::createStatements(const QString &engine)
{
    const QString source = cardineSchemaSources().value(engine);
    QStringList lines;
    for (const QString &line : source.split('\n')) {
        if (!line.trimmed().startsWith("--"))
            lines << line;
    }
    QStringList statements;
    for (const QString &part : lines.join('\n').split(';')) {
        const QString statement = part.trimmed();
        if (!statement.isEmpty())
            statements << statement;
    }
    return statements;
}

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
        for (const QString &column : table.columns) {
            if (!columns.contains(column))
                absent << table.name + "." + column;
        }
    }
    return absent;
}

bool Schema::create(QSqlDatabase db, QString *error)
{
    DatabaseTool tool(db);
    if (tool.init())
        return true;
    *error = tool.lastError();
    return false;
}
