#include "app/mainwindow.h"
#include "browse/etablissementtablewidget.h"
#include "databasetest.h"
#include "fields/fieldlistwidget.h"
#include "forms/etablissementform.h"
#include "frozenprocess.h"
#include "guitest.h"
#include "list/sqltablemodel.h"
#include "listwait.h"
#include "session/reconnector.h"
#include "store/sqlhelper.h"
#include "store/sqlsession.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

namespace {

// Resumes a frozen server, and its launcher if it stopped with it: runuser
// stops itself when its child stops, and would otherwise stay stopped with
// the server it waits for.
void resume(qint64 pid)
{
    QFile stat(QString("/proc/%1/stat").arg(pid));
    qint64 parent = 0;
    if (stat.open(QIODevice::ReadOnly)) {
        // "pid (name) state ppid ...": the name may hold blanks.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> after = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (after.size() > 1)
            parent = after.at(1).toLongLong();
    }
    ::kill(pid_t(pid), SIGCONT);
    if (parent <= 1)
        return;
    QFile parentStat(QString("/proc/%1/stat").arg(parent));
    if (!parentStat.open(QIODevice::ReadOnly))
        return;
    const QByteArray line = parentStat.readAll();
    if (line.mid(line.lastIndexOf(')') + 2, 1) == "T")
        ::kill(pid_t(parent), SIGCONT);
}

// Runs the test command's control script of its PostgreSQL server.
bool pgCtl(const QStringList &arguments)
{
    QProcess process;
    process.start(qEnvironmentVariable("CARDINE_TEST_PG_CTL"), arguments);
    if (!process.waitForFinished(90000) || process.exitCode() != 0) {
        qWarning() << "pg_ctl" << arguments << process.readAllStandardError() << process.readAllStandardOutput();
        return false;
    }
    return true;
}

// Ends the program's own connection from another client, as a server
// administrator (or MariaDB's wait_timeout) does.
bool killFrom(const QSqlDatabase &other)
{
    QSqlQuery query(other);
    if (TestDatabase::driver() == "QPSQL") {
        return query.exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                          "WHERE datname = current_database() AND pid <> pg_backend_pid()");
    }
    QStringList ids;
    if (!query.exec("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = DATABASE() "
                    "AND ID <> CONNECTION_ID()"))
        return false;
    while (query.next())
        ids << query.value(0).toString();
    for (const QString &id : ids) {
        if (!query.exec("KILL " + id))
            return false;
    }
    return !ids.isEmpty();
}

bool killProgramsConnection()
{
    const bool killed = killFrom(TestDatabase::openOther("killer"));
    TestDatabase::closeOther("killer");
    return killed;
}

// The process to stop for a frozen server: on PostgreSQL the session's own
// backend, on MariaDB the whole server (the test runs alone); 0 when the
// test command's server is not known.
qint64 frozenServerPid()
{
    if (TestDatabase::driver() == "QPSQL")
        return TestDatabase::scalar("SELECT pg_backend_pid()").toLongLong();
    QFile pidFile(qEnvironmentVariable("CARDINE_TEST_MY_PIDFILE"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return 0;
    return pidFile.readAll().trimmed().toLongLong();
}

// Presses a notice's button as a user does, through the window system:
// the press reaches the notice's window first, which is no widget. how:
// "mouse", or a key ("space", "enter", "escape") with the notice active.
bool pressThroughTheWindow(QWidget *notice, const QString &how)
{
    QPushButton *button = notice->findChild<QPushButton *>();
    QWindow *window = notice->windowHandle();
    if (!button || !window)
        return false;
    if (how == "mouse") {
        QTest::mouseClick(window, Qt::LeftButton, {}, button->mapTo(notice, button->rect().center()));
        return true;
    }
    notice->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return false;
    const Qt::Key key = how == "space" ? Qt::Key_Space : how == "enter" ? Qt::Key_Return : Qt::Key_Escape;
    QTest::keyClick(window, key);
    return true;
}

bool failurePanelShown(QWidget *browser)
{
    QWidget *panel = browser->findChild<QWidget *>("loadFailurePanel");
    return panel && !panel->isHidden();
}

QString countShown(QWidget *browser)
{
    return browser->findChild<QLabel *>("label")->text();
}

bool loadingSignShown(QWidget *browser)
{
    QWidget *sign = browser->findChild<QWidget *>("loadingSign");
    return sign && !sign->isHidden();
}

// The server processes of the test's lists (PostgreSQL: every connection
// but this one's), or the whole server (MariaDB, this test running alone).
QList<qint64> listServerPids()
{
    QList<qint64> pids;
    if (TestDatabase::driver() == "QPSQL") {
        QSqlQuery query;
        query.exec("SELECT pid FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid()");
        while (query.next())
            pids << query.value(0).toLongLong();
    } else if (const qint64 pid = frozenServerPid()) {
        pids << pid;
    }
    return pids;
}

// Presses the give-up of the window work's notice once it offers it, as
// pressThroughTheWindow() says.
class GiveUpWhenOffered
{
public:
    explicit GiveUpWhenOffered(const QString &how)
    {
        m_watch.setInterval(20);
        m_statementBound.setSingleShot(true);
        QObject::connect(&m_watch, &QTimer::timeout, [this, how] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *button = w->findChild<QPushButton *>();
                if (m_pressed || w->objectName() != "windowWorkNotice" || !w->isVisible() || !button
                    || !button->isEnabled())
                    continue;
                m_pressed = true;
                m_watch.stop();
                m_failed = !pressThroughTheWindow(w, how);
                m_statementBound.start(SqlSession::statementSeconds * 1000);
            }
        });
        m_watch.start();
    }
    bool pressed() const { return m_pressed && !m_failed; }
    // Given up before the statement's bound would have ended the wait.
    bool beforeTheStatementBound() const { return m_statementBound.isActive(); }

private:
    QTimer m_watch;
    QTimer m_statementBound;
    bool m_pressed = false;
    bool m_failed = false;
};

// Every row of a CSV file but its header; -1 when there is no file.
int csvRows(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return int(file.readAll().count("\r\n")) - 1;
}

// Rows 3 to rows, each address that many characters long.
bool fillEtablissements(TestDatabase &database, int rows, int width = 1)
{
    return database.exec(TestDatabase::driver() == "QPSQL"
                             ? QString("INSERT INTO etablissements (id, nom, adresse) SELECT g, 'n' || g, "
                                       "repeat('a', %2) FROM generate_series(3, %1) g")
                                   .arg(rows)
                                   .arg(width)
                             : QString("INSERT INTO etablissements (id, nom, adresse) SELECT seq, CONCAT('n', seq), "
                                       "REPEAT('a', %2) FROM seq_3_to_%1")
                                   .arg(rows)
                                   .arg(width));
}

} // namespace

class TestReconnect : public DatabaseTest
{
    Q_OBJECT
public:
    TestReconnect() : DatabaseTest(Servers, "a file has no connection to lose") { }

private slots:
    void init();
    void cleanupTestCase();

    void workGoesOnAfterTheConnectionIsCut_data();
    void workGoesOnAfterTheConnectionIsCut();
    void saveWhileTheServerIsDownWaitsAndKeepsTheTyping_data();
    void saveWhileTheServerIsDownWaitsAndKeepsTheTyping();
    void aFrozenServerNeverHoldsTheWindow_data();
    void aFrozenServerNeverHoldsTheWindow();
    void givingUpOnAFrozenServerGivesUp_data();
    void givingUpOnAFrozenServerGivesUp();
    void givingUpOnADeletesLookDeletesNothing();
    void aListOnAFrozenServerComesBackOrSaysWhy();
    void aListCutMidwayIsAFailureNeverAShorterList();
    void anExportDuringAStalledLoadIsWholeOrNone_data();
    void anExportDuringAStalledLoadIsWholeOrNone();
    void aListOpenedOnAFrozenServerShowsTheWait();
};

void TestReconnect::init()
{
    // A previous case may have cut the connection on purpose.
    if (!database.exec("SELECT 1"))
        QVERIFY(Reconnector::instance()->reopen());
    QVERIFY_DB(database,
               seed({
                   "INSERT INTO etablissements (id, nom, adresse) VALUES (1, 'CHU Nord', 'Lille')",
                   "INSERT INTO etablissements (id, nom, adresse) VALUES (2, 'CHU Sud', 'Marseille')",
               }));
}

void TestReconnect::cleanupTestCase()
{
    if (!database.exec("SELECT 1"))
        Reconnector::instance()->reopen();
    database.close();
}

void TestReconnect::workGoesOnAfterTheConnectionIsCut_data()
{
    QTest::addColumn<QString>("cut");
    QTest::addColumn<QString>("then");
    EngineRows rows("a file has no connection to lose");
    for (const char *then : {"reload", "save", "add"}) {
        rows.add(Servers, qPrintable(QString("connection killed, %1").arg(then))) << "kill" << then;
        // The test command's own PostgreSQL server is the one it may restart.
        rows.add(PostgreSql, qPrintable(QString("server restarted, %1").arg(then))) << "restart" << then;
    }
}

void TestReconnect::workGoesOnAfterTheConnectionIsCut()
{
    QFETCH(QString, cut);
    QFETCH(QString, then);
    if (cut == "restart" && qEnvironmentVariableIsEmpty("CARDINE_TEST_PG_CTL"))
        QSKIP("restarts the test command's own PostgreSQL server only");

    MainWindow window;
    EtablissementTableWidget browser;
    QVERIFY(waitForLoad(&browser));
    QCOMPARE(browser.tableModel()->rowCount(), 2);
    EtablissementForm form;
    if (then == "save")
        form.load(SqlHelper::recordById("etablissements", 2));
    else
        form.load(SqlHelper::emptyRecord("etablissements"));
    form.fieldListWidget()->setFieldValue("nom", "Clinique du Lac");

    QSignalSpy lost(Reconnector::instance(), &Reconnector::lost);
    QSignalSpy restored(Reconnector::instance(), &Reconnector::restored);
    if (cut == "kill")
        QVERIFY(killProgramsConnection());
    else
        QVERIFY(pgCtl({"restart", "-m", "fast"}));

    // Nothing is asked: the server is back, the work just goes on.
    ModalScript script;
    if (then == "reload") {
        browser.tableModel()->refresh();
        QCOMPARE(browser.tableModel()->rowCount(), 2);
        QVERIFY(!failurePanelShown(&browser));
        // The list's own connection was cut too, and comes back as quietly.
        browser.tableModel()->reload();
        QVERIFY(waitForLoad(&browser));
        QCOMPARE(browser.tableModel()->loadError().text(), QString());
        QCOMPARE(browser.tableModel()->rowCount(), 2);
        QVERIFY(!failurePanelShown(&browser));
    } else {
        QVERIFY(form.save());
        const int id = then == "save" ? 2 : 3;
        QCOMPARE(TestDatabase::scalar(QString("SELECT nom FROM etablissements WHERE id = %1").arg(id)).toString(),
                 QString("Clinique du Lac"));
    }
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.report()));
    QCOMPARE(lost.count(), 1);
    QCOMPARE(restored.count(), 1);
    // The window says when it was lost and restored.
    QVERIFY2(window.statusBar()->currentMessage().contains(QString::fromUtf8("rétablie")),
             qPrintable(window.statusBar()->currentMessage()));
}

void TestReconnect::saveWhileTheServerIsDownWaitsAndKeepsTheTyping_data()
{
    QTest::addColumn<QString>("then");
    // The test command's own PostgreSQL server is the one it may stop.
    EngineRows rows("stops the test command's own PostgreSQL server only");
    rows.add(PostgreSql, "back within the wait") << "back";
    rows.add(PostgreSql, "given up while waiting, clicked") << "mouse";
    rows.add(PostgreSql, "given up while waiting, Escape") << "escape";
    rows.add(PostgreSql, "still down after the wait: asked once") << "asked";
}

void TestReconnect::saveWhileTheServerIsDownWaitsAndKeepsTheTyping()
{
    QFETCH(QString, then);
    if (qEnvironmentVariableIsEmpty("CARDINE_TEST_PG_CTL"))
        QSKIP("stops the test command's own PostgreSQL server only");

    EtablissementTableWidget browser;
    QVERIFY(waitForLoad(&browser));
    EtablissementForm form;
    form.load(SqlHelper::recordById("etablissements", 1));
    form.fieldListWidget()->setFieldValue("adresse", "2 place Carnot, Lille");
    QVERIFY(pgCtl({"stop", "-m", "fast"}));
    const auto restart = qScopeGuard([] { pgCtl({"restart"}); });

    // The list shows why it is empty rather than no rows.
    browser.tableModel()->refresh();
    QVERIFY(failurePanelShown(&browser));
    QCOMPARE(browser.tableModel()->rowCount(), 2);
    // The same from the list's own connection, read in the background.
    browser.tableModel()->reload();
    QVERIFY(waitForLoad(&browser));
    QVERIFY(failurePanelShown(&browser));
    QVERIFY(browser.tableModel()->loadError().type() != QSqlError::NoError);
    QCOMPARE(browser.tableModel()->rowCount(), 2);

    // No box while the session is being brought back: a notice that counts
    // the seconds, which the user may stop.
    const auto notice = [](QWidget *w) { return w->objectName() == "reconnectNotice"; };
    QElapsedTimer clock;
    clock.start();
    qint64 asked = -1;
    ModalScript script;
    if (then == "back") {
        script.then("the notice", notice, [](QWidget *w) {
            ModalScript::keep(w);
            QVERIFY(pgCtl({"restart"}));
        });
    } else if (then == "mouse" || then == "escape") {
        script.then("the notice", notice, [then](QWidget *w) {
            ModalScript::keep(w);
            QVERIFY(pressThroughTheWindow(w, then));
        });
    } else {
        script.then("the notice", notice, ModalScript::keep);
        script.then("the box, once the wait is over",
                    messageBoxWithText(QString::fromUtf8("La connexion au serveur est perdue")), [&](QWidget *w) {
                        asked = clock.elapsed();
                        QVERIFY(pgCtl({"restart"}));
                        for (QAbstractButton *button : qobject_cast<QMessageBox *>(w)->buttons()) {
                            if (button->text() == QString::fromUtf8("réessayer"))
                                button->click();
                        }
                    });
    }
    const bool givenUp = then == "mouse" || then == "escape";
    QCOMPARE(form.save(), !givenUp);
    QVERIFY2(script.done(), qPrintable(script.report()));
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.report()));
    if (then == "asked")
        QVERIFY2(asked >= Reconnector::failoverWaitSeconds * 1000, qPrintable(QString::number(asked)));
    // What was typed is still there either way.
    QCOMPARE(form.fieldListWidget()->fieldValue("adresse").toString(), QString("2 place Carnot, Lille"));
    if (!givenUp) {
        QCOMPARE(TestDatabase::scalar("SELECT adresse FROM etablissements WHERE id = 1").toString(),
                 QString("2 place Carnot, Lille"));
        browser.tableModel()->refresh();
        QVERIFY(!failurePanelShown(&browser));
        browser.tableModel()->reload();
        QVERIFY(waitForLoad(&browser));
        QVERIFY(!failurePanelShown(&browser));
    }
}

void TestReconnect::aListCutMidwayIsAFailureNeverAShorterList()
{
    const int rows = 100000;
    QVERIFY2(fillEtablissements(database, rows), qPrintable(database.lastError()));
    EtablissementTableWidget browser;
    QVERIFY(waitForLoad(&browser, 60000));
    QCOMPARE(browser.tableModel()->rowCount(), rows);
    // Cut at three moments of the read: its first rows shown, a little later.
    for (int delayMs : {0, 50, 150}) {
        browser.tableModel()->reload();
        QVERIFY(QTest::qWaitFor([&browser] { return browser.tableModel()->rowCount() > 0; }, 20000));
        // What is read so far is not given as the list's count.
        // Until the first rows of the reload, those shown are the last
        // load's: no count of this one either.
        if (browser.tableModel()->isLoading()) {
            const QString said =
                browser.tableModel()->loadHasRows() ? QString::fromUtf8("lues…") : QString::fromUtf8("— lecture…");
            QVERIFY2(countShown(&browser).contains(said), qPrintable(countShown(&browser)));
            QVERIFY(loadingSignShown(&browser));
        }
        QTest::qWait(delayMs);
        killProgramsConnection();
        QVERIFY(waitForLoad(&browser, 60000));
        const bool failed = browser.tableModel()->loadError().type() != QSqlError::NoError;
        QVERIFY2(failed || browser.tableModel()->rowCount() == rows,
                 qPrintable(QString("%1 rows shown without a word after a cut %2 ms in")
                                .arg(browser.tableModel()->rowCount())
                                .arg(delayMs)));
        QCOMPARE(failurePanelShown(&browser), failed);
        // The failure in place of the count, never the rows a cut left.
        QCOMPARE(countShown(&browser),
                 failed ? QString::fromUtf8("etablissements — la liste n'a pas pu être lue")
                        : QString("etablissements — %1 / %1").arg(QLocale().toString(rows)));
        QVERIFY(!loadingSignShown(&browser));
        // Whatever the cut, the next reload reads the whole list.
        browser.tableModel()->reload();
        QVERIFY(waitForLoad(&browser, 60000));
        QCOMPARE(browser.tableModel()->rowCount(), rows);
        if (!database.exec("SELECT 1"))
            QVERIFY(Reconnector::instance()->reopen());
    }
}

void TestReconnect::aFrozenServerNeverHoldsTheWindow_data()
{
    QTest::addColumn<bool>("savedBeforeTheThaw");
    EngineRows rows("a file has no server to freeze");
    // Left after the statement bound, where the server's postmaster still
    // answers: saved elsewhere.
    rows.add(PostgreSql, "the session's own backend stopped") << true;
    rows.add(MariaDb, "the whole server stopped") << false;
}

void TestReconnect::aFrozenServerNeverHoldsTheWindow()
{
    QFETCH(bool, savedBeforeTheThaw);
    // A stopped server process, whose kernel still answers for it: on
    // PostgreSQL the session's own backend, on MariaDB the whole server
    // (this test runs alone), for 20 s.
    const qint64 pid = frozenServerPid();
    if (pid <= 0)
        QSKIP("freezes the test command's own MariaDB server only");
    EtablissementForm form;
    form.show();
    form.load(SqlHelper::recordById("etablissements", 1));
    form.fieldListWidget()->setFieldValue("adresse", "12 rue Gelée");

    // How long the window's event loop goes without turning.
    QElapsedTimer gap;
    qint64 longest = 0;
    QTimer probe;
    probe.setInterval(5);
    connect(&probe, &QTimer::timeout, [&] { longest = std::max(longest, gap.restart()); });
    QVERIFY(freezeProcess(pid));
    auto thaw = qScopeGuard([pid] { resume(pid); });
    // Owned by the test: a timer left behind would thaw the server in the
    // middle of a later one.
    QTimer thawLater;
    thawLater.setSingleShot(true);
    connect(&thawLater, &QTimer::timeout, [pid] { resume(pid); });
    thawLater.start(20000);
    gap.start();
    probe.start();
    ModalScript script;
    script.then(
        "the wait for the server, if any", [](QWidget *w) { return w->objectName() == "reconnectNotice"; },
        ModalScript::keep);
    const bool saved = form.save();
    probe.stop();
    QVERIFY2(saved, qPrintable(script.report()));
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.report()));
    if (savedBeforeTheThaw)
        QVERIFY2(thawLater.isActive(), "the save waited for the server to run again");
    // Far below a frozen window, with room for a busy machine.
    QVERIFY2(longest <= 250, qPrintable(QString("the window stood still %1 ms").arg(longest)));
    QCOMPARE(form.fieldListWidget()->fieldValue("adresse").toString(), QString::fromUtf8("12 rue Gelée"));
    resume(pid);
    thaw.dismiss();
    if (!database.exec("SELECT 1"))
        QVERIFY(Reconnector::instance()->reopen());
    QTRY_COMPARE(TestDatabase::scalar("SELECT adresse FROM etablissements WHERE id = 1").toString(),
                 QString::fromUtf8("12 rue Gelée"));
}

void TestReconnect::aListOnAFrozenServerComesBackOrSaysWhy()
{
    EtablissementTableWidget browser;
    QVERIFY(waitForLoad(&browser));
    // The list's own connections' server processes stopped (PostgreSQL), or
    // the whole server (MariaDB, this test running alone), for 25 s.
    const QList<qint64> pids = listServerPids();
    if (pids.isEmpty())
        QSKIP("freezes the test command's own MariaDB server only");
    for (qint64 pid : std::as_const(pids))
        QVERIFY(freezeProcess(pid));
    auto thaw = qScopeGuard([pids] {
        for (qint64 pid : pids)
            resume(pid);
    });
    QTimer thawLater;
    thawLater.setSingleShot(true);
    connect(&thawLater, &QTimer::timeout, [pids] {
        for (qint64 pid : pids)
            resume(pid);
    });
    thawLater.start(25000);
    QElapsedTimer gap;
    qint64 longest = 0;
    QTimer probe;
    probe.setInterval(5);
    connect(&probe, &QTimer::timeout, [&] { longest = std::max(longest, gap.restart()); });
    gap.start();
    probe.start();
    browser.tableModel()->reload();
    // Within about a statement's bound: the rows again, or why not.
    QVERIFY(QTest::qWaitFor([&] { return !browser.tableModel()->isLoading(); }, 40000));
    probe.stop();
    QVERIFY2(thawLater.isActive(), "the list waited for the server to run again");
    const bool failed = browser.tableModel()->loadError().type() != QSqlError::NoError;
    QCOMPARE(failurePanelShown(&browser), failed);
    QVERIFY(failed || browser.tableModel()->rowCount() == 2);
    QVERIFY2(longest <= 250, qPrintable(QString("the window stood still %1 ms").arg(longest)));
}

void TestReconnect::givingUpOnAFrozenServerGivesUp_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("clicked") << "mouse";
    QTest::newRow("Space on the button") << "space";
    QTest::newRow("Enter") << "enter";
    QTest::newRow("Escape") << "escape";
}

void TestReconnect::givingUpOnAFrozenServerGivesUp()
{
    QFETCH(QString, how);
    const qint64 pid = frozenServerPid();
    if (pid <= 0)
        QSKIP("freezes the test command's own MariaDB server only");
    EtablissementForm form;
    form.show();
    form.load(SqlHelper::recordById("etablissements", 1));
    form.fieldListWidget()->setFieldValue("adresse", "12 rue Gelée");
    QVERIFY(freezeProcess(pid));
    auto thaw = qScopeGuard([pid] { resume(pid); });

    // The save's notice, pressed once it offers to give up.
    const GiveUpWhenOffered giveUp(how);
    QString told;
    ModalScript script;
    script.then("what the give-up means", anyMessageBox(), readAndClose(&told));
    QVERIFY(!form.save());
    QVERIFY2(giveUp.pressed(), "the notice never offered to give up");
    // At once, not at the statement's bound.
    QVERIFY2(giveUp.beforeTheStatementBound(), "given up at the statement's bound");
    QVERIFY2(script.done() && script.unexpected().isEmpty(), qPrintable(script.report()));
    QVERIFY2(told.contains(QString::fromUtf8("rien n'a été enregistré")), qPrintable(told));
    QCOMPARE(form.fieldListWidget()->fieldValue("adresse").toString(), QString::fromUtf8("12 rue Gelée"));

    // The server rolls the cut transaction back once it runs again.
    resume(pid);
    thaw.dismiss();
    if (!database.exec("SELECT 1"))
        QVERIFY(Reconnector::instance()->reopen());
    QTRY_COMPARE(TestDatabase::scalar("SELECT adresse FROM etablissements WHERE id = 1").toString(), QString("Lille"));
}

void TestReconnect::givingUpOnADeletesLookDeletesNothing()
{
    const qint64 pid = frozenServerPid();
    if (pid <= 0)
        QSKIP("freezes the test command's own MariaDB server only");
    EtablissementTableWidget browser;
    QVERIFY(waitForLoad(&browser));
    browser.findChild<QTableView *>()->selectRow(0);
    QVERIFY(freezeProcess(pid));
    auto thaw = qScopeGuard([pid] { resume(pid); });

    // The look's notice, given up once it offers to.
    const GiveUpWhenOffered giveUp("mouse");
    // Unread, what refers to the record is unknown: neither asked about
    // nor refused for links that could not be read.
    QString told;
    ModalScript script;
    script.then("what the give-up means", anyMessageBox(), readAndClose(&told));
    browser.remRecord();
    QVERIFY2(giveUp.pressed(), "the notice never offered to give up");
    QVERIFY2(script.done() && script.unexpected().isEmpty(), qPrintable(script.report()));
    QVERIFY2(told.contains(QString::fromUtf8("rien n'a été supprimé")), qPrintable(told));

    resume(pid);
    thaw.dismiss();
    QTRY_VERIFY(database.exec("SELECT 1") || Reconnector::instance()->reopen());
    QCOMPARE(TestDatabase::scalar("SELECT COUNT(*) FROM etablissements").toInt(), 2);
}

void TestReconnect::anExportDuringAStalledLoadIsWholeOrNone_data()
{
    QTest::addColumn<QString>("then");
    QTest::newRow("the server answers again") << "back";
    QTest::newRow("the user stops waiting") << "stop";
    QTest::newRow("the read is cut") << "cut";
}

void TestReconnect::anExportDuringAStalledLoadIsWholeOrNone()
{
    QFETCH(QString, then);
    // More than the sockets' buffers hold: a server stopped after the
    // first rows leaves the rest unsent.
    const int rows = 40000;
    QVERIFY2(fillEtablissements(database, rows, 600), qPrintable(database.lastError()));
    EtablissementTableWidget browser;
    browser.show();
    QVERIFY(waitForLoad(&browser, 60000));
    // Sorted by name: the sort too has only the rows read so far.
    browser.findChild<QTableView *>("tableView")->sortByColumn(1, Qt::DescendingOrder);
    const QList<qint64> pids = listServerPids();
    if (pids.isEmpty())
        QSKIP("freezes the test command's own MariaDB server only");
    auto thaw = qScopeGuard([pids] {
        for (qint64 pid : pids)
            resume(pid);
    });
    // PostgreSQL sends the rows as it reads them: stopped as the first come,
    // from their very signal, it leaves the rest unsent. MariaDB's driver
    // takes the whole result at once: stopped before the reload.
    const bool streams = TestDatabase::driver() == "QPSQL";
    if (streams) {
        QEventLoop firstRows;
        const QMetaObject::Connection stop =
            connect(browser.tableModel(), &QAbstractItemModel::modelReset, &firstRows, [&] {
                for (qint64 pid : pids)
                    freezeProcess(pid);
                firstRows.quit();
            });
        QTimer::singleShot(20000, &firstRows, &QEventLoop::quit);
        browser.tableModel()->reload();
        firstRows.exec();
        disconnect(stop);
    } else {
        for (qint64 pid : pids)
            QVERIFY(freezeProcess(pid));
        browser.tableModel()->reload();
    }
    QVERIFY2(browser.tableModel()->isLoading(), "the list was read before its server stopped");
    QCOMPARE(browser.tableModel()->loadHasRows(), streams);

    // The export waits for the rest, saying how far the list is read.
    QTemporaryDir dir;
    const QString path = dir.filePath("liste.csv");
    QString waitSaid;
    QString countSaid;
    // Acts once the notice and the list both say the server is silent (or
    // after 20 s, to report what they said): on a loaded machine the watch
    // may take longer than its 2 s to speak.
    QTimer act;
    QElapsedTimer waited;
    waited.start();
    connect(&act, &QTimer::timeout, [&] {
        QWidget *notice = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == "wholeListNotice" && w->isVisible())
                notice = w;
        }
        countSaid = countShown(&browser);
        if ((!notice || !countSaid.contains(QString::fromUtf8("ne répond pas"))) && waited.elapsed() < 20000)
            return;
        act.stop();
        QVERIFY(notice);
        waitSaid = notice->findChild<QLabel *>()->text();
        if (then == "stop") {
            QVERIFY(pressThroughTheWindow(notice, "mouse"));
            return;
        }
        // PostgreSQL ends its frozen backend as it runs again; MariaDB's
        // KILL waits for the thawed server.
        const bool pg = TestDatabase::driver() == "QPSQL";
        if (then == "cut" && pg)
            QVERIFY(killProgramsConnection());
        for (qint64 pid : pids)
            resume(pid);
        if (then == "cut" && !pg)
            killProgramsConnection();
    });
    act.start(100);
    QString told;
    ModalScript script;
    if (then == "cut")
        script.then("why nothing is exported", anyMessageBox(), readAndClose(&told));
    const bool exported = browser.exportRowsTo(path, ';');
    for (qint64 pid : pids)
        resume(pid);
    QVERIFY2(waitSaid.contains(QString::fromUtf8("lignes lues")), qPrintable(waitSaid));
    // The rows a reload has not replaced yet are no count of it: the list
    // says it is reading, with the rows read so far where the first came
    // before the server stopped (MariaDB's too, on a loaded machine).
    QVERIFY2((countSaid.contains(QString::fromUtf8("lues… (tri sur les lignes déjà lues)"))
              || (!streams && countSaid.contains(QString::fromUtf8("— lecture…"))))
                 && countSaid.contains(QString::fromUtf8("ne répond pas")),
             qPrintable(countSaid));
    // A whole file, or none and why.
    QCOMPARE(csvRows(path), exported ? rows : -1);
    if (then == "back")
        QVERIFY(exported);
    if (then == "stop")
        QVERIFY(!exported && script.unexpected().isEmpty());
    // The cut may come once the last rows were sent: the file is then whole.
    if (then == "cut" && !exported)
        QVERIFY2(told.contains(QString::fromUtf8("rien n'a été exporté")), qPrintable(told));
    QVERIFY(waitForLoad(&browser, 60000));
    if (!database.exec("SELECT 1"))
        QVERIFY(Reconnector::instance()->reopen());
}

void TestReconnect::aListOpenedOnAFrozenServerShowsTheWait()
{
    // The server's postmaster stopped (PostgreSQL), or the whole server
    // (MariaDB): a new list's connection waits.
    qint64 pid = frozenServerPid();
    if (pid > 0 && TestDatabase::driver() == "QPSQL") {
        QFile stat(QString("/proc/%1/stat").arg(pid));
        QVERIFY(stat.open(QIODevice::ReadOnly));
        const QByteArray line = stat.readAll();
        pid = line.mid(line.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
    }
    if (pid <= 0)
        QSKIP("freezes the test command's own MariaDB server only");
    QVERIFY(freezeProcess(pid));
    auto thaw = qScopeGuard([pid] { resume(pid); });
    EtablissementTableWidget browser;
    browser.show();
    QTRY_COMPARE_WITH_TIMEOUT(countShown(&browser),
                              QString::fromUtf8("etablissements — lecture… — le serveur ne répond pas depuis 2 s"),
                              10000);
    QVERIFY(browser.tableModel()->isLoading());
    QVERIFY(loadingSignShown(&browser));
    resume(pid);
    thaw.dismiss();
    QVERIFY(waitForLoad(&browser, 30000));
    QCOMPARE(countShown(&browser), QString::fromUtf8("etablissements — 2 / 2"));
    QVERIFY(!loadingSignShown(&browser));
}

QTEST_MAIN(TestReconnect)
#include "tst_reconnect.moc"
