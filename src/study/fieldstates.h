#ifndef FIELDSTATES_H
#define FIELDSTATES_H

#include "store/sqlstatement.h"

#include <QMap>
#include <QSqlError>
#include <QString>
#include <QVariant>

// The state of each field of a record (to do, valid, error), one row of
// the table "fields" each, on the default connection; a field without a
// row is "to do".
class FieldStates
{
public:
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
