#include "browse/annuairetablewidget.h"
#include "databasetest.h"
#include "list/sqltablemodel.h"
#include "listwait.h"
#include "refusedinsert.h"
#include "sqlrows.h"
#include "store/currentuser.h"
#include "user/userdirectory.h"
#include "user/usermanager.h"

#include <QLabel>
#include <QSqlQuery>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Reads over the default connection, so the database must be open. The expected strings below show
// the form: one string a row, columns joined by "|", as in "3|CMartel".
QStringList rows(const QString &statement)
{
    return queryRows(statement, QSqlDatabase::database(), "NULL");
}

// The directory list, as the current user sees it.
class People : public AnnuaireTableWidget
{
public:
    // Tags through the view's selection, as a person would. An id that is not in the list is
    // passed over without an error, so callers should check with tagged().
    void tag(const QList<int> &ids)
    {
        waitForLoad(this);
        auto *view = findChild<QTableView *>("tableView");
        // Select adds to the selection rather than replacing it, so rows selected earlier would be
        // tagged too.
        view->clearSelection();
        // The selection model takes only indexes of the model the view shows, so the rows are
        // walked there.
        QAbstractItemModel *shown = view->model();
        for (int row = 0; row < shown->rowCount(); ++row) {
            if (ids.contains(shown->index(row, 0).data(SqlTableModel::IdRole).toInt()))
                view->selectionModel()->select(shown->index(row, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        addTag();
    }
    // Ids come in the order of the list's rows, not in the order they were tagged; expected lists
    // must follow that order.
    QList<int> tagged() const
    {
        waitForLoad(this);
        QList<int> ids;
        for (int row = 0; row < tableModel()->rowCount(); ++row) {
            const QModelIndex index = tableModel()->index(row, 0);
            if (index.data(SqlTableModel::TagRole).toBool())
                ids << index.data(SqlTableModel::IdRole).toInt();
        }
        return ids;
    }
};

// The user's name, then one "table=count" for each followed table, as in "alice", "annuaires=2".
// The rows are not sorted, so an exact comparison suits a user who follows a single table.
QStringList page(int userId)
{
    UserManager manager;
    manager.loadFromUserId(userId);
    QStringList shown{manager.findChild<QLabel *>("pseudoLabel")->text()};
    QTreeWidget *tree = manager.findChild<QTreeWidget *>("suiviTreeWidget");
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        shown << tree->topLevelItem(i)->text(0) + "=" + tree->topLevelItem(i)->text(1);
    return shown;
}

} // namespace

class TestUserDirectory : public DatabaseTest
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void loginFindsItsPerson_data();
    void loginFindsItsPerson();
    void refusedCreationFallsBackToUserOneAndSaysSo_data();
    void refusedCreationFallsBackToUserOneAndSaysSo();
    void twoLoginsSeeTheirOwnTagsAndPages_data();
    void twoLoginsSeeTheirOwnTagsAndPages();
};

void TestUserDirectory::init()
{
    QVERIFY_DB(database,
               seed({
                   "INSERT INTO utilisateurs (id, pseudo) VALUES (1, 'admin')",
                   "INSERT INTO utilisateurs (id, pseudo) VALUES (3, 'CMartel')",
                   // The fixture's own rows are no part of what the tests look at.
                   "DELETE FROM audit_trail",
               }));
}

// Qt Test runs this after a failed test as well, so its user cannot leak into the next one.
void TestUserDirectory::cleanup()
{
    CurrentUser::set(CurrentUser::fallbackId, QString());
}

void TestUserDirectory::loginFindsItsPerson_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<int>("expectedId");
    QTest::addColumn<bool>("created");

    EngineRows rows;
    rows.add(Servers, "same name") << "CMartel" << 3 << false;
    rows.add(Servers, "name in another case") << "cmartel" << 3 << false;
    // Next after the highest id, named as typed.
    rows.add(Servers, "unknown name") << "PNouveau" << 4 << true;
    // A file has one local user, as ever, and makes no row.
    rows.add(Sqlite, "same name") << "CMartel" << 1 << false;
    rows.add(Sqlite, "name in another case") << "cmartel" << 1 << false;
    rows.add(Sqlite, "unknown name") << "PNouveau" << 1 << false;
}

void TestUserDirectory::loginFindsItsPerson()
{
    QFETCH(QString, login);
    QFETCH(int, expectedId);
    QFETCH(bool, created);

    const UserDirectory::Identity who = UserDirectory().identify(login);
    QCOMPARE(who.login, login);
    QCOMPARE(who.notice, QString());
    QCOMPARE(who.id, expectedId);
    QCOMPARE(who.created, created);
    QCOMPARE(rows("SELECT id, pseudo FROM utilisateurs ORDER BY id"),
             created ? QStringList({"1|admin", "3|CMartel", "4|" + login}) : QStringList({"1|admin", "3|CMartel"}));
    QCOMPARE(rows("SELECT table_name, record_id, field_name, new_value, action, user_id, user_login FROM audit_trail"),
             created ? QStringList{"utilisateurs|4|pseudo|" + login + "|insert|NULL|" + TestDatabase::user()}
                     : QStringList());

    // The same person's next login, from another client, finds that row.
    {
        const UserDirectory::Identity again =
            UserDirectory(TestDatabase::openOther("second client")).identify(login.toLower());
        QCOMPARE(again.id, expectedId);
        QCOMPARE(again.created, false);
    }
    TestDatabase::closeOther("second client");
}

void TestUserDirectory::refusedCreationFallsBackToUserOneAndSaysSo_data()
{
    onlyOn(Servers, "SQLite has one local user and makes no row");
}

void TestUserDirectory::refusedCreationFallsBackToUserOneAndSaysSo()
{
    RefusedInsert refused(database, "utilisateurs");
    QVERIFY2(refused.isActive(), qPrintable(refused.lastError()));
    const UserDirectory::Identity who = UserDirectory().identify("pnouveau");
    QCOMPARE(who.id, 1);
    QCOMPARE(who.login, QString("pnouveau"));
    QCOMPARE(who.created, false);
    QVERIFY2(who.notice.contains(QString::fromUtf8("« pnouveau »")) && who.notice.contains("utilisateur 1"),
             qPrintable(who.notice));
    QCOMPARE(rows("SELECT COUNT(*) FROM utilisateurs"), QStringList{"2"});
    QCOMPARE(rows("SELECT COUNT(*) FROM audit_trail"), QStringList{"0"});
}

void TestUserDirectory::twoLoginsSeeTheirOwnTagsAndPages_data()
{
    onlyOn(Servers, "SQLite has one local user");
}

void TestUserDirectory::twoLoginsSeeTheirOwnTagsAndPages()
{
    for (int id = 1; id <= 3; ++id)
        QVERIFY(database.exec(QString("INSERT INTO annuaires (id, nom) VALUES (%1, 'personne %1')").arg(id)));

    const UserDirectory::Identity alice = UserDirectory().identify("alice");
    UserDirectory::Identity bob;
    {
        // Bob logs in on his own client.
        bob = UserDirectory(TestDatabase::openOther("bob")).identify("bob");
    }
    TestDatabase::closeOther("bob");
    QVERIFY(alice.id > 0 && bob.id > 0 && alice.id != bob.id);

    CurrentUser::set(alice.id, alice.login);
    {
        People people;
        people.tag({1, 2});
        QCOMPARE(people.tagged(), QList<int>({1, 2}));
    }
    CurrentUser::set(bob.id, bob.login);
    {
        People people;
        QCOMPARE(people.tagged(), QList<int>());
        people.tag({3});
        QCOMPARE(people.tagged(), QList<int>({3}));
    }
    QCOMPARE(page(alice.id), QStringList({"alice", "annuaires=2"}));
    QCOMPARE(page(bob.id), QStringList({"bob", "annuaires=1"}));
    // The trail names whose tag it is (both logins are the test run's one
    // server account).
    QCOMPARE(rows("SELECT record_id, user_id FROM audit_trail WHERE action='tag' ORDER BY id"),
             QStringList({QString("1|%1").arg(alice.id), QString("2|%1").arg(alice.id), QString("3|%1").arg(bob.id)}));
}

// QTEST_MAIN provides the QApplication that the widgets need. The moc output is included below it
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestUserDirectory)
#include "tst_userdirectory.moc"
