#ifndef TRAILVALUES_H
#define TRAILVALUES_H

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>

// What a value kept in the trail stands for. The trail keeps every column's
// value as text ("42", "2026-09-15", "1"); its users know the record the
// number links to, the day, the label. Only a record's writes hold its
// columns' values: a question's step holds its words, an unlock its reason.
class TrailValues
{
public:
    enum class Kind {
        Text, // shown as stored: words, numbers
        Link, // a record of another table, by its id
        Day,  // a date in ISO form
        Flag, // 1 or 0
    };
    struct Meaning {
        Kind kind = Kind::Text;
        QString target; // a link's table
    };

    // What the value of table's field means in a row of that action (its
    // key in the trail).
    static Meaning of(const QString &table, const QString &action, const QString &field);

    // The records linked to, by table, and their names once read.
    using Links = QHash<QString, QSet<qint64>>;
    using Names = QHash<QString, QHash<qint64, QString>>;
    // Adds the record a stored value links to, when it does.
    static void addLink(const Meaning &meaning, const QVariant &stored, Links *links);
    // The linked records' names, as RecordNames reads them, one table at a
    // time; false when one cannot be read (*error says why).
    static bool readNames(const Links &links, Names *names, QSqlError *error,
                          const QSqlDatabase &db = QSqlDatabase::database());

    // The value as its users know it: a linked record's name ("#42
    // (inconnu)" when no record has it), a QDate, "oui" or "non", or the
    // stored text. A stored text that does not read as its kind is shown
    // as it is; so is every link when names is null (they could not be
    // read). A null stays null.
    static QVariant shown(const Meaning &meaning, const QVariant &stored, const Names *names);
};

#endif // TRAILVALUES_H
