#include "connection/logindialog.h"
#include "session/reconnector.h"
#include "session/windowwork.h"
#include "store/connectoptions.h"
#include "store/schema.h"
#include "store/sessionaccess.h"

#include "enginerows.h"
#include "guitest.h"
#include "serveraccount.h"
#include "silentserver.h"
#include "testdatabase.h"

#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <thread>

// Runs before main(), and so before the first QSettings that the tests clear.
Q_CONSTRUCTOR_FUNCTION(sandboxSettings)

namespace {
QDialogButtonBox *buttons(LoginDialog &dialog)
{
    return dialog.findChild<QDialogButtonBox *>("buttonBox");
}

// The false keeps database() from opening a closed connection, which would spoil the checks that a
// refused login left it closed. With nothing registered the result is invalid and isOpen() is
// false as well.
QSqlDatabase defaultConnection()
{
    return QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
}

} // namespace

// Refused and accepted logins against the engine of the run.
class tst_LoginConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refusedLoginIsReportedAndLeavesDialogOpen_data();
    void refusedLoginIsReportedAndLeavesDialogOpen();
    void silentServerEndsTheLoginWithTheDriversError_data();
    void silentServerEndsTheLoginWithTheDriversError();
    void severalServersGoToTheOneThatAnswers_data();
    void severalServersGoToTheOneThatAnswers();
    void anAccountThatMayOnlyReadOpensReadOnly_data();
    void anAccountThatMayOnlyReadOpensReadOnly();
};

// QSettings() picks its store from these two names, so they are set before a test clears or fills
// it. A skip here skips the whole class.
void tst_LoginConnection::initTestCase()
{
    QCoreApplication::setOrganizationName("Velmar-test");
    QCoreApplication::setApplicationName("Cardine-tst_loginconnection");
    if (!QSqlDatabase::drivers().contains(TestDatabase::driver()))
        QSKIP("the driver of this run is not installed");
}

void tst_LoginConnection::refusedLoginIsReportedAndLeavesDialogOpen_data()
{
    QTest::addColumn<bool>("retry");
    QTest::newRow("retry with good settings succeeds") << true;
    QTest::newRow("cancel after refusal rejects") << false;
}

// Both rows go through the same refusal; then one corrects the settings or the password and gets
// in, the other cancels.
void tst_LoginConnection::refusedLoginIsReportedAndLeavesDialogOpen()
{
    QFETCH(bool, retry);
    QSettings().clear();

    TestDatabase fixture;
    QVERIFY2(fixture.open(false), qPrintable(fixture.lastError()));
    // The login registers the default connection itself.
    fixture.db().close();
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));

    // SQLite needs no credentials: a file in a missing folder is refused.
    QTemporaryDir dir;
    // The process id varies between runs, so a password found later by LeakWatch is unlikely to
    // come from an earlier one.
    const QString badPassword = "pw-Wrong-" + QString::number(QCoreApplication::applicationPid());
    QString user = TestDatabase::user();
    QString goodPassword = TestDatabase::password();
    if (TestDatabase::isSqlite()) {
        user = "investigator";
        goodPassword = "pw-Right-5521";
        storeServer("QSQLITE", "", dir.filePath("missing/folder/study.sqlite"));
    } else {
        // The test servers listen on a random port, written after the host.
        QString host = TestDatabase::host();
        // Gives "host:port", for instance "localhost:5433"; a port of 0 leaves the host alone.
        if (TestDatabase::port() > 0)
            host += ":" + QString::number(TestDatabase::port());
        storeServer(TestDatabase::driver(), host, fixture.databaseName());
    }

    LeakWatch leaks;
    LoginDialog dialog;
    dialog.show();
    dialog.findChild<QLineEdit *>("lineEditUser")->setText(user);
    dialog.findChild<QLineEdit *>("lineEditPass")->setText(badPassword);

    QString boxText;
    QString boxDetails;
    QString driverError;
    ModalScript refusal;
    // Everything is copied while the box is open, as it may be gone once the click returns. The
    // driver's error is read at the same moment, before another attempt can replace it.
    refusal.then("connection error", messageBoxWithText("Cannot connect to database"), [&](QWidget *w) {
        auto *box = static_cast<QMessageBox *>(w);
        boxText = box->text() + "\n" + box->informativeText() + "\n" + box->windowTitle();
        boxDetails = box->detailedText();
        driverError = defaultConnection().lastError().text();
        box->button(QMessageBox::Ok)->click();
    });
    buttons(dialog)->button(QDialogButtonBox::Ok)->click();

    QVERIFY2(refusal.done(), qPrintable(refusal.report()));
    QVERIFY2(refusal.unexpected().isEmpty(), qPrintable(refusal.report()));
    QVERIFY(!boxDetails.isEmpty());
    // The details must be the driver's own words, neither shortened nor reworded.
    QCOMPARE(boxDetails, driverError);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.findChild<QLineEdit *>("lineEditUser")->text(), user);
    QCOMPARE(dialog.findChild<QLineEdit *>("lineEditPass")->text(), badPassword);
    QVERIFY(!defaultConnection().isOpen());

    if (retry) {
        // With SQLite the path was at fault, so the retry needs a good one; with a server only the
        // password was wrong and the settings stay.
        if (TestDatabase::isSqlite())
            storeServer("QSQLITE", "", fixture.databaseName());
        dialog.findChild<QLineEdit *>("lineEditPass")->setText(goodPassword);
        // A script without steps: a box that opens now is reported as unexpected.
        ModalScript none;
        buttons(dialog)->button(QDialogButtonBox::Ok)->click();
        QVERIFY2(none.unexpected().isEmpty(), qPrintable(none.report()));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QSqlDatabase db = defaultConnection();
        QVERIFY(db.isOpen());
        QCOMPARE(db.databaseName(), fixture.databaseName());
        QSqlQuery query(db);
        QVERIFY_SQL(query, exec("SELECT 1"));
    } else {
        buttons(dialog)->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    QVERIFY(!dialog.isVisible());

    for (const QString &password : {badPassword, goodPassword}) {
        // contains() is true for an empty text, so an engine used without a password would seem to
        // show it everywhere.
        if (password.isEmpty())
            continue;
        QVERIFY2(!boxText.contains(password) && !boxDetails.contains(password), "shown in the error box");
        const QStringList places = LeakWatch::placesShowing(password);
        QVERIFY2(places.isEmpty(), qPrintable(places.join("\n")));
    }
}

// The first server of the list is down (nothing listens on port 1): the
// login, and a reconnection after the connection was cut, go to the next.
void tst_LoginConnection::severalServersGoToTheOneThatAnswers_data()
{
    onlyOn(Servers, "a file has one place");
}

void tst_LoginConnection::severalServersGoToTheOneThatAnswers()
{
    QSettings().clear();
    TestDatabase fixture;
    QVERIFY2(fixture.open(false), qPrintable(fixture.lastError()));
    fixture.db().close();
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    QString live = TestDatabase::host();
    if (TestDatabase::port() > 0)
        live += ":" + QString::number(TestDatabase::port());
    storeServer(TestDatabase::driver(), "127.0.0.1:1, " + live, fixture.databaseName());

    LoginDialog dialog;
    dialog.show();
    dialog.findChild<QLineEdit *>("lineEditUser")->setText(TestDatabase::user());
    dialog.findChild<QLineEdit *>("lineEditPass")->setText(TestDatabase::password());
    ModalScript none;
    buttons(dialog)->button(QDialogButtonBox::Ok)->click();
    QVERIFY2(none.unexpected().isEmpty(), qPrintable(none.report()));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QSqlDatabase db = defaultConnection();
    QVERIFY(db.isOpen());
    QSqlQuery query(db);
    QVERIFY_SQL(query, exec("SELECT 1"));

    // Cut from another client, as a failing node would.
    QSqlQuery killer(TestDatabase::openOther("killer"));
    if (TestDatabase::driver() == "QPSQL") {
        QVERIFY_SQL(killer,
                    exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                         "WHERE datname = current_database() AND pid <> pg_backend_pid()"));
    } else {
        QVERIFY_SQL(killer,
                    exec("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = DATABASE() "
                         "AND ID <> CONNECTION_ID()"));
        QStringList ids;
        while (killer.next())
            ids << killer.value(0).toString();
        QVERIFY(!ids.isEmpty());
        for (const QString &id : ids)
            QVERIFY_SQL(killer, exec("KILL " + id));
    }
    killer = QSqlQuery();
    TestDatabase::closeOther("killer");
    QVERIFY(!QSqlQuery(db).exec("SELECT 1"));
    QString error;
    QVERIFY2(Reconnector::instance()->reopen(&error), qPrintable(error));
    db = defaultConnection();
    QSqlQuery again(db);
    QVERIFY_SQL(again, exec("SELECT 1"));
    db.close();
}

void tst_LoginConnection::silentServerEndsTheLoginWithTheDriversError_data()
{
    QTest::addColumn<bool>("giveUp");
    EngineRows rows("SQLite has no server to wait for");
    rows.add(Servers, "waited out") << false;
    rows.add(Servers, "given up") << true;
}

// The wait shows as every other, at once, with a way to give up.
void tst_LoginConnection::silentServerEndsTheLoginWithTheDriversError()
{
    QFETCH(bool, giveUp);
#if !defined(Q_OS_UNIX)
    QSKIP("the silent server is made of POSIX sockets");
#else
    QSettings().clear();

    const SilentServer silent;
    QVERIFY(silent.port() > 0);
    storeServer(TestDatabase::driver(), "127.0.0.1:" + QString::number(silent.port()), "cardine");

    LoginDialog dialog;
    dialog.show();
    dialog.findChild<QLineEdit *>("lineEditUser")->setText(TestDatabase::user());
    dialog.findChild<QLineEdit *>("lineEditPass")->setText("pw-Silent-7730");

    QString details;
    bool busyDuringBox = true;
    qint64 waited = -1;
    qint64 noticeAfter = -1;
    QElapsedTimer clock;
    ModalScript script;
    if (!giveUp) {
        script.then("connection error", messageBoxWithText("Cannot connect to database"), [&](QWidget *w) {
            waited = clock.elapsed();
            busyDuringBox = QGuiApplication::overrideCursor() != nullptr;
            details = static_cast<QMessageBox *>(w)->detailedText();
            static_cast<QMessageBox *>(w)->button(QMessageBox::Ok)->click();
        });
    }
    QTimer watch;
    watch.setInterval(20);
    connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() != "windowWorkNotice" || !w->isVisible())
                continue;
            if (noticeAfter < 0)
                noticeAfter = clock.elapsed();
            auto *button = w->findChild<QPushButton *>();
            if (giveUp && button && button->isEnabled()) {
                watch.stop();
                QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, button->mapTo(w, button->rect().center()));
            }
        }
    });
    watch.start();
    // The login blocks this thread: only another one can tell it never ends.
    QSemaphore returned;
    std::thread watchdog([&returned] {
        if (!returned.tryAcquire(1, 60000))
            qFatal("the login still waits for the silent server after 60 s");
    });
    clock.start();
    buttons(dialog)->button(QDialogButtonBox::Ok)->click();
    const qint64 returnedAfter = clock.elapsed();
    returned.release();
    watchdog.join();

    QVERIFY2(script.done(), qPrintable(script.report()));
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.report()));
    QVERIFY2(noticeAfter >= WindowWork::noticeAfterMs && noticeAfter < 1000, qPrintable(QString::number(noticeAfter)));
    if (giveUp) {
        // A connection being made ends with its connect timeout at worst.
        QVERIFY2(returnedAfter < (ConnectOptions::connectTimeoutSeconds + 2) * 1000,
                 qPrintable(QString::number(returnedAfter)));
        QCOMPARE(dialog.findChild<QLineEdit *>("lineEditPass")->text(), QString("pw-Silent-7730"));
    } else {
        QVERIFY2(waited >= 0 && waited < 15000, qPrintable(QString::number(waited)));
        QVERIFY(!details.isEmpty());
        QVERIFY2(!busyDuringBox, "the busy cursor stays over the error box");
    }
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(dialog.isVisible());
    QVERIFY(!defaultConnection().isOpen());
#endif
}

void tst_LoginConnection::anAccountThatMayOnlyReadOpensReadOnly_data()
{
    QTest::addColumn<bool>("reader");
    EngineRows rows("a file has no accounts");
    rows.add(Servers, "a reader (SELECT only)") << true;
    rows.add(Servers, "a team member (the team's grants)") << false;
}

void tst_LoginConnection::anAccountThatMayOnlyReadOpensReadOnly()
{
    QFETCH(bool, reader);
    QSettings().clear();
    TestDatabase fixture;
    QVERIFY2(fixture.open(), qPrintable(fixture.lastError()));
    QMap<QString, QString> grants;
    for (const QString &table : Schema::tableNames())
        grants.insert(table,
                      reader                       ? "SELECT"
                          : table == "audit_trail" ? "SELECT, INSERT"
                                                   : "SELECT, INSERT, UPDATE, DELETE");
    grants.insert(Schema::versionTable, "SELECT");
    ServerAccount account(fixture.db(), fixture.databaseName(), reader ? "r" : "w", grants);
    QVERIFY2(account.isMade(), qPrintable(account.error()));
    QString host = TestDatabase::host();
    if (TestDatabase::port() > 0)
        host += ":" + QString::number(TestDatabase::port());
    storeServer(TestDatabase::driver(), host, fixture.databaseName());

    LoginDialog dialog;
    dialog.findChild<QLineEdit *>("lineEditUser")->setText(account.name());
    dialog.findChild<QLineEdit *>("lineEditPass")->setText(account.password());
    ModalScript none;
    buttons(dialog)->button(QDialogButtonBox::Ok)->click();
    QVERIFY2(none.unexpected().isEmpty(), qPrintable(none.report()));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(SessionAccess::canWrite(), !reader);
    if (reader) {
        QVERIFY2(SessionAccess::readOnlyReason().contains("protocoles: INSERT, UPDATE, DELETE"),
                 qPrintable(SessionAccess::readOnlyReason()));
        // The server says no as well, whatever asks it.
        QSqlQuery write(defaultConnection());
        QVERIFY(!write.exec("INSERT INTO annuaires (id, nom) VALUES (9, 'Roux')"));
    }
    defaultConnection().close();
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    SessionAccess::allowWrites();
}

QTEST_MAIN(tst_LoginConnection)
#include "tst_loginconnection.moc"
