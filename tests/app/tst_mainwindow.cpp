#include "app/mainwindow.h"
#include "browse/annuairetablewidget.h"
#include "browse/centretablewidget.h"
#include "browse/etablissementtablewidget.h"
#include "browse/homepage.h"
#include "browse/promoteurtablewidget.h"
#include "browse/protocoletablewidget.h"
#include "browse/questiontablewidget.h"
#include "databasetest.h"
#include "fields/abstractfieldwidget.h"
#include "fields/fieldlistwidget.h"
#include "forms/abstractform.h"
#include "forms/fieldlistform.h"
#include "forms/formdialog.h"
#include "guitest.h"
#include "listwait.h"
#include "user/usermanager.h"

#include <QComboBox>
#include <QDockWidget>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

using BrowserCheck = std::function<bool(AbstractFormTableWidget *)>;
// Lets the check travel in a test data column, which stores its values as QVariant.
Q_DECLARE_METATYPE(BrowserCheck)

namespace {

template <typename T> BrowserCheck is()
{
    return [](AbstractFormTableWidget *w) { return dynamic_cast<T *>(w) != nullptr; };
}

// The first toolbar action with exactly that text, null when there is none. The tests use the
// result directly, so the text must be one of the entries listed in
// toolbarOffersTheTablesThenTheDock.
QAction *actionWithText(MainWindow &window, const QString &text)
{
    for (QAction *action : window.findChild<QToolBar *>("mainToolBar")->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

class TestMainWindow : public DatabaseTest
{
    Q_OBJECT
private slots:
    void initTestCase();

    void createTableWidgetFollowsTheText_data();
    void createTableWidgetFollowsTheText();
    void toolbarOffersTheTablesThenTheDock();
    void startsOnTheHomePageAndEachChoiceGivesAFreshBrowser();
    void dockShowsTheUserAndStaysNarrow();
    void leavingAModifiedFormAsks_data();
    void leavingAModifiedFormAsks();
    void userPageCountsFollowTags();
    void aListKeepsItsSortAndFilterForTheSession();
    void tasksFollowASavedState();
};

void TestMainWindow::initTestCase()
{
    if (!openDatabase())
        return;
    QVERIFY_DB(database,
               run({
                   "INSERT INTO annuaires (id, nom, prenom) VALUES (4, 'Martel', 'Claire')",
                   "INSERT INTO utilisateurs (id, pseudo, annuaire_id) VALUES (1, 'cmartel', 4)",
               }));
}

void TestMainWindow::createTableWidgetFollowsTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<BrowserCheck>("expected");

    QTest::newRow("annuaire") << "annuaire" << is<AnnuaireTableWidget>();
    QTest::newRow("promoteur") << "promoteur" << is<PromoteurTableWidget>();
    QTest::newRow("protocole") << "protocole" << is<ProtocoleTableWidget>();
    QTest::newRow("centre") << "centre" << is<CentreTableWidget>();
    QTest::newRow("etablissement") << "etablissement" << is<EtablissementTableWidget>();
    QTest::newRow("questions") << "questions" << is<QuestionTableWidget>();
    QTest::newRow("first word in order wins") << "annuaire des centres" << is<AnnuaireTableWidget>();
    QTest::newRow("case-sensitive") << "Centre" << BrowserCheck([](AbstractFormTableWidget *w) {
        return QByteArray(w->metaObject()->className()) == "AbstractFormTableWidget"
            && !dynamic_cast<PromoteurTableWidget *>(w);
    });
    QTest::newRow("unknown text") << "inconnu" << BrowserCheck([](AbstractFormTableWidget *w) {
        return QByteArray(w->metaObject()->className()) == "AbstractFormTableWidget"
            && !dynamic_cast<PromoteurTableWidget *>(w);
    });
}

void TestMainWindow::createTableWidgetFollowsTheText()
{
    QFETCH(QString, text);
    QFETCH(BrowserCheck, expected);
    // The browser comes without a parent, so the caller owns it and the unique_ptr deletes it.
    std::unique_ptr<AbstractFormTableWidget> browser(MainWindow::createTableWidget(text));
    QVERIFY(browser);
    QVERIFY(!browser->parent());
    QVERIFY(expected(browser.get()));
}

void TestMainWindow::toolbarOffersTheTablesThenTheDock()
{
    MainWindow window;
    QStringList entries;
    for (QAction *action : window.findChild<QToolBar *>("mainToolBar")->actions())
        entries << (action->isSeparator() ? "|" : action->text());
    QCOMPARE(entries,
             QStringList({"accueil", "|", "promoteur", "protocole", "centre", "|", "annuaire", "etablissement",
                          "listes", "|", "questions", "|", "mon compte"}));
    QVERIFY(window.isMaximized());
    // The window names the database it shows: a file by its name only.
    const QString shown =
        TestDatabase::isSqlite() ? QFileInfo(database.databaseName()).fileName() : database.databaseName();
    QVERIFY(!shown.isEmpty());
    QCOMPARE(window.windowTitle(), QString::fromUtf8("Cardine — %1").arg(shown));
}

void TestMainWindow::startsOnTheHomePageAndEachChoiceGivesAFreshBrowser()
{
    MainWindow window;
    QVERIFY(qobject_cast<HomePage *>(window.centralWidget()));

    actionWithText(window, "centre")->trigger();

    waitForLists(&window);
    QPointer<QWidget> first = window.centralWidget();
    QVERIFY(dynamic_cast<CentreTableWidget *>(first.data()));
    actionWithText(window, "centre")->trigger();
    waitForLists(&window);
    QWidget *second = window.centralWidget();
    QVERIFY(dynamic_cast<CentreTableWidget *>(second));
    QVERIFY(second != first);
    QTRY_VERIFY(first.isNull());
    QCOMPARE(second->parent(), &window);

    // Home again by its key, read afresh.
    QAction *home = actionWithText(window, "accueil");
    QCOMPARE(home->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Home));
    home->trigger();
    QVERIFY(qobject_cast<HomePage *>(window.centralWidget()));
}

void TestMainWindow::dockShowsTheUserAndStaysNarrow()
{
    MainWindow window;
    QDockWidget *dock = window.userDock();
    QCOMPARE(dock->windowTitle(), QString("mon compte"));
    QCOMPARE(window.dockWidgetArea(dock), Qt::RightDockWidgetArea);
    QCOMPARE(dock->widget(), window.userPage());
    // The page is filled by the constructor: pseudo from utilisateurs row 1, name from annuaires
    // row 4, both added in initTestCase.
    QCOMPARE(window.userPage()->findChild<QLabel *>("pseudoLabel")->text(), QString("cmartel"));
    QCOMPARE(window.userPage()->findChild<QLabel *>("nomLabel")->text(), QString("Martel"));
    // Widths mean something once the window is laid out on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(dock->width() <= 300);

    dock->setFloating(true);
    // Asks for 800 pixels while floating, out of reach of the window's layout: the limit of 300
    // has to hold by itself.
    dock->resize(800, 400);
    QVERIFY(dock->width() <= 300);

    // Closed, it comes back from its toolbar action.
    dock->close();
    QVERIFY(!dock->isVisible());
    actionWithText(window, "mon compte")->trigger();
    QVERIFY(dock->isVisible());
}

void TestMainWindow::leavingAModifiedFormAsks_data()
{
    QTest::addColumn<bool>("closing"); // else another table is chosen
    QTest::addColumn<int>("reply");    // 0: not asked, else the button
    QTest::addColumn<bool>("stays");   // the window open, the same browser
    QTest::addColumn<QString>("stored");

    QTest::newRow("another table, untouched: unasked") << false << 0 << false << "Arcadie";
    QTest::newRow("another table, Cancel: the typing stays") << false << int(QMessageBox::Cancel) << true << "Arcadie";
    QTest::newRow("another table, Discard: nothing written")
        << false << int(QMessageBox::Discard) << false << "Arcadie";
    QTest::newRow("closing, untouched: unasked") << true << 0 << false << "Arcadie";
    QTest::newRow("closing, Cancel: the window stays open") << true << int(QMessageBox::Cancel) << true << "Arcadie";
    QTest::newRow("closing, Save: stored, then closed") << true << int(QMessageBox::Save) << false << "Arcadie bis";
}

void TestMainWindow::leavingAModifiedFormAsks()
{
    QFETCH(bool, closing);
    QFETCH(int, reply);
    QFETCH(bool, stays);
    QFETCH(QString, stored);
    QVERIFY(database.exec("DELETE FROM promoteurs"));
    QVERIFY(database.exec("DELETE FROM promoteur_types"));
    QVERIFY(database.exec("INSERT INTO promoteur_types (id, nom) VALUES (1, 'académique')"));
    QVERIFY(database.exec("INSERT INTO promoteurs (id, nom, promoteur_type_id) VALUES (1, 'Arcadie', 1)"));

    MainWindow window;
    actionWithText(window, "promoteur")->trigger();
    waitForLists(&window);
    auto *browser = qobject_cast<AbstractFormTableWidget *>(window.centralWidget());
    QVERIFY(browser);
    browser->findChild<QTableView *>("tableView")->selectRow(0);
    browser->editRecord();
    auto *form = qobject_cast<FieldListForm *>(browser->openForm());
    QVERIFY(form);
    QLineEdit *nom = form->fieldListWidget()->fieldWidget("nom")->findChild<QLineEdit *>();
    if (reply) {
        nom->end(false);
        QTest::keyClicks(nom, " bis");
    }

    ModalScript script;
    if (reply)
        script.then("the question", messageBoxWithText(QString::fromUtf8("Enregistrer les modifications ?")),
                    [reply](QWidget *w) {
                        static_cast<QMessageBox *>(w)->button(QMessageBox::StandardButton(reply))->click();
                    });
    if (closing)
        window.close();
    else
        actionWithText(window, "protocole")->trigger();
    waitForLists(&window);
    QVERIFY2(script.done(), qPrintable(script.report()));
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.report()));

    if (closing)
        QCOMPARE(window.isVisible(), stays);
    else
        QCOMPARE(window.centralWidget() == browser, stays);
    if (stays) {
        QCOMPARE(browser->openForm(), form);
        QCOMPARE(nom->text(), QString("Arcadie bis"));
    }
    QCOMPARE(TestDatabase::scalar("SELECT nom FROM promoteurs WHERE id=1").toString(), stored);
}

void TestMainWindow::userPageCountsFollowTags()
{
    QVERIFY(database.exec("DELETE FROM table_monitors"));
    QVERIFY(database.exec("DELETE FROM etablissements"));
    QVERIFY(database.exec("INSERT INTO etablissements (id, nom) VALUES (1, 'CHU Nord'), (2, 'CHU Sud')"));
    MainWindow window;
    auto followed = [&window] {
        auto *tree = window.userPage()->findChild<QTreeWidget *>("suiviTreeWidget");
        const QList<QTreeWidgetItem *> items = tree->findItems("etablissements", Qt::MatchExactly);
        return items.isEmpty() ? QString() : items.first()->text(1);
    };
    QCOMPARE(followed(), QString());
    actionWithText(window, "etablissement")->trigger();
    waitForLists(&window);
    auto *browser = qobject_cast<AbstractFormTableWidget *>(window.centralWidget());
    QVERIFY(browser);
    auto *view = browser->findChild<QTableView *>("tableView");
    view->selectAll();
    browser->addTag();
    QCOMPARE(followed(), QString("2"));
    view->selectRow(0);
    browser->remTag();
    QCOMPARE(followed(), QString("1"));
}

void TestMainWindow::aListKeepsItsSortAndFilterForTheSession()
{
    QVERIFY(database.exec("DELETE FROM etablissements"));
    QVERIFY(database.exec("INSERT INTO etablissements (id, nom, adresse) VALUES (1, 'CHU Nord', 'b'), "
                          "(2, 'CHU Sud', 'a'), (3, 'Clinique', 'c')"));
    MainWindow window;
    const auto shown = [&window] {
        auto *browser = qobject_cast<AbstractFormTableWidget *>(window.centralWidget());
        waitForLists(browser);
        return browser;
    };
    actionWithText(window, "etablissement")->trigger();
    AbstractFormTableWidget *browser = shown();
    auto *view = browser->findChild<QTableView *>("tableView");
    const int adresse = browser->tableModel()->fields().indexOf("adresse");
    view->sortByColumn(adresse, Qt::DescendingOrder);
    auto *columnChoice = browser->findChild<QComboBox *>("searchComboBox");
    columnChoice->setCurrentIndex(columnChoice->findData(browser->tableModel()->fields().indexOf("nom")));
    browser->findChild<QLineEdit *>("searchLineEdit")->setText("CHU");
    waitForLists(browser);

    actionWithText(window, "promoteur")->trigger();
    shown();
    actionWithText(window, "etablissement")->trigger();
    browser = shown();
    view = browser->findChild<QTableView *>("tableView");
    QCOMPARE(browser->findChild<QLineEdit *>("searchLineEdit")->text(), QString("CHU"));
    QCOMPARE(browser->findChild<QComboBox *>("searchComboBox")->currentData().toInt(),
             browser->tableModel()->fields().indexOf("nom"));
    QCOMPARE(view->horizontalHeader()->sortIndicatorSection(), adresse);
    QCOMPARE(view->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    const auto names = [view] {
        QStringList listed;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            listed << view->model()->index(row, 1).data().toString();
        return listed;
    };
    // The filter passes over the rows in steps.
    QTRY_COMPARE(names(), QStringList({"CHU Nord", "CHU Sud"}));
}

void TestMainWindow::tasksFollowASavedState()
{
    QVERIFY(database.exec("DELETE FROM table_monitors"));
    QVERIFY(database.exec("DELETE FROM fields"));
    QVERIFY(database.exec("DELETE FROM etablissements"));
    QVERIFY(database.exec("INSERT INTO etablissements (id, nom) VALUES (1, 'CHU Nord')"));
    MainWindow window;
    actionWithText(window, "etablissement")->trigger();
    auto *browser = qobject_cast<AbstractFormTableWidget *>(window.centralWidget());
    waitForLists(browser);
    auto *view = browser->findChild<QTableView *>("tableView");
    view->selectRow(0);
    browser->addTag();
    auto *tasks = window.userPage()->findChild<QTreeWidget *>("tacheTreeWidget");
    QCOMPARE(tasks->topLevelItemCount(), 0);

    // The name marked in error and saved: the record is a task at once.
    browser->editRecord();
    FieldListWidget *fields = browser->openForm()->recordFields();
    fields->stateButton("nom")->click();
    fields->stateButton("nom")->click();
    qobject_cast<FormDialog *>(browser->openForm()->parentWidget())->save();
    QTRY_COMPARE(tasks->topLevelItemCount(), 1);
    QCOMPARE(tasks->topLevelItem(0)->child(0)->text(0), QString("CHU Nord"));
    QCOMPARE(tasks->topLevelItem(0)->child(0)->text(1), QString("1"));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
