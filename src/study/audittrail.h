#ifndef AUDITTRAIL_H
#define AUDITTRAIL_H

#include "store/sqlstatement.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

// The audit trail as the program reads it. The rows are written by the
// database itself (RecordGuard): every write of a record, its states, tags,
// review and questions, whoever sends it, with the session's login and the
// server's clock in UTC. The program never writes, updates or deletes them.
class AuditTrail
{
public:
    static constexpr const char *tableName = "audit_trail";

    // Question to Reopen are the steps of a field's question (FieldQuestions),
    // Verify to Unlock a record's review (RecordReviews).
    enum class Action {
        Insert,
        Update,
        State,
        Delete,
        Tag,
        Untag,
        Question,
        Answer,
        Close,
        Reopen,
        Verify,
        Unverify,
        Lock,
        Unlock
    };

    // Who set each field's state of a record last, and when.
    struct StateNote {
        int state = 0;
        QString login;
        QDateTime when; // UTC
    };

    // The key stored in the action column, and back (false for another).
    static QString actionKey(Action action);
    static bool actionFromKey(const QString &key, Action *action);
    // A value as the trail keeps it: text, dates in ISO form, null for none.
    static QVariant valueText(const QVariant &value);

    static bool lastStates(const QString &table, int recordId, QMap<QString, StateNote> *notes, QSqlError *error,
                           QSqlDatabase db = QSqlDatabase::database());

    // What a write's states become in the trail, read back in the write's
    // own round trip: mark() goes before the states are written, since()
    // after them, in the same transaction, which holds the record's lock.
    // On SQLite, which has no round trips, mark() is a statement of its own
    // whose value since() is given.
    static SqlStatement::Statements mark(const QSqlDatabase &db);
    static std::pair<QString, QVariantList> since(const QSqlDatabase &db, const QString &table, int recordId,
                                                  qlonglong sqliteMark = 0);
    // Reads since()'s rows from the query left on them.
    static void readNotes(QSqlQuery &query, QMap<QString, StateNote> *notes);
    // Sends a write's statements of one record, in one round trip on a
    // server, and adds to *notes who set each state they set, and when, as
    // the server's triggers recorded it. Nothing to send is no failure.
    static bool sendNoting(const QSqlDatabase &db, const QString &table, int recordId,
                           const SqlStatement::Statements &writes, QMap<QString, StateNote> *notes, QSqlError *error);

    // The server's clock in UTC, as SQL, where there is a server; the
    // file's writer's clock on SQLite.
    static QString nowExpression(const QSqlDatabase &db);
};

#endif // AUDITTRAIL_H
