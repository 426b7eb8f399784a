#ifndef FIELDRULES_H
#define FIELDRULES_H

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

// What a field must hold before a save takes it, declared once for each
// column beside the schema: the forms check and mark with it, the tests and
// the README read the same table.
struct FieldRule {
    enum class Kind {
        Required,      // not empty
        NotNegative,   // a number of zero or more
        NotBefore,     // a date not before the one in `other`, when both are set
        NotAfterToday, // a date that has come: today or before
    };
    QString table;
    QString column;
    Kind kind;
    QString other;
};

class FieldRules
{
public:
    static const QList<FieldRule> &all();
    // The rules on a table's columns, in the order they are declared.
    static QList<FieldRule> of(const QString &table);
    // What a column counts in, shown beside its editor: "mois".
    static QString unit(const QString &table, const QString &column);

    // Why the record breaks the rule; empty when it keeps it. value reads a
    // column of the record as the form holds it; label names a column.
    // today: the day the rules of the calendar hold for.
    static QString problem(const FieldRule &rule, const std::function<QVariant(const QString &)> &value,
                           const std::function<QString(const QString &)> &label,
                           const QDate &today = QDate::currentDate());
};

#endif // FIELDRULES_H
