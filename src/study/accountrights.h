#ifndef ACCOUNTRIGHTS_H
#define ACCOUNTRIGHTS_H

#include <QSqlDatabase>
#include <QStringList>

// What the session's own account may not do of what Cardine's writes need
// (a server's grants; an SQLite file has none): each data table's INSERT,
// UPDATE and DELETE, the trail's INSERT, the id counters' INSERT and
// UPDATE. Read at login, so that an account made to read only is shown a
// read-only window instead of failing on its first save.
class AccountRights
{
public:
    // "protocoles: INSERT, UPDATE" per table short of a right; false when
    // the server could not be asked (*error says why).
    static bool missing(const QSqlDatabase &db, QStringList *missing, QString *error);
};

#endif // ACCOUNTRIGHTS_H
