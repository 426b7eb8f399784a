#ifndef TRAILGUARD_H
#define TRAILGUARD_H

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The server's own hold on the audit trail: a row's login and time are the
// session's account and the server's UTC clock, whatever the client sent,
// and no row is changed or removed, the tables' owner's included; the id
// counters only ever rise, so that no deleted record's id comes back.
// Triggers on PostgreSQL and MariaDB; an SQLite file is its writer's, and
// has none.
//
// For maintenance an administrator lifts the hold on purpose: on
// PostgreSQL, ALTER TABLE audit_trail DISABLE TRIGGER audit_trail_kept
// (the owner's right alone), on MariaDB by dropping the audit_trail_kept_*
// triggers; cardine-db check reports the hold missing, cardine-db upgrade
// puts it back.
class TrailGuard
{
public:
    // The statements that make (or make again) the hold; none for SQLite.
    static QStringList statements(const QString &engine);
    // The triggers the hold is made of.
    static QStringList triggerNames(const QString &engine);
    // The triggers db lacks, or holds disabled; empty on SQLite. False when
    // the server cannot be asked.
    static bool absent(const QSqlDatabase &db, QStringList *names, QString *error);
    // Makes the hold; *error names the statement refused.
    static bool install(QSqlDatabase db, QString *error);
};

#endif // TRAILGUARD_H
