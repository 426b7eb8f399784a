#ifndef FIELDSTATES_H
#define FIELDSTATES_H

#include "store/sqlstatement.h"

#include <QCoreApplication>
#include <QMap>
#include <QSqlError>
#include <QString>
#include <QVariant>

// The state of each field of a record (to do, valid, error, not
// applicable), one row of the table "fields" each, on the default
// connection; a field without a row is "to do".
class FieldStates
{
    Q_DECLARE_TR_FUNCTIONS(FieldStates)
public:
    // The numbers stored. A number this program does not know (one a later
    // version stores) reads as "to do" and is left as it is until the user
    // sets the field's state.
    enum State : int {
        Error = -1,
        ToDo = 0,
        Valid = 1,
        NotApplicable = 2
    };

    // A stored state as this program reads it: an unknown number, or
    // none, is "to do".
    static int known(const QVariant &stored);
    // Valid or not applicable: the field needs nothing more, and the record
    // may be verified with it.
    static bool complete(int state);
    // The next state of the field's button: to do, valid, error, not
    // applicable, to do again.
    static int next(int state);
    // "à faire", "valide", "erreur", "sans objet".
    static QString text(int state);

    // SQL over a column of states, in aggregates (completion, the tasks):
    // +1 for a complete state, -1 for an error, 0 for anything to do.
    static QString weightSql(const QString &column);
    // True for a state to do, unknown numbers included.
    static QString toDoSql(const QString &column);
    static QString errorSql(const QString &column);

    // Field name to state; false when they cannot be read.
    static bool read(const QString &table, int id, QMap<QString, QVariant> *states, QSqlError *error);

    // What writes the states, to be sent with the trail's rows
    // (AuditTrail::sendNoting). fresh: a record just inserted, whose id
    // may hold what another program left. stored: the states the record's
    // locked read found, which are updated in place.
    static SqlStatement::Statements writes(const QString &table, int id, const QMap<QString, int> &states, bool fresh,
                                           const QMap<QString, QVariant> &stored = {});
};

#endif // FIELDSTATES_H
