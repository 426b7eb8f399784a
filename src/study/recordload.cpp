#include "recordload.h"

#include "fieldstates.h"
#include "recordnames.h"
#include "store/sqlfailure.h"

#include <QSqlDatabase>

bool RecordLoad::read(const QString &table, int id, QSqlError *error)
{
    *this = RecordLoad();
    const QSqlDatabase db = QSqlDatabase::database();
    name = RecordNames::of(table, id);
    QSqlError failure;
    statesRead =
        FieldStates::read(table, id, &states, &failure) && AuditTrail::lastStates(table, id, &notes, &statesError);
    if (!statesRead && !statesError.isValid())
        statesError = SqlFailure::orLost(failure, db);
    if (statesRead)
        RecordReviews::read(db, table, id, &review, &reviewError)
            && FieldQuestions::unclosed(db, table, id, &questions, &reviewError);
    *error = statesRead ? reviewError : statesError;
    return !error->isValid();
}
