#include "browse/annuairetablewidget.h"
#include "list/sqltablemodel.h"
#include "refusedinsert.h"
#include "listwait.h"
#include "sqlrows.h"
#include "databasetest.h"
#include "store/currentuser.h"
#include "user/userdirectory.h"
#include "user/usermanager.h"

#include <QLabel>
#include <QSqlQuery>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

namespace {

QStringList rows(const QString &statement)
{
    return queryRows(statement, QSqlDatabase::database(), "NULL");
}

// The directory list, as the current user sees it.
class People : public AnnuaireTableWidget
{
public:
    void tag(const QList<int> &ids)
    {
        waitForLoad(this);
        auto *view = findChild<QTableView *>("tableView");
        view->clearSelection();
        QAbstractItemModel *shown = view->model();
        for (int row = 0; row < shown->rowCount(); ++row) {
            if (ids.contains(shown->index(row, 0).data(SqlTableModel::IdRole).toInt()))
                view->selectionModel()->select(shown->index(row, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        addTag();
    }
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
    void refusedCreationFallsBackToUserOneAndSaysSo();
    void twoLoginsSeeTheirOwnTagsAndPages();
};

void TestUserDirectory::init()
{
    QVERIFY_DB(database, seed({
        "INSERT INTO utilisateurs (id, pseudo) VALUES (1, 'admin')",
        "INSERT INTO utilisateurs (id, pseudo) VALUES (3, 'CMartel')",
        // The fixture's own rows are no part of what the tests look at.
        "DELETE FROM audit_trail",
    }));
}

void TestUserDirectory::cleanup()
{
    CurrentUser::set(CurrentUser::fallbackId, QString());
}

void TestUserDirectory::loginFindsItsPerson_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<int>("expectedId");
    QTest::addColumn<bool>("created");

    QTest::newRow("same name") << "CMartel" << 3 << false;
    QTest::newRow("name in another case") << "cmartel" << 3 << false;
    // Next after the highest id, named as typed.
    QTest::newRow("unknown name") << "PNouveau" << 4 << true;
}

void TestUserDirectory::loginFindsItsPerson()
{
    QFETCH(QString, login);
    QFETCH(int, expectedId);
    QFETCH(bool, created);

    const UserDirectory::Identity who = UserDirectory().identify(login);
    QCOMPARE(who.login, login);
    QCOMPARE(who.notice, QString());
    if (TestDatabase::isSqlite()) {
        // One local user, as ever.
        QCOMPARE(who.id, 1);
        QCOMPARE(who.created, false);
        QCOMPARE(rows("SELECT COUNT(*) FROM utilisateurs"), QStringList{"2"});
        return;
    }
    QCOMPARE(who.id, expectedId);
    QCOMPARE(who.created, created);
    QCOMPARE(rows("SELECT id, pseudo FROM utilisateurs ORDER BY id"),
             created ? QStringList({"1|admin", "3|CMartel", "4|" + login}) : QStringList({"1|admin", "3|CMartel"}));
    QCOMPARE(rows("SELECT table_name, record_id, field_name, new_value, action, user_id, user_login FROM audit_trail"),
             created ? QStringList{"utilisateurs|4|pseudo|" + login + "|insert|NULL|" + TestDatabase::user()}
                     : QStringList());

    // The same person's next login, from another client, finds that row.
    {
        const UserDirectory::Identity again = UserDirectory(TestDatabase::openOther("second client")).identify(login.toLower());
        QCOMPARE(again.id, expectedId);
        QCOMPARE(again.created, false);
    }
    TestDatabase::closeOther("second client");
}

void TestUserDirectory::refusedCreationFallsBackToUserOneAndSaysSo()
{
    if (TestDatabase::isSqlite())
        QSKIP("SQLite has one local user and makes no row");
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

void TestUserDirectory::twoLoginsSeeTheirOwnTagsAndPages()
{
    if (TestDatabase::isSqlite())
        QSKIP("SQLite has one local user");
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

QTEST_MAIN(TestUserDirectory)
#include "tst_userdirectory.moc"
