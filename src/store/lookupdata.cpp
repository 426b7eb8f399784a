#include "lookupdata.h"

#include <QVariant>

namespace {

struct Entry {
    const char *cnu; // thematiques only
    const char *name;
    bool early = false; // statuts_patient: the patient left the study early
};

// The lists whose entries say whether they end a patient's study early.
const char *const statusList = "statuts_patient";

struct List {
    const char *table;
    QList<Entry> entries;
    // The name of an entry made for an id rows held before the list
    // existed; %1 is the id.
    const char *unnamed = "%1";
};

// A French clinical-research office's usual wording. Trial types follow the
// regulatory categories a protocol is filed under.
const QList<List> &lists()
{
    static const QList<List> all = {
        {"promoteur_types",
         {{nullptr, "Académique"}, {nullptr, "Industriel"}, {nullptr, "Associatif"}, {nullptr, "Institutionnel"}}},
        {"phases",
         {{nullptr, "Phase I"},
          {nullptr, "Phase I/II"},
          {nullptr, "Phase II"},
          {nullptr, "Phase II/III"},
          {nullptr, "Phase III"},
          {nullptr, "Phase IV"},
          {nullptr, "Non applicable"}}},
        {"type_essaies",
         {{nullptr, "Interventionnel médicament"},
          {nullptr, "Interventionnel dispositif médical"},
          {nullptr, "Interventionnel hors produit de santé"},
          {nullptr, "Interventionnel à risques et contraintes minimes"},
          {nullptr, "Observationnel"},
          {nullptr, "Recherche sur données existantes"}}},
        {"reseaux", {}},
        // Where a patient stands in a study, from screening to the end.
        {"statuts_patient",
         {{nullptr, "Pré-inclusion"},
          {nullptr, "Inclus"},
          {nullptr, "En suivi"},
          {nullptr, "Terminé"},
          {nullptr, "Sorti prématurément", true}},
         "statut %1"},
        {"thematiques",
         {{"44-04", "Nutrition"},
          {"45-03", "Maladies infectieuses"},
          {"46-01", "Santé publique"},
          {"47-01", "Hématologie"},
          {"47-02", "Cancérologie"},
          {"48-01", "Anesthésie-réanimation"},
          {"49-01", "Neurologie"},
          {"49-03", "Psychiatrie"},
          {"50-01", "Rhumatologie"},
          {"51-01", "Pneumologie"},
          {"51-02", "Cardiologie"},
          {"52-01", "Gastro-entérologie"},
          {"53-01", "Gériatrie"},
          {"54-01", "Pédiatrie"},
          {"54-04", "Endocrinologie"}}},
    };
    return all;
}

} // namespace

QList<TableRow> LookupData::rows()
{
    QList<TableRow> all;
    for (const List &list : lists())
        all << rows(QString::fromLatin1(list.table));
    return all;
}

QList<TableRow> LookupData::rows(const QString &table)
{
    QList<TableRow> rows;
    for (const List &list : lists()) {
        if (table != QLatin1String(list.table))
            continue;
        int id = 0;
        for (const Entry &entry : list.entries) {
            TableRow row{table, {"id"}, {++id}};
            if (entry.cnu) {
                row.columns << "cnu";
                row.values << QString::fromUtf8(entry.cnu);
            }
            if (table == QLatin1String(statusList)) {
                row.columns << "arret";
                row.values << int(entry.early);
            }
            row.columns << "nom";
            row.values << QString::fromUtf8(entry.name);
            rows << row;
        }
    }
    return rows;
}

QStringList LookupData::tables()
{
    QStringList names;
    for (const List &list : lists())
        names << QString::fromLatin1(list.table);
    return names;
}

// The comparison is exact, case and accents included. id("thematiques", "Hématologie") gives 4,
// the fourth entry; since numbering starts at 1, the 0 for no match is never an entry's id.
int LookupData::id(const QString &table, const QString &name)
{
    for (const TableRow &row : rows(table)) {
        if (row.values.last().toString() == name)
            return row.values.first().toInt();
    }
    return 0;
}

QString LookupData::unnamed(const QString &table, qlonglong id)
{
    for (const List &list : lists()) {
        if (table == QLatin1String(list.table))
            return QString::fromUtf8(list.unnamed).arg(id);
    }
    return QString::number(id);
}
