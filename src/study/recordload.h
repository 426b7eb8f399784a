#ifndef RECORDLOAD_H
#define RECORDLOAD_H

#include "audittrail.h"
#include "fieldquestions.h"
#include "recordreviews.h"

#include <QMap>
#include <QSqlError>
#include <QString>
#include <QVariant>

// What a record's form shows with the record, read on the default
// connection: its name, its fields' states and who set them, its review
// and its questions not closed. States that cannot be read are unknown, not
// "to do": a form that took them so would see the next save as a conflict
// with the user's own write.
struct RecordLoad {
    QString name;
    QMap<QString, QVariant> states;             // none where none is stored
    QMap<QString, AuditTrail::StateNote> notes; // who set them
    bool statesRead = false;
    QSqlError statesError; // why they were not
    RecordReviews::Review review;
    QMap<QString, FieldQuestions::Question> questions; // by field
    QSqlError reviewError;                             // why these were not read

    // False when any could not be read; the error is the one to tell (a
    // connection lost first).
    bool read(const QString &table, int id, QSqlError *error);
};

#endif // RECORDLOAD_H
