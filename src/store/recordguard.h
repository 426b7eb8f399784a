#ifndef RECORDGUARD_H
#define RECORDGUARD_H

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// What the database itself does on every write of a record, whoever sends
// it (Cardine, psql, a script): triggers that run with the owner's rights
//  - write the audit trail: one row per changed column with its old and
//    new value, the session's login, the server's UTC time and what the
//    client declared for its transaction (SqlTransaction::Declaration),
//    for the data tables, the field states, the tags, the reviews, the
//    questions and their messages;
//  - refuse any change to a locked record, its states, tags and questions;
//  - raise a table's id counter when a record goes, so that no id comes
//    back;
//  - drop a record's verification when one of its values or states changes.
// On a server, lock, unlock and verification go through routines of the
// owner's (cardine_lock, cardine_unlock, cardine_verify) that check the
// lock group; the team may not write record_reviews itself.
//
// The server's refusals carry codes of their own (ServerRefusal).
class RecordGuard
{
public:
    // The statements that make, or make again, the whole guard. schema:
    // PostgreSQL's schema the routines are bound to (their search_path).
    static QStringList statements(const QString &engine, const QString &schema = QStringLiteral("public"));

    // The triggers as "table.name" and the routines by name.
    static QStringList triggerNames(const QString &engine);
    static QStringList routineNames(const QString &engine);
    // The routines a team account calls, with their PostgreSQL signatures.
    static QStringList teamRoutines(const QString &engine);

    // What db lacks of the guard (triggers missing or disabled, routines
    // missing), as lines for cardine-db check. False when it cannot be read.
    static bool absent(const QSqlDatabase &db, QStringList *missing, QString *error);
    // Makes the guard; *error names the statement refused.
    static bool install(QSqlDatabase db, QString *error);

    // The tables whose records can be reviewed and locked.
    static QStringList recordTables();

    // On SQLite: the declaration of the transaction in progress, which the
    // triggers read (a file has no session of its own to hold it).
    static constexpr const char *sessionTable = "cardine_session";
};

#endif // RECORDGUARD_H
