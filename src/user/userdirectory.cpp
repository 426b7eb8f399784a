#include "userdirectory.h"

#include "store/currentuser.h"
#include "store/recordids.h"
#include "store/schema.h"
#include "store/sqlstatement.h"
#include "store/sqltransaction.h"
#include "study/audittrail.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

UserDirectory::UserDirectory(QSqlDatabase db) : m_db(db)
{ }

// Appends to whatever users already holds. The third value stays a QVariant, so a null annuaire_id
// remains distinct from 0.
bool UserDirectory::list(QList<User> *users)
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec("SELECT id, pseudo, annuaire_id FROM utilisateurs ORDER BY id")) {
        m_error = query.lastError().text();
        return false;
    }
    while (query.next())
        users->append({query.value(0).toInt(), query.value(1).toString(), query.value(2)});
    return true;
}

bool UserDirectory::find(const QString &pseudo, int *id)
{
    *id = 0;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!SqlStatement::exec(query, "SELECT MIN(id) FROM utilisateurs WHERE LOWER(pseudo) = LOWER(?)", {pseudo})
        || !query.next()) {
        m_error = query.lastError().text();
        return false;
    }
    *id = query.value(0).toInt();
    return true;
}

bool UserDirectory::add(const QString &pseudo, const QString &actorLogin, int *id, bool *added)
{
    if (added)
        *added = false;
    if (pseudo.trimmed().isEmpty()) {
        m_error = QStringLiteral("a user needs a name");
        return false;
    }
    // The trail's row of it names no user row: the new one is not there yet.
    SqlTransaction transaction(m_db, {QVariant(), actorLogin, QString()});
    if (!transaction.isOpen()) {
        m_error = transaction.lastError().text();
        return false;
    }
    // The id first: its counter's row keeps a second first login of the
    // same name waiting until this one is stored, and then finds it.
    int next = 0;
    QSqlError failure;
    if (!RecordIds::take(m_db, "utilisateurs", &next, &failure)) {
        m_error = failure.text();
        return false;
    }
    if (!find(pseudo, id))
        return false;
    if (*id > 0)
        return true;
    QSqlQuery query(m_db);
    if (!SqlStatement::exec(query, "INSERT INTO utilisateurs (id, pseudo) VALUES (?, ?)", {next, pseudo})) {
        m_error = query.lastError().text();
        return false;
    }
    if (!transaction.commit()) {
        m_error = transaction.lastError().text();
        return false;
    }
    *id = next;
    if (added)
        *added = true;
    return true;
}

UserDirectory::Identity UserDirectory::identify(const QString &login)
{
    Identity identity;
    identity.id = CurrentUser::fallbackId;
    identity.login = login;
    if (Schema::engineForDriver(m_db.driverName()) == "sqlite")
        return identity;

    const QString fallback =
        QCoreApplication::translate(
            "UserDirectory", "Les suivis et l'historique seront enregistrés sous le nom « %1 » et l'utilisateur %2.")
            .arg(login)
            .arg(CurrentUser::fallbackId);
    int id = 0;
    if (!find(login, &id)) {
        identity.notice =
            QCoreApplication::translate("UserDirectory", "Les utilisateurs n'ont pas pu être lus (%1).").arg(m_error)
            + "\n" + fallback;
        return identity;
    }
    if (id > 0) {
        identity.id = id;
        return identity;
    }
    bool added = false;
    if (add(login, login, &id, &added)) {
        identity.id = id;
        identity.created = added;
        return identity;
    }
    identity.notice =
        QCoreApplication::translate("UserDirectory",
                                    "Aucun utilisateur ne porte le nom « %1 », et ce compte ne peut pas en créer (%2).")
            .arg(login, m_error)
        + "\n" + fallback;
    return identity;
}
