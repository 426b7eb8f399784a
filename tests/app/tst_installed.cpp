// The Debian package as a user meets it once installed: the commands in
// /usr/bin, a demo database made by the installed cardine-db, the installed
// program opening its login window on it, the menu entry and the manual
// pages pointing at what was installed. scripts/test.sh builds and installs
// the package before the tests run; without it this test skips.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString program = QStringLiteral("/usr/bin/cardine");
const QString tool = QStringLiteral("/usr/bin/cardine-db");

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

class tst_Installed : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void toolIsTheOneBuiltAndListsItsCommands();
    void demoDatabaseIsCompleteAndKeepsItsJournal();
    void programOpensItsLoginWindowOnTheDemo();
    void menuEntryIconsAndManualPagesAreInstalled();

private:
    Run run(const QString &executable, const QStringList &arguments) const;
    QProcessEnvironment sandbox() const;

    QTemporaryDir home;
    QString demo;
    QString version;
    QStringList packageFiles;
};

// The installed commands run with a home of their own: the demo's server
// settings go there, never into the user's.
QProcessEnvironment tst_Installed::sandbox() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    env.insert("XDG_CACHE_HOME", home.path() + "/cache");
    env.insert("XDG_RUNTIME_DIR", home.path() + "/runtime");
    return env;
}

Run tst_Installed::run(const QString &executable, const QStringList &arguments) const
{
    QProcess process;
    process.setProcessEnvironment(sandbox());
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(executable, arguments);
    Run result;
    if (!process.waitForStarted(10000)) {
        result.err = process.errorString();
        return result;
    }
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        result.err = QStringLiteral("still running after 60 s");
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

void tst_Installed::initTestCase()
{
    const QString notInstalled = qEnvironmentVariable("CARDINE_PACKAGE_NOT_INSTALLED");
    if (!notInstalled.isEmpty())
        QSKIP(qPrintable(notInstalled));
    if (QStandardPaths::findExecutable("dpkg-query").isEmpty())
        QSKIP("no dpkg-query: not a Debian system, the package cannot be installed here");
    QProcess query;
    query.start("dpkg-query", {"-W", "-f=${db:Status-Status} ${Version}", "cardine"});
    query.waitForFinished();
    const QStringList status = QString::fromUtf8(query.readAllStandardOutput()).split(' ');
    if (query.exitCode() != 0 || status.value(0) != "installed")
        QSKIP("the cardine package is not installed: scripts/test.sh builds it (scripts/package.sh) and "
              "installs it as root");
    version = status.value(1);

    query.start("dpkg-query", {"-L", "cardine"});
    query.waitForFinished();
    packageFiles = QString::fromUtf8(query.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QVERIFY2(packageFiles.contains(program) && packageFiles.contains(tool), qPrintable(packageFiles.join('\n')));

    QVERIFY(home.isValid());
    for (const char *folder : {"config", "data", "cache", "runtime"})
        QVERIFY(QDir(home.path()).mkpath(folder));
    QFile::setPermissions(home.path() + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    demo = home.path() + "/demo.sqlite";
    const Run made = run(tool, {"demo", "--database", demo});
    QVERIFY2(made.exitCode == 0, qPrintable(made.out + made.err));
    const Run remembered = run(tool, {"remember", "--database", demo});
    QVERIFY2(remembered.exitCode == 0, qPrintable(remembered.out + remembered.err));
    QVERIFY2(remembered.out.contains(demo), qPrintable(remembered.out));
}

void tst_Installed::cleanupTestCase()
{
    QSqlDatabase::removeDatabase("installed");
}

void tst_Installed::toolIsTheOneBuiltAndListsItsCommands()
{
    const Run shown = run(tool, {"--version"});
    QCOMPARE(shown.exitCode, 0);
    QCOMPARE(shown.out.trimmed(), "cardine-db " + version);

    const Run help = run(tool, {"--help"});
    QCOMPARE(help.exitCode, 0);
    QVERIFY2(help.out.startsWith("Usage: cardine-db [options] "), qPrintable(help.out.left(200)));
    for (const QString &command :
         QStringList{"init", "demo", "check", "upgrade", "user", "team", "setting", "remember"})
        QVERIFY2(help.out.contains("\n  " + command), qPrintable(command));

    // The build beside this test, when there is one: what is installed is
    // what was just built, not a package left from an earlier run.
    const QString built = QCoreApplication::applicationDirPath() + "/../../tools/cardine-db";
    if (QFileInfo(built).isExecutable()) {
        const Run builtHelp = run(built, {"--help"});
        QCOMPARE(builtHelp.exitCode, 0);
        QVERIFY2(builtHelp.out == help.out,
                 "the installed cardine-db is not the one built: run scripts/test.sh, which reinstalls it");
    }

    const Run wrong = run(tool, {"frobnicate", "--database", demo});
    QCOMPARE(wrong.exitCode, 2);
    QVERIFY2(wrong.err.contains("unknown command \"frobnicate\""), qPrintable(wrong.err));
}

void tst_Installed::demoDatabaseIsCompleteAndKeepsItsJournal()
{
    const Run checked = run(tool, {"check", "--database", demo});
    QVERIFY2(checked.exitCode == 0, qPrintable(checked.out + checked.err));
    QVERIFY2(checked.out.contains(QRegularExpression("All \\d+ tables and their columns are present")),
             qPrintable(checked.out));

    // Read back on a connection of the test's own.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "installed");
        db.setDatabaseName(demo);
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QSqlQuery query(db);
        QVERIFY(query.exec("PRAGMA journal_mode") && query.next());
        QCOMPARE(query.value(0).toString(), QString("delete"));
        QVERIFY(query.exec("SELECT COUNT(*) FROM protocoles") && query.next());
        QVERIFY2(query.value(0).toInt() > 0, "the demo holds no protocol");
        QVERIFY(query.exec("SELECT COUNT(*) FROM patients") && query.next());
        QVERIFY2(query.value(0).toInt() > 0, "the demo holds no patient");
    }
    QSqlDatabase::removeDatabase("installed");
}

void tst_Installed::programOpensItsLoginWindowOnTheDemo()
{
    // Qt's own account of the painting says when the login window has been
    // drawn and handed to the display: the program needs no hook for it.
    QProcessEnvironment env = sandbox();
    const bool x11 = !qEnvironmentVariable("DISPLAY").isEmpty();
    env.insert("QT_QPA_PLATFORM", x11 ? "xcb" : "offscreen");
    env.insert("QT_LOGGING_RULES", "qt.widgets.painting=true");
    env.insert("QT_MESSAGE_PATTERN", "%{category}: %{message}");

    QProcess cardine;
    cardine.setProcessEnvironment(env);
    cardine.setStandardInputFile(QProcess::nullDevice());
    cardine.setProcessChannelMode(QProcess::SeparateChannels);
    cardine.start(program, {});
    QVERIFY2(cardine.waitForStarted(10000), qPrintable(cardine.errorString()));
    const auto stop = qScopeGuard([&cardine] {
        if (cardine.state() != QProcess::NotRunning) {
            cardine.terminate();
            if (!cardine.waitForFinished(10000)) {
                cardine.kill();
                cardine.waitForFinished();
            }
        }
    });

    const QRegularExpression flushed("Flushing QRegion\\(0,0 (\\d+)x(\\d+)\\) of LoginDialog\\(");
    QString log;
    QRegularExpressionMatch shown;
    QElapsedTimer clock;
    clock.start();
    while (!shown.hasMatch() && cardine.state() == QProcess::Running && clock.elapsed() < 30000) {
        cardine.waitForReadyRead(200);
        log += QString::fromUtf8(cardine.readAllStandardError());
        shown = flushed.match(log);
    }
    QVERIFY2(shown.hasMatch(),
             qPrintable(QString("no login window on %1 after %2 ms (%3); it printed:\n%4")
                            .arg(x11 ? "X11" : "offscreen")
                            .arg(clock.elapsed())
                            .arg(cardine.state() == QProcess::Running ? "still running" : "it ended")
                            .arg(log.right(3000))));
    QVERIFY2(shown.captured(1).toInt() >= 200 && shown.captured(2).toInt() >= 100, qPrintable(shown.captured(0)));

    // It waits there for the user, rather than failing a moment later.
    cardine.waitForFinished(1500);
    QVERIFY2(cardine.state() == QProcess::Running,
             qPrintable(QString("ended with %1:\n%2").arg(cardine.exitCode()).arg(log.right(3000))));
}

void tst_Installed::menuEntryIconsAndManualPagesAreInstalled()
{
    // The menu entry starts the installed program, with an icon in every
    // size the package gives.
    const QStringList entries = packageFiles.filter(QRegularExpression("^/usr/share/applications/.*\\.desktop$"));
    QCOMPARE(entries.size(), 1);
    QFile entry(entries.first());
    QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    QString exec;
    QString icon;
    for (const QString &line : QString::fromUtf8(entry.readAll()).split('\n')) {
        if (line.startsWith("Exec="))
            exec = line.mid(5).section(' ', 0, 0);
        else if (line.startsWith("Icon="))
            icon = line.mid(5);
    }
    QCOMPARE(QStandardPaths::findExecutable(exec, {"/usr/bin"}), program);
    QVERIFY(!icon.isEmpty());
    const QStringList icons = packageFiles.filter(QRegularExpression("^/usr/share/icons/hicolor/[^/]+/apps/"));
    QVERIFY2(icons.contains("/usr/share/icons/hicolor/scalable/apps/" + icon + ".svg"), qPrintable(icons.join('\n')));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const QString file = QString("/usr/share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(icon);
        QVERIFY2(icons.contains(file), qPrintable(file));
        QImage image(file);
        QCOMPARE(image.size(), QSize(size, size));
    }
    const QStringList metainfo = packageFiles.filter(QRegularExpression("^/usr/share/metainfo/.*\\.metainfo\\.xml$"));
    QCOMPARE(metainfo.size(), 1);
    QFile metadata(metainfo.first());
    QVERIFY(metadata.open(QIODevice::ReadOnly));
    QVERIFY(metadata.readAll().contains(
        QString("<launchable type=\"desktop-id\">%1</launchable>").arg(QFileInfo(entry).fileName()).toUtf8()));

    // The manual page of cardine-db, written by hand, names every option
    // the installed command knows.
    QProcess gunzip;
    gunzip.start("gzip", {"-dc", "/usr/share/man/man1/cardine-db.1.gz"});
    QVERIFY(gunzip.waitForFinished());
    QCOMPARE(gunzip.exitCode(), 0);
    QString page = QString::fromUtf8(gunzip.readAllStandardOutput());
    page.replace("\\-", "-").remove(QRegularExpression("\\\\f[BIR]"));
    const Run help = run(tool, {"--help"});
    const QRegularExpression option("^  (?:-\\w, )?(--[\\w-]+)", QRegularExpression::MultilineOption);
    int options = 0;
    for (auto it = option.globalMatch(help.out); it.hasNext(); ++options) {
        const QString name = it.next().captured(1);
        QVERIFY2(page.contains(name), qPrintable(name + " is not in the manual page"));
    }
    QVERIFY2(options > 5, qPrintable(help.out));
    QVERIFY(packageFiles.contains("/usr/share/man/man1/cardine.1.gz"));
}

QTEST_MAIN(tst_Installed)
#include "tst_installed.moc"
