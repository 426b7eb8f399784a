#include "app/mainwindow.h"
#include "app/startup.h"
#include "connection/logindialog.h"

#include "guitest.h"
#include "tools/databasetool.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

// Runs while static objects are set up, before main() creates the application.
Q_CONSTRUCTOR_FUNCTION(sandboxSettings)

namespace {
QStringList sandboxFiles()
{
    QStringList files;
    QDirIterator it(settingsSandboxPath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

void clickLoginButton(QWidget *login, QDialogButtonBox::StandardButton which)
{
    login->findChild<QDialogButtonBox *>("buttonBox")->button(which)->click();
}

int mainWindows()
{
    int count = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        count += qobject_cast<MainWindow *>(w) ? 1 : 0;
    return count;
}
} // namespace

class tst_Startup : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void cancelledLoginExitsWithZeroAndNoMainWindow();
    void acceptedLoginRunsMaximisedMainWindow();
};

void tst_Startup::cleanup()
{
    const QString name = QLatin1String(QSqlDatabase::defaultConnection);
    if (QSqlDatabase::contains(name)) {
        // The false keeps a closed connection from being opened again. The handle is a temporary
        // that is gone before removeDatabase(), which warns when a connection is still in use.
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
}

void tst_Startup::cancelledLoginExitsWithZeroAndNoMainWindow()
{
    const QStringList filesBefore = sandboxFiles();
    // Starts as true so that the check below fails if the login step never runs.
    bool mainWindowDuringLogin = true;

    ModalScript script;
    script.then("login", dialogWith<LoginDialog>(), [&](QWidget *login) {
        mainWindowDuringLogin = mainWindows() > 0;
        clickLoginButton(login, QDialogButtonBox::Cancel);
    });
    const int code = runCardine(*qApp);

    QVERIFY2(script.done(), qPrintable(script.report()));
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.report()));
    QCOMPARE(code, 0);
    QVERIFY(!mainWindowDuringLogin);
    QCOMPARE(mainWindows(), 0);
    QCOMPARE(QCoreApplication::organizationName(), QString("Velmar"));
    QCOMPARE(QCoreApplication::applicationName(), QString("Cardine"));
    QVERIFY(!QCoreApplication::organizationDomain().isEmpty());
    // Nothing was saved, so the store is as it was.
    QCOMPARE(sandboxFiles(), filesBefore);
    QVERIFY(!QSqlDatabase::contains(QLatin1String(QSqlDatabase::defaultConnection)));
}

void tst_Startup::acceptedLoginRunsMaximisedMainWindow()
{
    if (!QSqlDatabase::drivers().contains("QSQLITE"))
        QSKIP("the SQLite driver is not installed");

    QTemporaryDir dir;
    const QString file = dir.filePath("study.sqlite");
    {
        // A database prepared beforehand, as cardine-db init does.
        DatabaseTool tool;
        DatabaseTool::Settings settings;
        settings.database = file;
        QVERIFY2(tool.open(settings) && tool.init(), qPrintable(tool.lastError()));
    }
    setApplicationIdentity();
    storeServer("QSQLITE", "", file);

    bool maximised = false;
    bool loginGone = false;
    ModalScript script;
    script.then("login", dialogWith<LoginDialog>(), [&](QWidget *login) {
        login->findChild<QLineEdit *>("lineEditUser")->setText("investigator");
        clickLoginButton(login, QDialogButtonBox::Ok);
    });
    // The main window is not modal: look for it once the loop runs.
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *window = qobject_cast<MainWindow *>(w); window && window->isVisible()) {
                // Stopped at the first find, so a timer still active after the run means that the
                // main window never showed up, for instance because the 20 second limit ended the
                // loop.
                poll.stop();
                maximised = window->isMaximized();
                loginGone = QApplication::activeModalWidget() == nullptr;
                window->close();
            }
        }
    });
    poll.start(10);
    QTimer::singleShot(20000, qApp, &QCoreApplication::quit); // never hang the run

    const int code = runCardine(*qApp);

    QVERIFY2(script.done(), qPrintable(script.report()));
    QCOMPARE(code, 0);
    QVERIFY(!poll.isActive());
    QVERIFY(maximised);
    QVERIFY(loginGone);
    QCOMPARE(mainWindows(), 0);
    // Looked up without opening it, so isOpen() tells the state in which the program left the
    // connection.
    const QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    QVERIFY(db.isOpen());
    QCOMPARE(db.databaseName(), file);
}

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
