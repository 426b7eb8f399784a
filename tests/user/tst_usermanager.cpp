#include "databasetest.h"
#include "store/currentuser.h"
#include "study/recordreviews.h"
#include "user/usermanager.h"

#include <QFile>
#include <QLabel>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {

QTreeWidget *suivi(UserManager &page)
{
    return page.findChild<QTreeWidget *>("suiviTreeWidget");
}

QString labelText(UserManager &page, const char *name)
{
    return page.findChild<QLabel *>(name)->text();
}

// The followed tables as "table=count", sorted: the order is the engine's.
QStringList followed(UserManager &page)
{
    QStringList rows;
    QTreeWidget *tree = suivi(page);
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = tree->topLevelItem(i);
        rows << item->text(0) + "=" + item->text(1);
    }
    // Expected lists must be written in sorted order too, such as "centres=1" before
    // "protocoles=3".
    rows.sort();
    return rows;
}

// First-column text of the direct children only, not of deeper levels. For the top level of a
// tree, pass its invisibleRootItem().
QStringList texts(const QTreeWidgetItem *parent)
{
    QStringList result;
    for (int i = 0; i < parent->childCount(); ++i)
        result << parent->child(i)->text(0);
    return result;
}

} // namespace

class TestUserManager : public DatabaseTest
{
    Q_OBJECT

private slots:
    void init();

    void formHasItsObjectTree_data();
    void formHasItsObjectTree();
    void opensOnFollowedTablesWithTheAccountsGroups();
    void questionsCountThoseAskedAndThoseOfTheCentres_data();
    void questionsCountThoseAskedAndThoseOfTheCentres();
    void anAnswerElsewhereShowsWhenThePageShowsAgain();
    void tasksAreTheFollowedRecordsLeftToFinish();
    void labelsShowUserAndDirectoryEntry_data();
    void labelsShowUserAndDirectoryEntry();
    void followedTablesAreCountedForThatUserOnly_data();
    void followedTablesAreCountedForThatUserOnly();
    void aPartThatCannotBeReadLeavesTheOthersCounted_data();
    void aPartThatCannotBeReadLeavesTheOthersCounted();
};

void TestUserManager::init()
{
    QVERIFY_DB(
        database,
        seed({
            "INSERT INTO annuaires (id, nom, prenom) VALUES (7, 'Durand', 'Claire')",
            "INSERT INTO annuaires (id, nom, prenom) VALUES (8, 'Martin', 'Paul')",
            "INSERT INTO utilisateurs (id, pseudo, annuaire_id) VALUES (1, 'cdurand', 7)",
            "INSERT INTO utilisateurs (id, pseudo, annuaire_id) VALUES (2, 'pmartin', 8)",
            // Protocol 5 tagged twice counts twice.
            "INSERT INTO table_monitors (id, table_nom, table_id, utilisateur_id) VALUES (1, 'protocoles', '4', 1)",
            "INSERT INTO table_monitors (id, table_nom, table_id, utilisateur_id) VALUES (2, 'protocoles', '5', 1)",
            "INSERT INTO table_monitors (id, table_nom, table_id, utilisateur_id) VALUES (3, 'protocoles', '5', 1)",
            "INSERT INTO table_monitors (id, table_nom, table_id, utilisateur_id) VALUES (4, 'centres', '2', 1)",
            "INSERT INTO table_monitors (id, table_nom, table_id, utilisateur_id) VALUES (5, 'protocoles', '4', 2)",
            "INSERT INTO table_monitors (id, table_nom, table_id, utilisateur_id) VALUES (6, 'patients', '1', 2)",
        }));
    // Points to no directory entry, as a user from before references were
    // enforced can.
    QVERIFY2(
        database.execWithoutReferences({"INSERT INTO utilisateurs (id, pseudo, annuaire_id) VALUES (3, 'invite', 99)"}),
        qPrintable(database.lastError()));
}

// Parents are QObject parents, which differ from the visual nesting. A nested layout belongs to
// the outer layout, as verticalLayout_3 does to verticalLayout_4, but a widget placed in a layout
// belongs to the widget that holds the layout, so groupeTreeWidget is under groupes1. Tab pages
// sit under qt_tabwidget_stackedwidget, the stack that QTabWidget makes for itself.
void TestUserManager::formHasItsObjectTree_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QString>("className");
    const QList<QStringList> rows{
        {"verticalLayout_2", "UserManager", "QVBoxLayout"},
        {"groupBox", "UserManager", "QGroupBox"},
        {"verticalLayout", "groupBox", "QVBoxLayout"},
        {"pseudoLabel", "groupBox", "QLabel"},
        {"nomLabel", "groupBox", "QLabel"},
        {"prenomLabel", "groupBox", "QLabel"},
        {"groupes", "UserManager", "QTabWidget"},
        {"groupes1", "qt_tabwidget_stackedwidget", "QWidget"},
        {"verticalLayout_4", "groupes1", "QVBoxLayout"},
        {"verticalLayout_3", "verticalLayout_4", "QVBoxLayout"},
        {"groupeTreeWidget", "groupes1", "QTreeWidget"},
        {"horizontalLayout", "verticalLayout_3", "QHBoxLayout"},
        {"suivi", "qt_tabwidget_stackedwidget", "QWidget"},
        {"verticalLayout_5", "suivi", "QVBoxLayout"},
        {"suiviTreeWidget", "suivi", "QTreeWidget"},
        {"vostaches", "qt_tabwidget_stackedwidget", "QWidget"},
        {"verticalLayout_6", "vostaches", "QVBoxLayout"},
        {"tacheTreeWidget", "vostaches", "QTreeWidget"},
    };
    // The object name is also the row's tag, so a failure says which object is wrong.
    for (const QStringList &row : rows)
        QTest::newRow(qPrintable(row[0])) << row[0] << row[1] << row[2];
}

void TestUserManager::formHasItsObjectTree()
{
    QFETCH(QString, objectName);
    QFETCH(QString, parentName);
    QFETCH(QString, className);
    UserManager page;
    QCOMPARE(page.objectName(), QString("UserManager"));
    QCOMPARE(page.size(), QSize(872, 532));
    const QList<QObject *> found = page.findChildren<QObject *>(objectName);
    // The search goes through the whole tree, so exactly one hit also proves that the name is
    // unique.
    QCOMPARE(found.size(), 1);
    // Compares the exact class: replacing a widget by a subclass with its own Q_OBJECT fails here.
    QCOMPARE(QString(found[0]->metaObject()->className()), className);
    // Leaves the test when there is no parent, since the next line dereferences it.
    QVERIFY(found[0]->parent());
    QCOMPARE(found[0]->parent()->objectName(), parentName);
}

void TestUserManager::opensOnFollowedTablesWithTheAccountsGroups()
{
    UserManager page;
    auto *tabs = page.findChild<QTabWidget *>("groupes");
    QStringList tabTexts;
    for (int i = 0; i < tabs->count(); ++i)
        tabTexts << tabs->tabText(i);
    QCOMPARE(tabTexts, QStringList({"groupes", "suivi", QString::fromUtf8("vos tâches")}));
    QCOMPARE(tabs->currentWidget()->objectName(), QString("suivi"));

    QTreeWidget *tree = suivi(page);
    QCOMPARE(tree->columnCount(), 2);
    QCOMPARE(tree->headerItem()->text(0), QString("table"));
    QCOMPARE(tree->headerItem()->text(1), QString("id"));

    auto *groups = page.findChild<QTreeWidget *>("groupeTreeWidget");
    QCOMPARE(groups->headerItem()->text(0), QString("groupes"));
    QCOMPARE(groups->topLevelItemCount(), 0);

    auto *tasks = page.findChild<QTreeWidget *>("tacheTreeWidget");
    QCOMPARE(tasks->columnCount(), 3);
    QCOMPARE(tasks->headerItem()->text(1), QString("en erreur"));
    page.loadFromUserId(1);
    QCOMPARE(tasks->topLevelItemCount(), 0);
    // The roles the session's account is a member of; a file's one user is local.
    QStringList expected;
    QSqlError error;
    QVERIFY(RecordReviews::groups(QSqlDatabase::database(), &expected, &error));
    if (TestDatabase::isSqlite())
        expected = QStringList{"utilisateur local"};
    QCOMPARE(texts(groups->invisibleRootItem()), expected);
    QVERIFY(!page.findChild<QLabel *>("userFailureLabel")->isVisibleTo(&page));
}

void TestUserManager::questionsCountThoseAskedAndThoseOfTheCentres_data()
{
    // Claire Durand (user 1, cdurand) is staff of centre 1, not of 2.
    QTest::addColumn<QStringList>("questions"); // table, record, status, asked_by, asked_login
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("answered");
    QTest::newRow("none") << QStringList{} << "0"
                          << "0";
    QTest::newRow("asked by her, each status")
        << QStringList{"protocoles,4,0,1,cdurand", "protocoles,5,1,1,cdurand", "protocoles,6,2,1,cdurand"} << "1"
        << "1";
    QTest::newRow("asked by her login under another account") << QStringList{"protocoles,4,0,2,cdurand"} << "1"
                                                              << "0";
    QTest::newRow("on her centre, its patient, its staff")
        << QStringList{"centres,1,0,2,pmartin", "patients,1,1,2,pmartin", "annuaires_centres,1,0,2,pmartin"} << "2"
        << "1";
    QTest::newRow("another centre, another's protocol")
        << QStringList{"centres,2,0,2,pmartin", "patients,2,1,2,pmartin", "protocoles,4,0,2,pmartin"} << "0"
        << "0";
    // Asked by her on her own centre: once.
    QTest::newRow("both at once") << QStringList{"centres,1,1,1,cdurand"} << "0"
                                  << "1";
}

void TestUserManager::questionsCountThoseAskedAndThoseOfTheCentres()
{
    QFETCH(QStringList, questions);
    QFETCH(QString, open);
    QFETCH(QString, answered);
    CurrentUser::set(1, "cdurand");
    QVERIFY(database.exec("INSERT INTO protocoles (id, nom) VALUES (4, 'ORVELIA')"));
    QVERIFY(database.exec("INSERT INTO centres (id, numero, protocole_id) VALUES (1, 'C-01', 4), (2, 'C-02', 4)"));
    QVERIFY(database.exec("INSERT INTO patients (id, centre_id, numero) VALUES (1, 1, '001'), (2, 2, '002')"));
    QVERIFY(database.exec("INSERT INTO annuaires_centres (id, annuaire_id, centre_id) VALUES (1, 8, 1), (2, 7, 1), "
                          "(3, 8, 2)"));
    int id = 0;
    for (const QString &question : questions) {
        const QStringList parts = question.split(',');
        QVERIFY2(database.exec(QString("INSERT INTO questions (id, table_name, record_id, field_name, field_label, "
                                       "status, asked_by, asked_login, asked_at, last_at) VALUES "
                                       "(%1, '%2', %3, 'nom', 'nom', %4, %5, '%6', '2026-01-05 10:00:00.000', "
                                       "'2026-01-05 10:00:00.000')")
                                   .arg(++id)
                                   .arg(parts[0], parts[1], parts[2], parts[3], parts[4])),
                 qPrintable(database.lastError()));
    }
    UserManager page;
    page.loadFromUserId(1);
    CurrentUser::set(CurrentUser::fallbackId, QString());
    QCOMPARE(labelText(page, "openQuestionsLabel"), open);
    QCOMPARE(labelText(page, "answeredQuestionsLabel"), answered);
    QVERIFY(!page.findChild<QLabel *>("userFailureLabel")->isVisibleTo(&page));
}

void TestUserManager::anAnswerElsewhereShowsWhenThePageShowsAgain()
{
    CurrentUser::set(1, "cdurand");
    QVERIFY(database.exec("INSERT INTO protocoles (id, nom) VALUES (4, 'ORVELIA')"));
    QVERIFY(database.exec("INSERT INTO questions (id, table_name, record_id, field_name, field_label, status, "
                          "asked_by, asked_login, asked_at, last_at) VALUES (1, 'protocoles', 4, 'nom', 'nom', 0, 1, "
                          "'cdurand', '2026-01-05 10:00:00.000', '2026-01-05 10:00:00.000')"));
    UserManager page;
    page.loadFromUserId(1);
    page.show();
    QCOMPARE(labelText(page, "openQuestionsLabel"), QString("1"));
    page.hide();
    // Another client answers meanwhile.
    QVERIFY(database.exec("UPDATE questions SET status = 1 WHERE id = 1"));
    QTest::qWait(600);
    page.show();
    QTRY_COMPARE(labelText(page, "answeredQuestionsLabel"), QString("1"));
    QCOMPARE(labelText(page, "openQuestionsLabel"), QString("0"));
    CurrentUser::set(CurrentUser::fallbackId, QString());
}

void TestUserManager::tasksAreTheFollowedRecordsLeftToFinish()
{
    // Protocol 4 has a field in error and two to do, 5 is complete (valid
    // and not applicable); user 2 follows 4 too, and a field of an
    // unfollowed protocol is in error. User 1 follows 4 twice. A state
    // number another version stores is to do: 4 has two more, 7 one.
    QVERIFY(database.exec("INSERT INTO table_monitors (id, table_nom, table_id, utilisateur_id) "
                          "VALUES (7, 'protocoles', '4', 1)"));
    QVERIFY(database.exec("INSERT INTO table_monitors (id, table_nom, table_id, utilisateur_id) "
                          "VALUES (8, 'protocoles', '7', 1)"));
    QVERIFY(database.exec("INSERT INTO protocoles (id, nom) VALUES (4, 'ORVELIA'), (5, 'NEUROPAL'), (6, 'CALYPSO'), "
                          "(7, 'HELIOS')"));
    QVERIFY(database.exec("INSERT INTO fields (table_name, field_name, field_id, state) VALUES "
                          "('protocoles', 'nom', '4', -1), ('protocoles', 'code', '4', 0), "
                          "('protocoles', 'titre', '4', 0), ('protocoles', 'lien', '4', 1), "
                          "('protocoles', 'nom', '5', 1), ('protocoles', 'code', '5', 2), "
                          "('protocoles', 'nom', '6', -1), ('protocoles', 'duree_suivi', '4', 9), "
                          "('protocoles', 'duree_total', '4', -4), ('protocoles', 'nom', '7', 5)"));
    UserManager page;
    page.loadFromUserId(1);
    auto *tasks = page.findChild<QTreeWidget *>("tacheTreeWidget");
    QCOMPARE(tasks->topLevelItemCount(), 1);
    QTreeWidgetItem *protocols = tasks->topLevelItem(0);
    QCOMPARE(protocols->text(0), QString("protocoles"));
    QCOMPARE(protocols->childCount(), 2);
    QCOMPARE(protocols->child(0)->text(0), QString("ORVELIA"));
    QCOMPARE(protocols->child(0)->text(1), QString("1"));
    QCOMPARE(protocols->child(0)->text(2), QString("4"));
    QCOMPARE(protocols->child(1)->text(0), QString("HELIOS"));
    QCOMPARE(protocols->child(1)->text(1), QString("0"));
    QCOMPARE(protocols->child(1)->text(2), QString("1"));
}

void TestUserManager::labelsShowUserAndDirectoryEntry_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("pseudo");
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("prenom");
    QTest::newRow("user with entry") << 1 << "cdurand"
                                     << "Durand"
                                     << "Claire";
    QTest::newRow("other user") << 2 << "pmartin"
                                << "Martin"
                                << "Paul";
    QTest::newRow("entry missing") << 3 << "invite"
                                   << ""
                                   << "";
    QTest::newRow("user missing") << 42 << ""
                                  << ""
                                  << "";
}

void TestUserManager::labelsShowUserAndDirectoryEntry()
{
    QFETCH(int, id);
    QFETCH(QString, pseudo);
    QFETCH(QString, nom);
    QFETCH(QString, prenom);
    UserManager page;
    // -1 stands for no user loaded yet.
    QCOMPARE(page.currentUser(), -1);
    // Another user first, so that stale text shows.
    page.loadFromUserId(id == 1 ? 2 : 1);
    page.loadFromUserId(id);
    // The id asked for is kept even when no such user exists, as with 42.
    QCOMPARE(page.currentUser(), id);
    QCOMPARE(labelText(page, "pseudoLabel"), pseudo);
    QCOMPARE(labelText(page, "nomLabel"), nom);
    QCOMPARE(labelText(page, "prenomLabel"), prenom);
}

// Each row gives the ids to load in turn on one page, and what must show after the last of them.
// Loading 1 twice would give four lines instead of two if the list were not emptied first, and 1
// then 3 shows that a user without tags clears the lines of the one before.
void TestUserManager::followedTablesAreCountedForThatUserOnly_data()
{
    QTest::addColumn<QList<int>>("loads");
    QTest::addColumn<QStringList>("rows");
    // User 1 has monitor rows for protocoles 4, 5 and 5 again, hence 3, and a single one for
    // centres.
    const QStringList first{"centres=1", "protocoles=3"};
    QTest::newRow("user 1") << QList<int>{1} << first;
    QTest::newRow("user 2") << QList<int>{2} << QStringList{"patients=1", "protocoles=1"};
    QTest::newRow("same user twice") << QList<int>{1, 1} << first;
    QTest::newRow("after another user") << QList<int>{2, 1} << first;
    QTest::newRow("user without tags") << QList<int>{1, 3} << QStringList{};
    QTest::newRow("unknown user") << QList<int>{42} << QStringList{};
}

void TestUserManager::followedTablesAreCountedForThatUserOnly()
{
    QFETCH(QList<int>, loads);
    QFETCH(QStringList, rows);
    UserManager page;
    for (int id : loads)
        page.loadFromUserId(id);
    QCOMPARE(followed(page), rows);
}

void TestUserManager::aPartThatCannotBeReadLeavesTheOthersCounted_data()
{
    QTest::addColumn<QString>("fault");
    EngineRows rows;
    rows.add(AnyEngine, "the tags' table gone") << "table";
    // A server's pages are its own.
    rows.add(Sqlite, "a damaged file opened read-only") << "damaged";
}

void TestUserManager::aPartThatCannotBeReadLeavesTheOthersCounted()
{
    QFETCH(QString, fault);
    CurrentUser::set(1, "cdurand");
    auto forget = qScopeGuard([] { CurrentUser::set(CurrentUser::fallbackId, QString()); });
    // Two questions she asked, still open; a field of a followed record.
    for (int id : {1, 2}) {
        QVERIFY2(database.exec(QString("INSERT INTO questions (id, table_name, record_id, field_name, field_label, "
                                       "status, asked_by, asked_login, asked_at, last_at) VALUES (%1, 'protocoles', "
                                       "4, 'nom', 'nom', 0, 1, 'cdurand', '2026-01-05 10:00:00.000', "
                                       "'2026-01-05 10:00:00.000')")
                                   .arg(id)),
                 qPrintable(database.lastError()));
    }
    QVERIFY(database.exec("INSERT INTO fields (table_name, field_id, field_name, state) VALUES ('protocoles', 4, "
                          "'nom', 0)"));
    UserManager page;
    page.loadFromUserId(1);
    QCOMPARE(suivi(page)->topLevelItemCount(), 2);
    QCOMPARE(labelText(page, "openQuestionsLabel"), QString("2"));

    QByteArray kept;
    const QString path = database.databaseName();
    QSqlDatabase db = database.db();
    // Put back whatever happens below: the other tests need it.
    auto restore = qScopeGuard([&] {
        if (fault == "table") {
            database.exec("ALTER TABLE table_monitors_away RENAME TO table_monitors");
            return;
        }
        db.close();
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(kept);
        file.close();
        db.setConnectOptions(QString());
        db.open();
    });
    if (fault == "table") {
        QVERIFY2(database.exec("ALTER TABLE table_monitors RENAME TO table_monitors_away"),
                 qPrintable(database.lastError()));
    } else {
        // The field states' pages overwritten, then the file opened to be
        // read only, as a damaged file is.
        const int page = TestDatabase::scalar("PRAGMA page_size").toInt();
        QList<int> roots; // the table's and its indexes'
        {
            QSqlQuery query(db);
            QVERIFY(query.exec("SELECT rootpage FROM sqlite_master WHERE tbl_name = 'fields' AND rootpage > 1"));
            while (query.next())
                roots << query.value(0).toInt();
        }
        QVERIFY(page > 0 && !roots.isEmpty());
        db.close();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        kept = file.readAll();
        for (int root : roots) {
            file.seek(qint64(root - 1) * page);
            file.write(QByteArray(page, '\x5a'));
        }
        file.close();
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        QVERIFY(db.open());
    }

    page.loadFromUserId(1);
    QCOMPARE(labelText(page, "pseudoLabel"), QString("cdurand"));
    // What could be read is counted; what could not is said, not shown as none.
    QCOMPARE(labelText(page, "openQuestionsLabel"), QString("2"));
    QVERIFY(!page.findChild<QLabel *>("userFailureLabel")->isHidden());
    if (fault == "table")
        QCOMPARE(suivi(page)->topLevelItemCount(), 0);
    else
        QCOMPARE(suivi(page)->topLevelItemCount(), 2);
}

// The widgets need the QApplication that QTEST_MAIN creates.
QTEST_MAIN(TestUserManager)
#include "tst_usermanager.moc"
