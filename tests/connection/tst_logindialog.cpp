#include "connection/logindialog.h"
#include "connection/serversettings.h"
#include "store/schema.h"

#include "guitest.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

// Runs before main(), and so ahead of the QSettings that init() clears.
Q_CONSTRUCTOR_FUNCTION(sandboxSettings)

namespace {
// A login dialog on a machine with the given drivers.
class DriversLoginDialog : public LoginDialog
{
public:
    explicit DriversLoginDialog(const QStringList &drivers) : m_drivers(drivers) { }

protected:
    // The dialog asks this method and not QSqlDatabase, so the tests built on it give the same
    // result whatever plugins the machine has. An empty list plays a machine without drivers.
    QStringList availableDrivers() const override { return m_drivers; }

private:
    QStringList m_drivers;
};

// Returns only when the login attempt is over, boxes included; the script that answers them must
// be ready before.
void pressOk(LoginDialog &dialog)
{
    dialog.findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok)->click();
}

void type(LoginDialog &dialog, const QString &user, const QString &password)
{
    dialog.findChild<QLineEdit *>("lineEditUser")->setText(user);
    dialog.findChild<QLineEdit *>("lineEditPass")->setText(password);
}

// Does nothing when no connection is registered, as after a login that never got that far.
void removeDefaultConnection()
{
    const QString name = QLatin1String(QSqlDatabase::defaultConnection);
    if (QSqlDatabase::contains(name)) {
        // The false avoids opening a connection just to close it. The temporary object dies at the
        // end of this statement, so no copy still holds the connection when it is removed.
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
}

enum class Close {
    OkButton,
    Escape,
    WindowButton
};

enum class Answer {
    Create,
    Back,
    Escape
};

const QString createQuestion = QStringLiteral("Aucune base de données à cet emplacement.");

void answer(QWidget *w, Answer how)
{
    auto *box = static_cast<QMessageBox *>(w);
    switch (how) {
    case Answer::Create:
        box->button(QMessageBox::Yes)->click();
        break;
    case Answer::Back:
        box->button(QMessageBox::No)->click();
        break;
    case Answer::Escape:
        QTest::keyClick(box, Qt::Key_Escape);
        break;
    }
}
} // namespace
Q_DECLARE_METATYPE(Close)
Q_DECLARE_METATYPE(Answer)

class tst_LoginDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formHasNamedWidgets_data();
    void formHasNamedWidgets();
    void missingServerAsksForSetupThenConnects_data();
    void missingServerAsksForSetupThenConnects();
    void missingSqliteFileIsCreatedOnlyWhenAsked_data();
    void missingSqliteFileIsCreatedOnlyWhenAsked();
    void noDriverSaysWhatToInstallOnce_data();
    void noDriverSaysWhatToInstallOnce();
    void settingsButtonRewritesWhatItShows_data();
    void settingsButtonRewritesWhatItShows();
    void settingsPageKeepsOnlyWhatOkSaves_data();
    void settingsPageKeepsOnlyWhatOkSaves();
    void settingsPageOpensWideEnough();
    void lastUserIsOfferedNeverThePassword_data();
    void lastUserIsOfferedNeverThePassword();
};

// These names choose the store that QSettings() opens, so they come before the first init().
void tst_LoginDialog::initTestCase()
{
    QCoreApplication::setOrganizationName("Velmar-test");
    QCoreApplication::setApplicationName("Cardine-tst_logindialog");
}

// Runs before each data row, so a test that stores nothing meets a program never set up.
void tst_LoginDialog::init()
{
    QSettings().clear();
}

// Also runs after a failed check, so a connection left open by one row doesn't reach the next.
void tst_LoginDialog::cleanup()
{
    removeDefaultConnection();
}

void tst_LoginDialog::formHasNamedWidgets_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");

    QTest::newRow("banner") << "label_3"
                            << "QLabel";
    QTest::newRow("group") << "groupBox"
                           << "QGroupBox";
    QTest::newRow("user") << "lineEditUser"
                          << "QLineEdit";
    QTest::newRow("password") << "lineEditPass"
                              << "QLineEdit";
    QTest::newRow("info") << "labelInfo"
                          << "QLabel";
    QTest::newRow("settings") << "buttonSettings"
                              << "QPushButton";
    QTest::newRow("buttons") << "buttonBox"
                             << "QDialogButtonBox";
}

void tst_LoginDialog::formHasNamedWidgets()
{
    QFETCH(QString, name);
    QFETCH(QString, className);

    LoginDialog dialog;
    QCOMPARE(dialog.objectName(), QString("LoginDialog"));
    QWidget *widget = dialog.findChild<QWidget *>(name);
    QVERIFY2(widget, qPrintable(name));
    // Compares the exact class: a subclass put in its place would fail here, even though
    // findChild() would still find it.
    QCOMPARE(widget->metaObject()->className(), className);

    // Whatever else changes, the password is never shown as typed.
    QCOMPARE(dialog.findChild<QLineEdit *>("lineEditPass")->echoMode(), QLineEdit::Password);
}

void tst_LoginDialog::missingServerAsksForSetupThenConnects_data()
{
    // How the page is left the first time it is filled in; anything but Ok adds another pass.
    QTest::addColumn<Close>("close");
    // How many times the page is first closed by Ok with nothing filled in.
    QTest::addColumn<int>("emptyRounds");
    QTest::addColumn<QString>("storedDriver");

    QTest::newRow("settings closed by Ok") << Close::OkButton << 0 << "";
    QTest::newRow("settings closed by Escape: dropped, asked again") << Close::Escape << 0 << "";
    QTest::newRow("settings closed by window button: dropped, asked again") << Close::WindowButton << 0 << "";
    QTest::newRow("first settings closed empty, asked again") << Close::OkButton << 1 << "";
    // Else the driver would open a database in memory, gone at the end.
    QTest::newRow("SQLite without a path") << Close::OkButton << 0 << "QSQLITE";
}

void tst_LoginDialog::missingServerAsksForSetupThenConnects()
{
    QFETCH(Close, close);
    QFETCH(int, emptyRounds);
    QFETCH(QString, storedDriver);
    if (!QSqlDatabase::drivers().contains("QSQLITE"))
        QSKIP("the SQLite driver is not installed");
    if (!storedDriver.isEmpty())
        storeServer(storedDriver, "", "");

    QTemporaryDir dir;
    const QString file = dir.filePath("study.sqlite");
    const QString password = "pw-Setup-4417";

    LoginDialog dialog;
    dialog.show();
    type(dialog, "investigator", password);

    LeakWatch leaks;
    QStringList warningTitles;
    const auto warning = [&](QWidget *w) {
        warningTitles << w->windowTitle();
        static_cast<QMessageBox *>(w)->button(QMessageBox::Ok)->click();
    };
    const auto closeSettings = [](QWidget *w, Close how) {
        auto *settingsDialog = static_cast<QDialog *>(w);
        switch (how) {
        case Close::OkButton:
            settingsDialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
            break;
        case Close::Escape:
            QTest::keyClick(settingsDialog, Qt::Key_Escape);
            break;
        case Close::WindowButton:
            settingsDialog->close();
            break;
        }
    };

    ModalScript script;
    for (int round = 0; round < emptyRounds; ++round) {
        script.then("setup warning", messageBoxWithText("you need to setup server"), warning)
            .then("empty server settings", dialogWith<ServerSettings>(),
                  [&](QWidget *w) { closeSettings(w, Close::OkButton); });
    }
    const auto fillSettings = [&](QWidget *w) {
        auto *combo = w->findChild<QComboBox *>("driverCombo");
        combo->setCurrentIndex(combo->findText("QSQLITE"));
        w->findChild<QLineEdit *>("databaseNameEdit")->setText(file);
    };
    const bool dropped = close != Close::OkButton;
    if (dropped) {
        script.then("setup warning", messageBoxWithText("you need to setup server"), warning)
            .then("server settings, left without Ok", dialogWith<ServerSettings>(), [&](QWidget *w) {
                fillSettings(w);
                closeSettings(w, close);
            });
    }
    script.then("setup warning", messageBoxWithText("you need to setup server"), warning)
        .then("server settings", dialogWith<ServerSettings>(),
              [&](QWidget *w) {
                  fillSettings(w);
                  closeSettings(w, Close::OkButton);
              })
        .then("create question", messageBoxWithText(createQuestion), [](QWidget *w) { answer(w, Answer::Create); });
    pressOk(dialog);

    QVERIFY2(script.done(), qPrintable(script.report()));
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.report()));
    QCOMPARE(warningTitles, QStringList(emptyRounds + (dropped ? 2 : 1), "setup"));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    const QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    QVERIFY(db.isOpen());
    QCOMPARE(db.driverName(), QString("QSQLITE"));
    QCOMPARE(db.databaseName(), file);
    QCOMPARE(db.userName(), QString("investigator"));
    QCOMPARE(QSettings().value("server/driver").toString(), QString("QSQLITE"));
    QCOMPARE(QSettings().value("server/databaseName").toString(), file);
    const QStringList shown = LeakWatch::placesShowing(password);
    QVERIFY2(shown.isEmpty(), qPrintable(shown.join("\n")));
}

void tst_LoginDialog::missingSqliteFileIsCreatedOnlyWhenAsked_data()
{
    // Stores the bare file name instead of the full path, to see which folder it is taken from.
    QTest::addColumn<bool>("relative");
    QTest::addColumn<Answer>("reply");

    QTest::newRow("create") << false << Answer::Create;
    QTest::newRow("back to the settings") << false << Answer::Back;
    QTest::newRow("escape goes back too") << false << Answer::Escape;
    QTest::newRow("relative path created where it points") << true << Answer::Create;
}

// A missing file must not be created silently, since a mistyped path would give an empty database.
// Yes creates it and logs in; No and Escape lead to the settings and leave the disk untouched.
void tst_LoginDialog::missingSqliteFileIsCreatedOnlyWhenAsked()
{
    QFETCH(bool, relative);
    QFETCH(Answer, reply);
    if (!QSqlDatabase::drivers().contains("QSQLITE"))
        QSKIP("the SQLite driver is not installed");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString absolute = dir.filePath("nouvelle-etude.sqlite");
    const QString previous = QDir::currentPath();
    // With the current folder moved here, the bare name "nouvelle-etude.sqlite" points to the same
    // file as the absolute path.
    if (relative)
        QVERIFY(QDir::setCurrent(dir.path()));
    // Works on an early return from a failed check too. Declared after the temporary folder, it
    // runs before that is deleted, so the program isn't standing in it by then.
    const auto restoreCurrent = qScopeGuard([&] { QDir::setCurrent(previous); });
    storeServer("QSQLITE", "", relative ? QFileInfo(absolute).fileName() : absolute);

    LoginDialog dialog;
    dialog.show();
    type(dialog, "investigator", "pw-Nouvelle-3308");

    QString shownPath;
    bool settingsShown = false;
    ModalScript script;
    script.then("create question", messageBoxWithText(createQuestion), [&](QWidget *w) {
        shownPath = static_cast<QMessageBox *>(w)->informativeText();
        answer(w, reply);
    });
    // Both ways of declining must open the settings. The page is closed unchanged, which ends the
    // attempt.
    if (reply != Answer::Create) {
        script.then("server settings", dialogWith<ServerSettings>(), [&](QWidget *w) {
            settingsShown = true;
            w->close();
        });
    }
    pressOk(dialog);

    QVERIFY2(script.done(), qPrintable(script.report()));
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.report()));
    // The question shows the full path even when only a name was stored, so the user can see where
    // the file would go.
    QVERIFY2(shownPath.contains(QDir::toNativeSeparators(absolute)), qPrintable(shownPath));
    QVERIFY(!QGuiApplication::overrideCursor());
    if (reply != Answer::Create) {
        QVERIFY(settingsShown);
        QVERIFY(!QFileInfo::exists(absolute));
        QVERIFY(dialog.isVisible());
        // A dialog that is still open also has the result Rejected, its starting value of 0; the
        // visibility check above tells it from a cancelled one.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        return;
    }
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(QFileInfo::exists(absolute));
    const QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    QVERIFY(db.isOpen());
    // Made as cardine-db init makes it: every table, and the version.
    QCOMPARE(Schema::missing(db), QStringList());
    QCOMPARE(Schema::version(db), Schema::currentVersion);
}

void tst_LoginDialog::noDriverSaysWhatToInstallOnce_data()
{
    QTest::addColumn<QString>("storedDriver");
    QTest::newRow("nothing stored") << "";
    QTest::newRow("driver stored before it was removed") << "QPSQL";
}

// Without a driver neither the login nor the settings can help, so a single box says what to
// install and the login stays open.
void tst_LoginDialog::noDriverSaysWhatToInstallOnce()
{
    QFETCH(QString, storedDriver);
    storeServer(storedDriver, "db.velmar.example", "cardine");

    DriversLoginDialog dialog({});
    dialog.show();

    QString details;
    ModalScript script;
    // One step only: a second box, or the settings page, would show up among the unexpected ones.
    script.then("no driver box", messageBoxWithText("No SQL driver is installed."), [&](QWidget *w) {
        auto *box = static_cast<QMessageBox *>(w);
        details = box->informativeText();
        box->button(QMessageBox::Ok)->click();
    });
    pressOk(dialog);

    QVERIFY2(script.done(), qPrintable(script.report()));
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.report()));
    for (const char *package : {"libqt6sql6-sqlite", "libqt6sql6-psql", "libqt6sql6-mysql"})
        QVERIFY2(details.contains(QLatin1String(package)), package);

    // Back at the login, which can still be cancelled.
    QVERIFY(dialog.isVisible());
    // The login must stop before it registers a connection, even when a driver name is still
    // stored.
    QVERIFY(!QSqlDatabase::contains(QLatin1String(QSqlDatabase::defaultConnection)));
    dialog.findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
}

void tst_LoginDialog::settingsButtonRewritesWhatItShows_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");

    QTest::newRow("available driver kept") << "QMYSQL"
                                           << "QMYSQL";
    QTest::newRow("unavailable driver dropped") << "QOCI"
                                                << "";
}

// Opens the page and presses Ok without a change: what is stored afterwards must be what the page
// showed.
void tst_LoginDialog::settingsButtonRewritesWhatItShows()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    storeServer(stored, "db.velmar.example", "cardine");

    // The stored "QOCI" of the second row is not in this list, so the page has nothing to select
    // for it.
    DriversLoginDialog dialog({"QSQLITE", "QMYSQL"});
    dialog.show();

    QString shown;
    ModalScript script;
    script.then("server settings", dialogWith<ServerSettings>(), [&](QWidget *w) {
        shown = w->findChild<QComboBox *>("driverCombo")->currentText();
        w->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    dialog.findChild<QPushButton *>("buttonSettings")->click();

    QVERIFY2(script.done(), qPrintable(script.report()));
    QCOMPARE(shown, expected);
    QSettings settings;
    // An empty text and an absent key read the same here, so either way of dropping the driver
    // passes.
    QCOMPARE(settings.value("server/driver").toString(), expected);
    // Host and database name survive even when the driver is dropped.
    QCOMPARE(settings.value("server/host").toString(), QString("db.velmar.example"));
    QCOMPARE(settings.value("server/databaseName").toString(), QString("cardine"));
    QVERIFY(dialog.isVisible());
}

void tst_LoginDialog::settingsPageKeepsOnlyWhatOkSaves_data()
{
    QTest::addColumn<Close>("close");
    QTest::addColumn<bool>("saved");

    QTest::newRow("Ok saves") << Close::OkButton << true;
    QTest::newRow("Escape drops the changes") << Close::Escape << false;
    QTest::newRow("window button drops the changes") << Close::WindowButton << false;
}

// Changes both the driver and the name, then leaves the page in one of three ways. The stored
// values must change together on Ok and stay together otherwise.
void tst_LoginDialog::settingsPageKeepsOnlyWhatOkSaves()
{
    QFETCH(Close, close);
    QFETCH(bool, saved);
    storeServer("QMYSQL", "db.velmar.example", "cardine");

    DriversLoginDialog dialog({"QSQLITE", "QMYSQL"});
    dialog.show();

    ModalScript script;
    script.then("server settings", dialogWith<ServerSettings>(), [&](QWidget *w) {
        auto *combo = w->findChild<QComboBox *>("driverCombo");
        combo->setCurrentIndex(combo->findText("QSQLITE"));
        auto *name = w->findChild<QLineEdit *>("databaseNameEdit");
        name->setText("/tmp/autre.sqlite");
        switch (close) {
        case Close::OkButton:
            w->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
            break;
        case Close::Escape:
            // The key goes to the field last edited, as it would for a user; the line edit has no
            // use for it, so it is passed up to the dialog.
            QTest::keyClick(name, Qt::Key_Escape);
            break;
        case Close::WindowButton:
            w->close();
            break;
        }
    });
    dialog.findChild<QPushButton *>("buttonSettings")->click();

    QVERIFY2(script.done(), qPrintable(script.report()));
    // Dropping the changes must not raise a question either.
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.report()));
    QSettings settings;
    QCOMPARE(settings.value("server/driver").toString(), saved ? QString("QSQLITE") : QString("QMYSQL"));
    QCOMPARE(settings.value("server/databaseName").toString(),
             saved ? QString("/tmp/autre.sqlite") : QString("cardine"));
    QVERIFY(dialog.isVisible());
}

// Guards against a page that opens so narrow that a driver name or an ordinary path is cut off.
void tst_LoginDialog::settingsPageOpensWideEnough()
{
    DriversLoginDialog dialog({"QSQLITE", "QMYSQL", "QPSQL"});
    dialog.show();

    QSize size;
    int comboWidth = 0;
    int comboWanted = 0;
    int pathWidth = 0;
    int pathWanted = 0;
    ModalScript script;
    // Sizes are taken while the page is open, the only time it has its real layout, and compared
    // after it has closed.
    script.then("server settings", dialogWith<ServerSettings>(), [&](QWidget *w) {
        size = w->size();
        auto *combo = w->findChild<QComboBox *>("driverCombo");
        comboWidth = combo->width();
        comboWanted = combo->sizeHint().width();
        auto *path = w->findChild<QLineEdit *>("databaseNameEdit");
        pathWidth = path->width();
        // The width of a sample path in the field's own font, so the demand grows with the font of
        // the machine.
        pathWanted = path->fontMetrics().horizontalAdvance("/home/cmartel/etudes/cardine.sqlite");
        static_cast<QDialog *>(w)->reject();
    });
    dialog.findChild<QPushButton *>("buttonSettings")->click();

    QVERIFY2(script.done(), qPrintable(script.report()));
    QVERIFY2(size.width() >= 480, qPrintable(QString::number(size.width())));
    QVERIFY2(comboWidth >= comboWanted, qPrintable(QString("%1 < %2").arg(comboWidth).arg(comboWanted)));
    QVERIFY2(pathWidth >= pathWanted, qPrintable(QString("%1 < %2").arg(pathWidth).arg(pathWanted)));
}

void tst_LoginDialog::lastUserIsOfferedNeverThePassword_data()
{
    // The name stored before the login; empty when nobody has logged in yet.
    QTest::addColumn<QString>("previous");
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QString>("expected");

    QTest::newRow("first login") << "" << true << "investigator";
    QTest::newRow("another user") << "cmartel" << true << "investigator";
    QTest::newRow("refused login keeps the previous name") << "cmartel" << false << "cmartel";
}

// Only an accepted login may replace the remembered name: a refused "investigator" leaves the
// previous one, an accepted one takes its place. The second dialog shows what a user would be
// offered next time.
void tst_LoginDialog::lastUserIsOfferedNeverThePassword()
{
    QFETCH(QString, previous);
    QFETCH(bool, reachable);
    QFETCH(QString, expected);
    if (!QSqlDatabase::drivers().contains("QSQLITE"))
        QSKIP("the SQLite driver is not installed");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // An empty file is an empty SQLite database; the driver refuses a
    // missing folder.
    const QString file = dir.filePath(reachable ? "study.sqlite" : "missing/study.sqlite");
    // The file is made in advance so that the question about creating it doesn't come up.
    if (reachable) {
        QFile empty(file);
        QVERIFY(empty.open(QIODevice::WriteOnly));
    }
    storeServer("QSQLITE", "", file);
    if (!previous.isEmpty())
        QSettings().setValue("login/lastUser", previous);
    const QString password = "pw-Remember-5521";
    LeakWatch leaks;

    // The cursor must wait in the first field left to fill: the password when a name is offered,
    // the name when there is none.
    const auto checkOffered = [](LoginDialog &dialog, const QString &name) {
        dialog.show();
        // Without an active window there is no focus widget, and the last check would compare with
        // null.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *user = dialog.findChild<QLineEdit *>("lineEditUser");
        auto *pass = dialog.findChild<QLineEdit *>("lineEditPass");
        QCOMPARE(user->text(), name);
        QCOMPARE(pass->text(), QString());
        QCOMPARE(QApplication::focusWidget(), name.isEmpty() ? user : pass);
    };
    {
        LoginDialog dialog;
        checkOffered(dialog, previous);
        // A failed check inside the lambda returns only from the lambda, so the test has to stop
        // itself here.
        if (QTest::currentTestFailed())
            return;
        type(dialog, "investigator", password);
        ModalScript script;
        // An accepted login expects no box at all, so the script stays empty in that case.
        if (!reachable) {
            script.then("connection refused", messageBoxWithText("Cannot connect to database"),
                        [](QWidget *w) { ModalScript::close(w); });
        }
        pressOk(dialog);
        QVERIFY2(script.done(), qPrintable(script.report()));
        QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.report()));
        QCOMPARE(dialog.result(), int(reachable ? QDialog::Accepted : QDialog::Rejected));
    }
    // The next dialog starts without a connection, as after a restart of the program.
    removeDefaultConnection();

    LoginDialog next;
    checkOffered(next, expected);
    if (QTest::currentTestFailed())
        return;
    // Checked with the second dialog open, so a password offered again there would be found too.
    const QStringList shown = LeakWatch::placesShowing(password);
    QVERIFY2(shown.isEmpty(), qPrintable(shown.join("\n")));
}

QTEST_MAIN(tst_LoginDialog)
#include "tst_logindialog.moc"
