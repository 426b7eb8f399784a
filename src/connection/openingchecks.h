#ifndef OPENINGCHECKS_H
#define OPENINGCHECKS_H

#include <QSqlDatabase>
#include <QString>

class ConnectionSetup;
class QWidget;

// What the login looks at once the connection is open and before the main
// window reads anything: an SQLite file locked by another program is waited
// for with a notice, a damaged one is refused or opened only to be read, a
// protected one is opened read-only; a database older or newer than the
// program takes no write until it is upgraded, nor one the account may
// only read. Read-only is told to
// SessionAccess, which the screens follow.
class OpeningChecks
{
public:
    // False when the user gave up or the file cannot be used; *refusal then
    // says why (empty when the user cancelled). db, opened with setup, may
    // be opened again read-only, and setup then says so.
    static bool run(QSqlDatabase &db, ConnectionSetup *setup, QWidget *parent, QString *refusal);

private:
    static bool waitForFile(QSqlDatabase &db, QWidget *parent, QString *refusal);
    static bool checkFile(QSqlDatabase &db, ConnectionSetup *setup, QWidget *parent, QString *refusal);
    static void checkVersion(const QSqlDatabase &db);
    // An account without the rights a save needs takes no write either.
    static void checkRights(const QSqlDatabase &db);
};

#endif // OPENINGCHECKS_H
