#ifndef USERDIRECTORY_H
#define USERDIRECTORY_H

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// The rows of utilisateurs as people: found by their login name (pseudo,
// whatever its case), listed and added, each addition recorded in the
// audit trail.
class UserDirectory
{
public:
    struct User {
        int id = 0;
        QString pseudo;
        QVariant annuaireId;
    };

    explicit UserDirectory(QSqlDatabase db = QSqlDatabase::database());

    bool list(QList<User> *users);
    // *id is 0 when no row has that pseudo; the lowest id when several do.
    bool find(const QString &pseudo, int *id);
    // Adds a row with that pseudo under the next id; one that exists
    // already is kept and given back, with *added false. On SQLite the
    // trail's row names `actorLogin`; a server names the session's account.
    bool add(const QString &pseudo, const QString &actorLogin, int *id, bool *added = nullptr);

    QString lastError() const { return m_error; }

    // Who a login is: on a server the row of that pseudo, made on a first
    // login where the account may insert; on SQLite, and wherever no row
    // can be had, user 1 under the login name. `notice` then says so.
    struct Identity {
        int id = 0;
        QString login;
        bool created = false;
        QString notice;
    };
    Identity identify(const QString &login);

private:
    QSqlDatabase m_db;
    QString m_error;
};

#endif // USERDIRECTORY_H
