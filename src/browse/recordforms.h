#ifndef RECORDFORMS_H
#define RECORDFORMS_H

#include <QString>

class AbstractForm;
class QSqlRecord;
class QWidget;

// The form a table's records open in, as their own list shows them, for a
// screen whose rows point at records of several tables.
class RecordForms
{
public:
    // A new form, hidden, owned by parent; null for a table without one.
    static AbstractForm *make(const QString &table, QWidget *parent);
    // Brings a field of an open form into view with every field shown, on
    // the tab that holds it, its editor focused and its question open;
    // says so, over parent, when the form no longer has it.
    // A record about to open in its form, read as it is now on the window's
    // worker (once more after the connection is brought back); a failure is
    // said in a box over parent. False when it could not be read; *found
    // says whether it is still there.
    static bool readToOpen(QWidget *parent, const QString &table, int id, QSqlRecord *record, bool *found);
    static void showField(QWidget *parent, AbstractForm *form, const QString &field, const QString &label);
};

#endif // RECORDFORMS_H
