// The whole program in a real X server: log in, open every list, add a
// protocol through its form with painted states, tag it, open a centre;
// then the same and more by the keys alone. Everything goes through the
// real widgets, as mouse clicks and typing.

#include "app/mainwindow.h"
#include "app/startup.h"
#include "browse/abstractformtablewidget.h"
#include "browse/homepage.h"
#include "connection/logindialog.h"
#include "editor/texteditor.h"
#include "fields/abstractfieldwidget.h"
#include "fields/fieldlistwidget.h"
#include "fields/questiondialog.h"
#include "forms/abstractform.h"
#include "forms/formdialog.h"
#include "forms/recordhistorydialog.h"
#include "guitest.h"
#include "list/sqltablemodel.h"
#include "listwait.h"
#include "recruitment/recruitmentview.h"
#include "sqlrows.h"
#include "study/fieldquestions.h"
#include "testdatabase.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QChart>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

// Runs sandboxSettings while the executable loads, before main, so before initTestCase stores a
// server or the program reads one.
Q_CONSTRUCTOR_FUNCTION(sandboxSettings)

namespace {

// The accented capital makes the name go beyond ASCII on its whole way: typed, saved, matched in
// SQL and found again in the list.
const QString protocolName = QString::fromUtf8("Étude Xvfb");

// Saves a picture of the widget when the environment names a directory, and does nothing
// otherwise. A picture that cannot be written fails the test.
void screenshot(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("CARDINE_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QVERIFY2(widget->grab().save(dir + "/" + name + ".png"), qPrintable(name));
}

// A connection of the test's own, beside the program's, to check what
// the program stored.
QSqlDatabase verifier(const QString &databaseName, QString *error)
{
    // The connection is named, so it leaves the default one to the program. The handle is fetched
    // without opening it again: after a failed open, the caller sees isOpen() false and has the
    // reason in error.
    TestDatabase::setupFor(databaseName).open("verify", error);
    return QSqlDatabase::database("verify", false);
}

// Sorted here so that a comparison does not hang on the order in which each database returns or
// collates its rows. Several columns come joined, as in "code|1".
QStringList rows(QSqlDatabase db, const QString &statement)
{
    QStringList result = queryRows(statement, db);
    result.sort();
    return result;
}

// A failed check here leaves this function but not its caller: the test is marked as failed and
// the caller goes on to its next line.
void click(QWidget *widget)
{
    QVERIFY(widget);
    QVERIFY2(widget->isVisible(), qPrintable(widget->objectName()));
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void userAddsTracksAndTagsAProtocol();

private:
    void drive(MainWindow *window);
    void walkByKeyboard(MainWindow *window, QSqlDatabase check);
    void questionAndExportsByKeyboard(MainWindow *window, QSqlDatabase check, const QString &protocol);
    AbstractFormTableWidget *openTable(MainWindow *window, const QString &text);
    void selectRow(AbstractFormTableWidget *browser, int column, const QString &text);
    void askAnswerAndClose(AbstractFormTableWidget *protocols, const QString &id, QSqlDatabase check);

    TestDatabase db;
    bool driven = false;
    // The program's modal windows, acted on as they come.
    ModalScript *modals = nullptr;
};

void TestEndToEnd::initTestCase()
{
    if (QGuiApplication::platformName() != "xcb")
        QSKIP("needs a real X server: scripts/test.sh runs this under Xvfb");
    QVERIFY2(db.open(false), qPrintable(db.lastError()));
    // The program opens the default connection itself.
    {
        QSqlDatabase fixture = QSqlDatabase::database();
        fixture.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));

    QStringList arguments{"demo", "--driver", TestDatabase::driver(), "--database", db.databaseName()};
    QString host;
    if (!TestDatabase::isSqlite()) {
        host = TestDatabase::host() + ":" + QString::number(TestDatabase::port());
        arguments << "--host" << TestDatabase::host() << "--port" << QString::number(TestDatabase::port()) << "--user"
                  << TestDatabase::user() << "--password-stdin";
    }
    QProcess tool;
    tool.start(QStringLiteral(CARDINE_DB_PATH), arguments);
    QVERIFY(tool.waitForStarted());
    tool.write(TestDatabase::password().toUtf8() + "\n");
    tool.closeWriteChannel();
    QVERIFY(tool.waitForFinished(60000));
    QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());

    setApplicationIdentity();
    storeServer(TestDatabase::driver(), host, db.databaseName());
}

void TestEndToEnd::cleanupTestCase()
{
    // The handle held in drive is gone by now, so the connection can be removed; if it was never
    // opened, this does nothing.
    QSqlDatabase::removeDatabase("verify");
}

void TestEndToEnd::userAddsTracksAndTagsAProtocol()
{
    ModalScript script;
    modals = &script;
    script.then("login", dialogWith<LoginDialog>(), [](QWidget *dialog) {
        auto *user = dialog->findChild<QLineEdit *>("lineEditUser");
        auto *password = dialog->findChild<QLineEdit *>("lineEditPass");
        user->clear();
        QTest::keyClicks(user, TestDatabase::isSqlite() ? QString("cmartel") : TestDatabase::user());
        QTest::keyClicks(password, TestDatabase::password());
        screenshot(dialog, "login");
        click(dialog->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok));
    });

    // Once the main window is up, drive it from inside the program's loop.
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [this, &poll] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *window = qobject_cast<MainWindow *>(w);
            if (window && window->isVisible()) {
                poll.stop();
                const auto closeAll = qScopeGuard([] { QApplication::closeAllWindows(); });
                drive(window);
                return;
            }
        }
    });
    poll.start();
    // Whatever goes wrong, the run ends.
    QTimer::singleShot(180000, this, [] { QApplication::closeAllWindows(); });

    // The screens of a French desktop, as the screenshots show them.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    QCOMPARE(runCardine(*qApp), 0);
    QVERIFY2(script.done(), qPrintable(script.report()));
    QVERIFY(driven);
}

// Clicks the toolbar button of a table and gives back its list once shown and loaded. Null when no
// action matches, when the central widget is not a table browser, or when a wait runs out.
AbstractFormTableWidget *TestEndToEnd::openTable(MainWindow *window, const QString &text)
{
    auto *toolBar = window->findChild<QToolBar *>("mainToolBar");
    QAction *action = nullptr;
    // Six characters are dropped from the object name and the rest put in lower case:
    // "actionCentre" gives "centre".
    for (QAction *candidate : toolBar->actions()) {
        // By name: the text is translated.
        if (candidate->objectName().mid(6).toLower() == text)
            action = candidate;
    }
    if (!action)
        return nullptr;
    QTest::mouseClick(toolBar->widgetForAction(action), Qt::LeftButton);
    auto *browser = qobject_cast<AbstractFormTableWidget *>(window->centralWidget());
    // The main window shows its new central widget from a queued call.
    if (browser && !QTest::qWaitFor([browser] { return browser->isVisible(); }))
        return nullptr;
    if (browser && !waitForLists(browser))
        return nullptr;
    return browser;
}

// Clicks the first row whose cell in that column shows exactly the text, and fails the test when
// there is none. Rows are counted in the view's own model, so they match what is on screen,
// whatever sorting or filtering lies beneath.
void TestEndToEnd::selectRow(AbstractFormTableWidget *browser, int column, const QString &text)
{
    auto *view = browser->findChild<QTableView *>("tableView");
    QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, column);
        if (index.data().toString() == text) {
            // Scrolled to first, since the rectangle of a row out of view lies outside the
            // viewport and the click would miss it.
            view->scrollTo(index);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
            return;
        }
    }
    QFAIL(qPrintable("no row shows " + text));
}

void TestEndToEnd::drive(MainWindow *window)
{
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Maximised by the window manager, and it stays so.
    QTRY_VERIFY(window->isMaximized());
    QVERIFY(window->width() > 1000);
    QDockWidget *dock = window->userDock();
    QVERIFY(dock->isVisible());
    QCOMPARE(dock->windowTitle(), QString("mon compte"));
    QVERIFY(dock->width() <= 300);

    // The start page first, with what waits for the demo's user.
    auto *home = qobject_cast<HomePage *>(window->centralWidget());
    QVERIFY(home);
    QTRY_VERIFY(home->isVisible());
    screenshot(window, "home");

    // Every list opens with the demo rows.
    for (const QString &text : QStringList{"promoteur", "protocole", "centre", "annuaire", "etablissement"}) {
        AbstractFormTableWidget *browser = openTable(window, text);
        QVERIFY2(browser, qPrintable(text));
        QVERIFY2(browser->tableModel()->rowCount() > 0, qPrintable(text));
    }

    // A new protocol, two fields valid and one in error.
    AbstractFormTableWidget *protocols = openTable(window, "protocole");
    QVERIFY(protocols);
    screenshot(window, "protocol-list");

    // The recruitment of the protocol that included the most patients.
    {
        QSqlQuery most(QSqlDatabase::database());
        QVERIFY(most.exec("SELECT p.nom FROM protocoles p JOIN centres c ON c.protocole_id = p.id "
                          "JOIN patients pa ON pa.centre_id = c.id WHERE pa.date_inclusion IS NOT NULL "
                          "GROUP BY p.id, p.nom ORDER BY COUNT(*) DESC, p.id"));
        QVERIFY(most.next());
        const QString name = most.value(0).toString();
        most.finish();
        selectRow(protocols, 2, name);
        click(protocols->findChild<QToolButton *>("recruitmentButton"));
        auto *view = protocols->findChild<RecruitmentView *>();
        QVERIFY(view);
        QVERIFY(QTest::qWaitForWindowExposed(view));
        QCOMPARE(view->windowTitle(), QString::fromUtf8("Recrutement — protocole « %1 »").arg(name));
        // A centre's curve at least, the total and the planned line.
        QVERIFY2(view->chart()->series().size() >= 3, qPrintable(QString::number(view->chart()->series().size())));
        QTest::qWait(300);
        screenshot(view, "recruitment");
        view->close();
    }
    const int rowsBefore = protocols->tableModel()->rowCount();
    click(protocols->findChild<QToolButton *>("addButton"));
    auto *dialog = protocols->findChild<FormDialog *>();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    auto *fields = dialog->findChild<FieldListWidget *>();
    QVERIFY(fields);
    auto *nameEdit = fields->fieldWidget("nom")->findChild<QLineEdit *>();
    click(nameEdit);
    QTest::keyClicks(nameEdit, protocolName);
    const QList<QPair<QString, int>> clicks = {{"nom", 1}, {"code", 1}, {"titre", 2}};
    for (const auto &field : clicks) {
        fields->treeWidget()->scrollToItem(fields->fieldItem(field.first));
        for (int i = 0; i < field.second; ++i)
            click(fields->stateButton(field.first));
    }
    QCOMPARE(fields->fieldWidget("titre")->state(), -1);
    screenshot(window, "protocol-form");
    click(dialog->findChild<QPushButton *>("saveButton"));
    auto *stack = protocols->findChild<QStackedWidget *>("stackedWidget");
    QTRY_COMPARE(stack->currentIndex(), 0);
    QTRY_COMPARE(protocols->tableModel()->rowCount(), rowsBefore + 1);

    QString error;
    QSqlDatabase check = verifier(db.databaseName(), &error);
    QVERIFY2(check.isOpen(), qPrintable(error));
    const QStringList stored = rows(check, "SELECT id FROM protocoles WHERE nom='" + protocolName + "'");
    QCOMPARE(stored.size(), 1);
    const QString id = stored.first();
    const QStringList states = rows(check,
                                    "SELECT field_name, state FROM fields WHERE table_name='protocoles' "
                                    "AND field_id='"
                                        + id + "' AND state<>0");
    QCOMPARE(states, QStringList({"code|1", "nom|1", "titre|-1"}));
    QCOMPARE(rows(check, "SELECT COUNT(*) FROM fields WHERE table_name='protocoles' AND field_id='" + id + "'"),
             QStringList{"17"});

    // Tagged from the list.
    selectRow(protocols, 2, protocolName);
    click(protocols->findChild<QToolButton *>("addTagButton"));
    // Under the person who logged in: user 1 on SQLite, on a server the
    // row of the login name, made at this first login.
    const QString login = TestDatabase::isSqlite() ? QString("cmartel") : TestDatabase::user();
    const QStringList userIds = TestDatabase::isSqlite()
        ? QStringList{"1"}
        : rows(check, "SELECT id FROM utilisateurs WHERE pseudo='" + login + "'");
    QCOMPARE(userIds.size(), 1);
    QCOMPARE(rows(check,
                  "SELECT table_id FROM table_monitors WHERE table_nom='protocoles' AND utilisateur_id="
                      + userIds.first() + " AND table_id='" + id + "'"),
             QStringList{id});
    // The trail the server wrote names them for the new record, its states
    // and the tag.
    QCOMPARE(rows(check,
                  "SELECT DISTINCT action, user_id, user_login FROM audit_trail WHERE table_name='protocoles' "
                  "AND record_id='"
                      + id + "' ORDER BY action"),
             QStringList({"insert|" + userIds.first() + "|" + login, "state|" + userIds.first() + "|" + login,
                          "tag|" + userIds.first() + "|" + login}));

    askAnswerAndClose(protocols, id, check);

    // The monitor's work list: the question closed, the demo's still open.
    {
        AbstractFormTableWidget *questions = openTable(window, "questions");
        QVERIFY(questions);
        SqlTableModel *model = questions->tableModel();
        const int record = model->fields().indexOf("fiche");
        const int status = model->fields().indexOf("statut");
        QVERIFY(record >= 0 && status >= 0);
        QStringList statuses;
        QString ours;
        for (int row = 0; row < model->rowCount(); ++row) {
            statuses << model->index(row, status).data().toString();
            if (model->index(row, record).data().toString() == protocolName)
                ours = model->index(row, status).data().toString();
        }
        QCOMPARE(ours, QString("fermée"));
        QVERIFY2(statuses.contains("ouverte") && statuses.contains("répondue"), qPrintable(statuses.join(',')));
        screenshot(window, "questions");
        auto *unclosed = questions->findChild<QCheckBox *>("unclosedCheckBox");
        click(unclosed);
        QVERIFY(waitForLists(questions));
        for (int row = 0; row < model->rowCount(); ++row) {
            QVERIFY(model->index(row, record).data().toString() != protocolName);
            QVERIFY(model->index(row, status).data().toString() != "fermée");
        }
        QVERIFY(model->rowCount() > 0);
    }

    // A centre opens with its own fields and its patients' tab.
    AbstractFormTableWidget *centres = openTable(window, "centre");
    QVERIFY(centres);
    auto *centreView = centres->findChild<QTableView *>("tableView");
    QTest::mouseClick(centreView->viewport(), Qt::LeftButton, {},
                      centreView->visualRect(centreView->model()->index(0, 1)).center());
    click(centres->findChild<QToolButton *>("editButton"));
    auto *tabs = centres->findChild<QTabWidget *>();
    QVERIFY(tabs);
    QTRY_VERIFY(tabs->isVisible());
    screenshot(window, "centre-form");
    QTabBar *tabBar = tabs->tabBar();
    QTest::mouseClick(tabBar, Qt::LeftButton, {}, tabBar->tabRect(1).center());
    QCOMPARE(tabs->currentIndex(), 1);
    auto *patients = qobject_cast<AbstractFormTableWidget *>(tabs->currentWidget());
    QVERIFY(patients);
    QTRY_VERIFY(patients->isVisible());
    QVERIFY(waitForLoad(patients));
    QVERIFY(patients->tableModel()->rowCount() > 0);
    screenshot(window, "centre-patients");
    click(centres->findChild<FormDialog *>()->findChild<QPushButton *>("cancelButton", Qt::FindDirectChildrenOnly));
    QTRY_VERIFY(!centres->openForm());

    walkByKeyboard(window, check);
    check.close();
    driven = true;
}

// The monitor asks about the new protocol's title from its form; the site
// answers from a desktop of its own; the monitor reads it and closes it.
void TestEndToEnd::askAnswerAndClose(AbstractFormTableWidget *protocols, const QString &id, QSqlDatabase check)
{
    selectRow(protocols, 2, protocolName);
    click(protocols->findChild<QToolButton *>("editButton"));
    auto *stack = protocols->findChild<QStackedWidget *>("stackedWidget");
    FormDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = qobject_cast<FormDialog *>(stack->currentWidget())) && dialog->isVisible());
    auto *fields = dialog->findChild<FieldListWidget *>();
    QVERIFY(fields);
    QCOMPARE(fields->fieldWidget("titre")->state(), -1);
    fields->treeWidget()->scrollToItem(fields->fieldItem("titre"));
    auto *titleEdit = fields->fieldWidget("titre")->findChild<QLineEdit *>();
    QVERIFY(titleEdit);
    click(titleEdit);
    QTRY_VERIFY(titleEdit->hasFocus());
    QTest::keyClick(titleEdit, Qt::Key_F2, Qt::ShiftModifier);
    QuestionDialog *question = nullptr;
    QTRY_VERIFY((question = fields->findChild<QuestionDialog *>()) && question->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(question));
    auto *text = question->findChild<QPlainTextEdit *>("textEdit");
    click(text);
    QTest::keyClicks(text, QString::fromUtf8("Le titre ne reprend pas celui de la version 2 du protocole."));
    click(question->findChild<QPushButton *>("askButton"));
    QTRY_COMPARE(question->question().status, int(FieldQuestions::Open));
    QVERIFY(!fields->fieldItem("titre")->icon(1).isNull());
    screenshot(question, "question-asked");
    screenshot(protocols->window(), "question-field");

    // The site's answer, from its own connection.
    const QStringList threadIds =
        rows(check,
             "SELECT id FROM questions WHERE table_name='protocoles' AND record_id=" + id + " AND field_name='titre'");
    QCOMPARE(threadIds.size(), 1);
    FieldQuestions site("protocoles", QVariant(), "coordination", check);
    QCOMPARE(site.act(FieldQuestions::Action::Answer, id.toInt(), "titre", "titre",
                      QString::fromUtf8("Corrigé : c'est bien le titre de la version 2.")),
             FieldQuestions::Outcome::Done);

    click(question->findChild<QPushButton *>("reloadButton"));
    QTRY_COMPARE(question->question().status, int(FieldQuestions::Answered));
    QCOMPARE(question->question().messages.size(), 2);
    QTest::qWait(100);
    screenshot(question, "question-answered");
    click(question->findChild<QPushButton *>("closeValidatedButton"));
    QTRY_COMPARE(question->question().status, int(FieldQuestions::Closed));
    QCOMPARE(fields->fieldWidget("titre")->state(), 1);
    QVERIFY(fields->fieldItem("titre")->icon(1).isNull());
    QCOMPARE(rows(check, "SELECT status, outcome FROM questions WHERE id=" + threadIds.first()),
             QStringList{"2|validated"});
    QCOMPARE(
        rows(check,
             "SELECT state FROM fields WHERE table_name='protocoles' AND field_id='" + id + "' AND field_name='titre'"),
        QStringList{"1"});
    QCOMPARE(rows(check,
                  "SELECT action FROM audit_trail WHERE table_name='protocoles' AND record_id='" + id
                      + "' AND action IN ('question', 'answer', 'close')"),
             QStringList({"answer", "close", "question"}));
    screenshot(question, "question-closed");
    question->close();
    // The steps were stored as they were taken: nothing is left to save.
    QVERIFY(!fields->isModified());
    click(dialog->findChild<QPushButton *>("cancelButton", Qt::FindDirectChildrenOnly));
    QTRY_VERIFY(!protocols->openForm());
}

namespace {

// Keys go where the program put the focus, as a user's would; back from a
// window that closed, once the desktop has given the keys back.
QWidget *focused()
{
    (void)QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, 3000);
    QWidget *widget = QApplication::focusWidget();
    return widget ? widget : QApplication::activeWindow();
}

void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(focused(), Qt::Key(key), modifiers);
    QTest::qWait(20);
}

void type(const QString &text)
{
    QTest::keyClicks(focused(), text);
    QTest::qWait(20);
}

// Whether the desktop gave the keys to window, as it does to a window
// that opens or comes back to the front. A modal window waited for so is
// kept from the script, which would take it for another.
bool keysIn(QWidget *window)
{
    const bool got = QTest::qWaitFor(
        [window] {
            QWidget *focus = QApplication::focusWidget();
            return focus && focus->window() == window;
        },
        5000);
    if (!got)
        qWarning() << "the keys are not in" << window << "but in" << QApplication::focusWidget();
    return got;
}

// A file dialog's name typed over what it proposes, then Return.
ModalScript::Action saveAs(const QString &path)
{
    return [path](QWidget *dialog) {
        ModalScript::keep(dialog);
        QVERIFY(keysIn(dialog));
        press(Qt::Key_A, Qt::ControlModifier);
        type(path);
        press(Qt::Key_Return);
    };
}

QString fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The list shown in front: the window's, or the one of a centre's tab.
AbstractFormTableWidget *listAround(QWidget *widget)
{
    while (widget && !qobject_cast<AbstractFormTableWidget *>(widget))
        widget = widget->parentWidget();
    return qobject_cast<AbstractFormTableWidget *>(widget);
}

// Ctrl+N, the fields typed Tab after Tab from the first one the form puts
// the cursor in, Ctrl+S; true once the form has closed on a save.
bool addByKeyboard(const QStringList &fields, const QStringList &states = {})
{
    AbstractFormTableWidget *list = listAround(focused());
    if (!list || !waitForLists(list))
        return false;
    press(Qt::Key_N, Qt::ControlModifier);
    if (!QTest::qWaitFor([list] { return list->openForm() != nullptr; }, 5000))
        return false;
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            press(Qt::Key_Tab);
        type(fields.at(i));
        // F2 turns the field's state, as often as asked.
        for (int turn = 0; turn < states.value(i).toInt(); ++turn)
            press(Qt::Key_F2);
    }
    press(Qt::Key_S, Qt::ControlModifier);
    return QTest::qWaitFor([list] { return !list->openForm(); }, 10000) && waitForLists(list);
}

} // namespace

void TestEndToEnd::walkByKeyboard(MainWindow *window, QSqlDatabase check)
{
    // What the demo holds, as its choices show it.
    const QString establishment = rows(check,
                                       "SELECT nom FROM etablissements WHERE id = "
                                       "(SELECT MIN(id) FROM etablissements)")
                                      .value(0);
    const QString person = rows(check,
                                "SELECT nom, prenom FROM annuaires WHERE id = "
                                "(SELECT MIN(id) FROM annuaires)")
                               .value(0)
                               .replace('|', ' ');
    QVERIFY(!establishment.isEmpty() && !person.isEmpty());
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));

    // A sponsor: Ctrl+1 shows the sponsors, their list has the keys.
    press(Qt::Key_1, Qt::ControlModifier);
    QTRY_VERIFY(qobject_cast<AbstractFormTableWidget *>(window->centralWidget()));
    QTRY_VERIFY(listAround(focused()) == window->centralWidget());
    QVERIFY(addByKeyboard({"Promoteur Clavier"}));

    // A protocol, its name valid and its code in error, every field typed
    // Tab after Tab: the sponsor just added, a comment written in its
    // editor (Space opens it, Tab goes to its buttons, Ctrl+Return keeps
    // it), durations of 12, 6 and 18 months into their own fields.
    press(Qt::Key_2, Qt::ControlModifier);
    QTRY_VERIFY(listAround(focused()) == window->centralWidget());
    const QString comment = "Suivi au clavier";
    modals->then("the comment's editor", dialogWith<TextEditor>(), [comment](QWidget *editor) {
        ModalScript::keep(editor);
        QVERIFY(keysIn(editor));
        type(comment);
        press(Qt::Key_Tab);
        QVERIFY2(qobject_cast<QAbstractButton *>(QApplication::focusWidget()), "Tab stayed in the text");
        press(Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(!editor->isVisible());
    });
    QVERIFY(addByKeyboard({"KEYSTUDY", "K-1", "", "", "", "", "Promoteur Clavier", "", "", "", "", " ", "12", "6", "18",
                           "30", "15/01/2026"},
                          {"1", "2"}));

    // A centre of that protocol, in an establishment of the demo.
    press(Qt::Key_3, Qt::ControlModifier);
    QTRY_VERIFY(listAround(focused()) == window->centralWidget());
    QVERIFY(addByKeyboard({"C-K-01", "actif", "KEYSTUDY", establishment}));

    // Found again through the filter, opened with Enter.
    auto *centres = qobject_cast<AbstractFormTableWidget *>(window->centralWidget());
    press(Qt::Key_F, Qt::ControlModifier);
    type("C-K-01");
    QTRY_COMPARE(centres->findChild<QTableView *>("tableView")->model()->rowCount(), 1);
    press(Qt::Key_Return);
    QTRY_VERIFY(centres->openForm());
    auto *tabs = centres->openForm()->findChild<QTabWidget *>();
    QVERIFY(tabs);
    QTRY_VERIFY(tabs->isVisible());

    // Two patients in its patients' tab, the second with its dates typed
    // past their calendar and clear buttons, a member of staff in the next.
    press(Qt::Key_Tab, Qt::ControlModifier);
    QTRY_COMPARE(tabs->currentIndex(), 1);
    QTRY_VERIFY(listAround(focused()) == tabs->currentWidget());
    QVERIFY(addByKeyboard({"P-K-001"}));
    QVERIFY(addByKeyboard({"P-K-002", "", "03/02/2026", "10/02/2026"}));
    press(Qt::Key_Tab, Qt::ControlModifier);
    QTRY_COMPARE(tabs->currentIndex(), 2);
    QTRY_VERIFY(listAround(focused()) == tabs->currentWidget());
    QVERIFY(addByKeyboard({person}));
    screenshot(window, "keyboard-walk");
    press(Qt::Key_Escape);

    const QString sponsor = rows(check, "SELECT COUNT(*) FROM promoteurs WHERE nom = 'Promoteur Clavier'").value(0);
    QCOMPARE(sponsor, QString("1"));
    const QString protocol = rows(check, "SELECT id FROM protocoles WHERE nom = 'KEYSTUDY'").value(0);
    QVERIFY(!protocol.isEmpty());
    QCOMPARE(rows(check,
                  "SELECT field_name, state FROM fields WHERE table_name = 'protocoles' AND field_id = '" + protocol
                      + "' AND state <> 0"),
             QStringList({"code|-1", "nom|1"}));
    QCOMPARE(rows(check,
                  "SELECT p.duree_inclusion, p.duree_suivi, p.duree_total, p.nb_patient_cible, s.nom "
                  "FROM protocoles p JOIN promoteurs s ON s.id = p.promoteur_id WHERE p.id = "
                      + protocol),
             QStringList{"12|6|18|30|Promoteur Clavier"});
    QVERIFY(rows(check, "SELECT date_debut_inclusion FROM protocoles WHERE id = " + protocol)
                .value(0)
                .startsWith("2026-01-15"));
    QVERIFY(rows(check, "SELECT commentaire FROM protocoles WHERE id = " + protocol).value(0).contains(comment));
    const QString centre =
        rows(check, "SELECT id FROM centres WHERE numero = 'C-K-01' AND protocole_id = " + protocol).value(0);
    QVERIFY(!centre.isEmpty());
    QCOMPARE(rows(check, "SELECT numero FROM patients WHERE centre_id = " + centre),
             QStringList({"P-K-001", "P-K-002"}));
    const QStringList dates = rows(check,
                                   "SELECT date_consentement, date_inclusion, date_fin FROM patients "
                                   "WHERE numero = 'P-K-002' AND centre_id = "
                                       + centre);
    QCOMPARE(dates.size(), 1);
    QVERIFY2(dates.first().startsWith("2026-02-03") && dates.first().contains("|2026-02-10")
                 && dates.first().endsWith("|"),
             qPrintable(dates.first()));
    QCOMPARE(rows(check, "SELECT COUNT(*) FROM annuaires_centres WHERE centre_id = " + centre), QStringList{"1"});

    questionAndExportsByKeyboard(window, check, protocol);
}

void TestEndToEnd::questionAndExportsByKeyboard(MainWindow *window, QSqlDatabase check, const QString &protocol)
{
    QTemporaryDir files;
    QVERIFY(files.isValid());
    const int unexpectedBefore = modals->unexpected().size();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));

    // The protocol, found and opened from its list.
    press(Qt::Key_2, Qt::ControlModifier);
    auto *protocols = qobject_cast<AbstractFormTableWidget *>(window->centralWidget());
    QVERIFY(protocols);
    QTRY_VERIFY(listAround(focused()) == protocols);
    QVERIFY(waitForLists(protocols));
    press(Qt::Key_F, Qt::ControlModifier);
    type("KEYSTUDY");
    QTRY_COMPARE(protocols->findChild<QTableView *>("tableView")->model()->rowCount(), 1);

    // The list written as shown, from the filter line.
    const QString listFile = files.filePath("protocoles.csv");
    modals->then("the list's file", dialogWith<QFileDialog>(), saveAs(listFile));
    press(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(fileText(listFile).contains("KEYSTUDY"));
    QCOMPARE(fileText(listFile).count('\n'), 2);
    QVERIFY(keysIn(window));

    // Its recruitment, its table written, Return in the table pressing
    // nothing, Escape closing the window.
    press(Qt::Key_Down);
    press(Qt::Key_R, Qt::ControlModifier);
    RecruitmentView *view = nullptr;
    QTRY_VERIFY((view = protocols->findChild<RecruitmentView *>()) && view->isVisible());
    QVERIFY(keysIn(view));
    QTRY_VERIFY(view->windowTitle().contains("KEYSTUDY"));
    const QString tableFile = files.filePath("recrutement.csv");
    // In the table, as a click there puts it: Return there writes nothing
    // (a file dialog would be a window the keys did not ask for).
    view->findChild<QTableView *>("recruitmentTable")->setFocus();
    press(Qt::Key_Return);
    QVERIFY(keysIn(view));
    modals->then("the table's file", dialogWith<QFileDialog>(), saveAs(tableFile));
    press(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(fileText(tableFile).contains("C-K-01"));
    QPointer<RecruitmentView> shown = view;
    press(Qt::Key_Escape);
    QTRY_VERIFY(shown.isNull() || !shown->isVisible());

    // A question on the field the form starts on, typed as its window
    // comes, asked with Ctrl+Return and closed as validated with Alt+V.
    QVERIFY(keysIn(window));
    QTRY_VERIFY(listAround(focused()) == protocols);
    press(Qt::Key_Return);
    QTRY_VERIFY(protocols->openForm());
    FieldListWidget *fields = protocols->openForm()->recordFields();
    QVERIFY(fields);
    QTRY_VERIFY(fields->isAncestorOf(focused()));
    press(Qt::Key_F2, Qt::ShiftModifier);
    type("Le code suit-il la nomenclature ?");
    QuestionDialog *question = nullptr;
    QTRY_VERIFY((question = fields->findChild<QuestionDialog *>()) && question->isVisible());
    QVERIFY(keysIn(question));
    QCOMPARE(question->textEdit()->toPlainText(), QString("Le code suit-il la nomenclature ?"));
    press(Qt::Key_Return, Qt::ControlModifier);
    QTRY_COMPARE(question->question().status, int(FieldQuestions::Open));
    const QString field = question->field();
    QCOMPARE(rows(check,
                  "SELECT status FROM questions WHERE table_name = 'protocoles' AND record_id = " + protocol
                      + " AND field_name = '" + field + "'"),
             QStringList{"0"});
    press(Qt::Key_V, Qt::AltModifier);
    QTRY_COMPARE(question->question().status, int(FieldQuestions::Closed));
    QCOMPARE(rows(check,
                  "SELECT status, outcome FROM questions WHERE table_name = 'protocoles' AND record_id = " + protocol
                      + " AND field_name = '" + field + "'"),
             QStringList{"2|validated"});
    QCOMPARE(fields->fieldWidget(field)->state(), 1);
    QPointer<QuestionDialog> asked = question;
    press(Qt::Key_Escape);
    QTRY_VERIFY(asked.isNull() || !asked->isVisible());

    // The record's history, from a field, and written by its own key.
    QVERIFY(keysIn(window));
    QTRY_VERIFY(fields->isAncestorOf(focused()));
    const QString historyFile = files.filePath("historique.csv");
    modals->then("the record's history", dialogWith<RecordHistoryDialog>(), [this, historyFile](QWidget *history) {
        ModalScript::keep(history);
        QVERIFY(keysIn(history));
        modals->then("the history's file", dialogWith<QFileDialog>(), saveAs(historyFile));
        press(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(QFile::exists(historyFile));
        QVERIFY(keysIn(history));
        press(Qt::Key_Escape);
    });
    press(Qt::Key_H, Qt::ControlModifier);
    QTRY_VERIFY(fileText(historyFile).contains("KEYSTUDY"));
    press(Qt::Key_Escape);
    QTRY_VERIFY(!protocols->openForm());
    // No window came that the keys did not ask for.
    QCOMPARE(modals->unexpected().mid(unexpectedBefore), QStringList());
}

int main(int argc, char **argv)
{
    // Without an X server the test skips instead of aborting.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The files are chosen in Qt's own dialog, which the keys drive.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    TestEndToEnd test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_endtoend.moc"
