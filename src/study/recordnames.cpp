#include "recordnames.h"

#include "store/sqlstatement.h"

#include <QCoreApplication>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {

// The record's own words, then what tells it apart from its namesakes,
// shown in brackets. The table itself is "t".
struct NameParts {
    QString from;
    QStringList own;
    QStringList context;
    QStringList keys; // the record's columns the context is found by
};

NameParts partsOf(const QString &table)
{
    static const QHash<QString, NameParts> parts = {
        {"centres",
         {"centres t LEFT JOIN protocoles p ON t.protocole_id = p.id", {"t.numero"}, {"p.nom"}, {"protocole_id"}}},
        {"patients",
         {"patients t LEFT JOIN centres c ON t.centre_id = c.id", {"t.numero"}, {"c.numero"}, {"centre_id"}}},
        {"annuaires", {"annuaires t", {"t.prenom", "t.nom"}, {}, {}}},
        {"annuaires_centres",
         {"annuaires_centres t LEFT JOIN annuaires a ON t.annuaire_id = a.id "
          "LEFT JOIN centres c ON t.centre_id = c.id",
          {"a.prenom", "a.nom"},
          {"c.numero"},
          {"annuaire_id", "centre_id"}}},
        {"utilisateurs", {"utilisateurs t", {"t.pseudo"}, {}, {}}},
        {"thematiques", {"thematiques t", {"t.cnu", "t.nom"}, {}, {}}},
    };
    const auto found = parts.constFind(table);
    if (found != parts.constEnd())
        return *found;
    return {table + " t", {"t.nom"}, {}, {}};
}

QString joined(const QSqlQuery &query, int from, int count)
{
    QStringList words;
    for (int i = from; i < from + count; ++i) {
        const QString word = query.value(i).toString().trimmed();
        if (!word.isEmpty())
            words << word;
    }
    return words.join(' ');
}

QString nameOf(const QSqlQuery &query, const NameParts &parts)
{
    const QString own = joined(query, 1, int(parts.own.size()));
    const QString context = joined(query, 1 + int(parts.own.size()), int(parts.context.size()));
    if (own.isEmpty())
        return QString();
    return context.isEmpty() ? own : QString("%1 (%2)").arg(own, context);
}

// The record's id, then its name parts, from its table and what names it.
QString selectedNames(const NameParts &parts)
{
    return "SELECT t.id, " + (parts.own + parts.context).join(", ") + " FROM " + parts.from;
}

// Engines concatenate each their own way; MySQL's || is an OR.
QString concatenated(const QStringList &parts, const QString &engine)
{
    if (engine == "mysql")
        return "CONCAT(" + parts.join(", ") + ")";
    return "(" + parts.join(" || ") + ")";
}

// The words trimmed and joined by a blank, empty ones left out, as
// joined() does; '' when none.
QString wordsExpression(const QStringList &columns, const QString &engine)
{
    if (columns.isEmpty())
        return QStringLiteral("''");
    QStringList parts;
    for (const QString &column : columns) {
        if (!parts.isEmpty())
            parts << QStringLiteral("' '");
        parts << "COALESCE(TRIM(" + column + "), '')";
    }
    return parts.size() == 1 ? parts.constFirst() : "TRIM(" + concatenated(parts, engine) + ")";
}

QString numbered(qint64 id)
{
    return QCoreApplication::translate("RecordNames", "n° %1").arg(id);
}

} // namespace

QString RecordNames::of(const QString &table, qint64 id, const QSqlDatabase &db)
{
    const NameParts parts = partsOf(table);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!SqlStatement::exec(query, selectedNames(parts) + " WHERE t.id = ?", {id}) || !query.next())
        return numbered(id);
    const QString name = nameOf(query, parts);
    return name.isEmpty() ? numbered(id) : name;
}

bool RecordNames::ofAll(const QString &table, const QList<qint64> &ids, QHash<qint64, QString> *names, QSqlError *error,
                        const QSqlDatabase &db)
{
    // Bound values stay far below every engine's limit of them.
    constexpr qsizetype perStatement = 500;
    const NameParts parts = partsOf(table);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    for (qsizetype from = 0; from < ids.size(); from += perStatement) {
        const QList<qint64> some = ids.mid(from, perStatement);
        QVariantList values;
        for (const qint64 id : some)
            values << id;
        const QString marks = QStringList(some.size(), QStringLiteral("?")).join(", ");
        if (!SqlStatement::exec(query, selectedNames(parts) + " WHERE t.id IN (" + marks + ")", values)) {
            *error = query.lastError();
            return false;
        }
        while (query.next()) {
            const qint64 id = query.value(0).toLongLong();
            const QString name = nameOf(query, parts);
            names->insert(id, name.isEmpty() ? numbered(id) : name);
        }
        if (query.lastError().isValid()) {
            *error = query.lastError();
            return false;
        }
    }
    return true;
}

bool RecordNames::referring(const QString &table, const QString &column, qint64 value, int limit, QStringList *names,
                            int *count, const QSqlDatabase &db)
{
    const NameParts parts = partsOf(table);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!SqlStatement::exec(query, selectedNames(parts) + " WHERE t." + column + " = ? ORDER BY t.id", {value}))
        return false;
    *count = 0;
    while (query.next()) {
        if (++*count > limit)
            continue;
        const QString name = nameOf(query, parts);
        *names << (name.isEmpty() ? numbered(query.value(0).toLongLong()) : name);
    }
    return true;
}

bool RecordNames::fromRecord(const QString &table, const QSqlRecord &record, QString *name)
{
    const NameParts parts = partsOf(table);
    if (!parts.context.isEmpty())
        return false;
    QStringList words;
    for (const QString &column : parts.own) {
        const QString field = column.mid(column.indexOf('.') + 1);
        if (record.indexOf(field) < 0)
            return false;
        const QString word = record.value(field).toString().trimmed();
        if (!word.isEmpty())
            words << word;
    }
    *name = words.isEmpty() ? numbered(record.value("id").toLongLong()) : words.join(' ');
    return true;
}

bool RecordNames::dependsOn(const QString &table, const QString &column)
{
    const NameParts parts = partsOf(table);
    if (parts.keys.contains(column))
        return true;
    for (const QString &own : parts.own) {
        if (own.mid(own.indexOf('.') + 1) == column)
            return true;
    }
    return false;
}

QString RecordNames::nameExpression(const QString &table, const QString &engine, const QString &idExpression)
{
    const NameParts parts = partsOf(table);
    const QString own = wordsExpression(parts.own, engine);
    QString name = "NULLIF(" + own + ", '')";
    if (!parts.context.isEmpty()) {
        const QString context = wordsExpression(parts.context, engine);
        name = QString("CASE WHEN %1 = '' THEN NULL WHEN %2 = '' THEN %1 ELSE %3 END")
                   .arg(own, context, concatenated({own, "' ('", context, "')'"}, engine));
    }
    return QString("(SELECT %1 FROM %2 WHERE t.id = %3)").arg(name, parts.from, idExpression);
}
