#ifndef CURRENTUSER_H
#define CURRENTUSER_H

#include <QString>

// The person the program works for in this run: the utilisateurs row their
// login matched (UserIdentity) and the login name itself. Tags, the user
// page and the audit trail are theirs. User 1, without a name, until set.
class CurrentUser
{
public:
    static int id();
    static QString login();
    static void set(int id, const QString &login);

    // The row that stands for the single local user of an SQLite file, and
    // for a login the database has no row for and cannot take one.
    static constexpr int fallbackId = 1;
};

#endif // CURRENTUSER_H
