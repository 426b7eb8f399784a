#ifndef TEAMROLES_H
#define TEAMROLES_H

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The database roles a team logs in through, on a server: the team's (read
// and write the data, read the trail and the reviews, which the server's
// triggers and routines write, call the review routines, read the schema
// version; no sequence, DDL or trail-changing right) and, optionally, the
// readers' (monitors, a sponsor's viewers: read everything, write nothing). Accounts
// are made members; their rights come from the role alone. Roles are the
// server's, the grants this database's.
class TeamRoles
{
public:
    // team: the team role's name; the readers' is team + "_readers".
    TeamRoles(QSqlDatabase db, const QString &team);

    static constexpr const char *defaultTeam = "cardine_team";
    QString teamRole() const { return m_team; }
    QString readerRole() const { return m_team + "_readers"; }

    // Makes the roles missing and sets their grants to exactly what they
    // need, taking back any wider one; readers: the readers' role too.
    bool create(bool readers, QStringList *done);
    // Makes an existing account a member of one role, out of the other.
    bool add(const QString &account, bool reader, QStringList *done);
    bool remove(const QString &account, QStringList *done);
    // Gives each role that exists its rights on tables an upgrade made, and
    // nothing else; on SQLite, nothing to do.
    bool grantMadeTables(const QStringList &tables, QStringList *done);
    // For each role that exists, the rights it lacks and those it has
    // beyond its need; empty when both are as create() makes them.
    bool check(QStringList *problems);

    QString lastError() const { return m_error; }

    // What a role needs on a table.
    static QStringList neededRights(const QString &table, bool reader);

private:
    bool roleExists(const QString &role, bool *exists);
    bool grantTables(const QString &role, bool reader, const QStringList &tables, QStringList *done);
    // The team calls the review routines (RecordGuard), the readers none.
    bool grantRoutines(const QString &role, bool reader, QStringList *done);
    bool routineExists(const QString &name, bool *exists);
    bool mayExecute(const QString &role, const QString &name, bool *may);
    QString routine(const QString &name) const;
    bool rightsOf(const QString &role, const QString &table, QStringList *rights);
    QString account(const QString &name) const;
    bool run(const QString &statement, bool noGrantIsFine = false);
    QString engine() const;
    QStringList tables() const;

    QSqlDatabase m_db;
    QString m_team;
    QString m_error;
};

#endif // TEAMROLES_H
