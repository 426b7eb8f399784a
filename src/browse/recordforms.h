#ifndef RECORDFORMS_H
#define RECORDFORMS_H

#include <QString>

class AbstractForm;
class QWidget;

// The form a table's records open in, as their own list shows them, for a
// screen whose rows point at records of several tables.
class RecordForms
{
public:
    // A new form, hidden, owned by parent; null for a table without one.
    static AbstractForm *make(const QString &table, QWidget *parent);
};

#endif // RECORDFORMS_H
