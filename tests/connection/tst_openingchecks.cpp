#include "connection/openingchecks.h"
#include "databasetest.h"
#include "fields/fieldlistwidget.h"
#include "fields/stringfieldwidget.h"
#include "guitest.h"
#include "store/schema.h"
#include "store/sessionaccess.h"
#include "store/sqlsession.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Another program holding the file: Python's sqlite3, in a transaction of
// the given kind (EXCLUSIVE keeps readers out, IMMEDIATE only writers)
// until release().
class FileLocker
{
public:
    // Returns only once the child has printed "locked", which comes after both BEGIN and UPDATE
    // went through, so the lock is already held. Without python3, or after 10 s of silence,
    // isLocked() stays false, and the cases check it before going on.
    FileLocker(const QString &path, const QString &kind)
    {
        // isolation_level=None keeps the module from opening transactions of its own, so the BEGIN
        // given here is the one in force. The flush matters because stdout is a pipe and the line
        // would otherwise sit in Python's buffer. The rollback leaves the rows as they were.
        const QString script = QStringLiteral("import sqlite3, sys\n"
                                              "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                              "c.execute('BEGIN ' + sys.argv[2])\n"
                                              "c.execute('UPDATE annuaires SET nom = nom')\n"
                                              "print('locked', flush=True)\n"
                                              "sys.stdin.readline()\n"
                                              "c.execute('ROLLBACK')\n");
        m_python.start("python3", {"-c", script, path, kind});
        m_locked = m_python.waitForReadyRead(10000) && m_python.readLine().trimmed() == "locked";
    }
    ~FileLocker() { release(); }
    bool isLocked() const { return m_locked; }
    // The newline ends the child's readline(); waiting for its exit means the rollback is done on
    // return. A second call finds the process gone and does nothing, so a case, the notice's
    // handler and the destructor may each call it.
    void release()
    {
        if (m_python.state() == QProcess::NotRunning)
            return;
        m_python.write("\n");
        m_python.waitForFinished(10000);
    }

private:
    QProcess m_python;
    bool m_locked = false;
};

class PersonFields : public FieldListWidget
{
public:
    PersonFields() : FieldListWidget("annuaires") { addField("nom", "nom", new StringFieldWidget); }
};

// The wait's notice, when it shows: the user gives up (its button), or the
// other program lets the file go.
void answerNotice(ModalScript &script, const QElapsedTimer &clock, qint64 *shownAfter, bool giveUp, FileLocker *locker)
{
    script.then(
        "the notice", [](QWidget *w) { return w->objectName() == "fileWaitNotice"; },
        [&clock, shownAfter, giveUp, locker](QWidget *w) {
            *shownAfter = clock.elapsed();
            ModalScript::keep(w);
            if (giveUp)
                w->findChild<QPushButton *>()->click();
            else
                locker->release();
        });
}

// A small tmpfs of the test's own; false where this account may not mount.
class ScratchDisk
{
public:
    ScratchDisk() { m_ok = QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=4m", "tmpfs", m_dir.path()}) == 0; }
    ~ScratchDisk()
    {
        if (m_ok)
            QProcess::execute("umount", {"-l", m_dir.path()});
    }
    bool isMounted() const { return m_ok; }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    bool makeReadOnly() { return QProcess::execute("mount", {"-o", "remount,ro", m_dir.path()}) == 0; }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};

} // namespace

class TestOpeningChecks : public DatabaseTest
{
    Q_OBJECT
public:
    TestOpeningChecks() : DatabaseTest(Sqlite, "the checks of a local file") { }

private slots:
    void init();
    void cleanup();

    void soundFileOpensForWriting();
    void lockedFileIsWaitedForWithANotice_data();
    void lockedFileIsWaitedForWithANotice();
    void damagedFileOpensOnlyToBeRead_data();
    void damagedFileOpensOnlyToBeRead();
    void fileOnAReadOnlyDiskOpensReadOnly();
    void olderDatabaseTakesNoWrite();
    void saveWaitsForAFileAnotherProgramWrites_data();
    void saveWaitsForAFileAnotherProgramWrites();
};

void TestOpeningChecks::init()
{
    // A file of its own for each case.
    QVERIFY_DB(database, open());
    QVERIFY(database.exec("INSERT INTO annuaires (id, nom) VALUES (1, 'Martel')"));
    SessionAccess::allowWrites();
}

void TestOpeningChecks::cleanup()
{
    SessionAccess::allowWrites();
    database.close();
}

void TestOpeningChecks::soundFileOpensForWriting()
{
    QSqlDatabase db = database.db();
    QString refusal;
    ConnectionSetup setup = TestDatabase::setupFor(db.databaseName());
    // No step is queued: a sound file must open without a single window.
    ModalScript script;
    QVERIFY(OpeningChecks::run(db, &setup, nullptr, &refusal));
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.report()));
    QVERIFY(SessionAccess::canWrite());
}

void TestOpeningChecks::lockedFileIsWaitedForWithANotice_data()
{
    QTest::addColumn<bool>("giveUp");
    QTest::newRow("until the other program is done") << false;
    QTest::newRow("given up") << true;
}

void TestOpeningChecks::lockedFileIsWaitedForWithANotice()
{
    QFETCH(bool, giveUp);
    FileLocker locker(database.databaseName(), "EXCLUSIVE");
    QVERIFY(locker.isLocked());
    QWidget window;
    window.show();
    QElapsedTimer clock;
    qint64 shownAfter = -1;
    ModalScript script;
    answerNotice(script, clock, &shownAfter, giveUp, &locker);
    QSqlDatabase db = database.db();
    QString refusal;
    ConnectionSetup setup = TestDatabase::setupFor(db.databaseName());
    clock.start();
    // Released, the file opens and run() is true; given up, it is false. The refusal stays empty
    // in both rows.
    QCOMPARE(OpeningChecks::run(db, &setup, &window, &refusal), !giveUp);
    QVERIFY2(script.done() && script.unexpected().isEmpty(), qPrintable(script.report()));
    // -1 means the notice never showed, so a missing notice fails here as well as one later than a
    // second.
    QVERIFY2(shownAfter >= 0 && shownAfter < 1000, qPrintable(QString::number(shownAfter)));
    QCOMPARE(refusal, QString());
}

void TestOpeningChecks::damagedFileOpensOnlyToBeRead_data()
{
    QTest::addColumn<QString>("choice");
    QTest::newRow("read it") << "ouvrir en lecture seule";
    QTest::newRow("cancel") << "annuler";
}

void TestOpeningChecks::damagedFileOpensOnlyToBeRead()
{
    QFETCH(QString, choice);
    // Rows over many pages, then 8 KB of them overwritten.
    QSqlQuery fill;
    QVERIFY(fill.exec("BEGIN"));
    for (int id = 10; id < 800; ++id)
        QVERIFY(fill.exec(
            QString("INSERT INTO annuaires (id, nom, adresse) VALUES (%1, 'n', '%2')").arg(id).arg(QString(200, 'a'))));
    QVERIFY(fill.exec("COMMIT"));
    fill.finish();
    const QString path = database.databaseName();
    QSqlDatabase db = database.db();
    db.close();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    file.seek(file.size() - file.size() / 4);
    file.write(QByteArray(8192, '\x5a'));
    file.close();
    QVERIFY(db.open());

    QString told;
    ModalScript script;
    script.then(
        "the warning", [](QWidget *w) { return qobject_cast<QMessageBox *>(w) != nullptr; },
        [&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            told = box->text() + "\n" + box->detailedText();
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == choice)
                    button->click();
            }
        });
    QString refusal;
    ConnectionSetup setup = TestDatabase::setupFor(db.databaseName());
    const bool opened = OpeningChecks::run(db, &setup, nullptr, &refusal);
    QVERIFY2(script.done() && script.unexpected().isEmpty(), qPrintable(script.report()));
    QVERIFY2(told.contains("endommagé") && told.contains("Page"), qPrintable(told));
    QCOMPARE(opened, choice != "annuler");
    if (opened) {
        QVERIFY(!SessionAccess::canWrite());
        QVERIFY(db.connectOptions().contains("QSQLITE_OPEN_READONLY"));
        // Not even a statement sent by hand gets through.
        QSqlQuery write(db);
        QVERIFY(!write.exec("UPDATE annuaires SET nom = 'x' WHERE id = 1"));
    }
}

void TestOpeningChecks::fileOnAReadOnlyDiskOpensReadOnly()
{
    ScratchDisk disk;
    if (!disk.isMounted())
        QSKIP("this account may not mount a file system");
    const QString copy = disk.path("study.sqlite");
    QVERIFY(QFile::copy(database.databaseName(), copy));
    QVERIFY(disk.makeReadOnly());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "readonly-disk");
        db.setDatabaseName(copy);
        QVERIFY(db.open());
        QString refusal;
        ConnectionSetup setup = TestDatabase::setupFor(db.databaseName());
        QVERIFY(OpeningChecks::run(db, &setup, nullptr, &refusal));
        QVERIFY(!SessionAccess::canWrite());
        QVERIFY2(SessionAccess::readOnlyReason().contains("lecture seule"),
                 qPrintable(SessionAccess::readOnlyReason()));
        db.close();
    }
    QSqlDatabase::removeDatabase("readonly-disk");
}

void TestOpeningChecks::olderDatabaseTakesNoWrite()
{
    // The newest version still too old to write to.
    QVERIFY(database.exec(QString("UPDATE cardine_schema SET version = %1").arg(Schema::oldestWritableVersion - 1)));
    QSqlDatabase db = database.db();
    QString refusal;
    ConnectionSetup setup = TestDatabase::setupFor(db.databaseName());
    QVERIFY(OpeningChecks::run(db, &setup, nullptr, &refusal));
    QVERIFY(!SessionAccess::canWrite());
    QVERIFY(SessionAccess::readOnlyReason().contains("cardine-db upgrade"));
    PersonFields form;
    form.load("annuaires", 1);
    form.setFieldValue("nom", "Roux");
    ModalScript script;
    script.then(
        "why not", [](QWidget *w) { return qobject_cast<QMessageBox *>(w) != nullptr; }, ModalScript::close);
    QVERIFY(!form.save());
    QVERIFY2(script.done(), qPrintable(script.report()));
    QCOMPARE(TestDatabase::scalar("SELECT nom FROM annuaires WHERE id = 1").toString(), QString("Martel"));
}

void TestOpeningChecks::saveWaitsForAFileAnotherProgramWrites_data()
{
    QTest::addColumn<bool>("giveUp");
    QTest::newRow("saved once it is free") << false;
    QTest::newRow("given up, the form kept") << true;
}

void TestOpeningChecks::saveWaitsForAFileAnotherProgramWrites()
{
    QFETCH(bool, giveUp);
    // The window's connection waits briefly, as after a login.
    SqlSession::setBusyWait(database.db(), SqlSession::windowBusyWaitMs);
    PersonFields form;
    form.show();
    form.load("annuaires", 1);
    form.setFieldValue("nom", "Roux");
    FileLocker locker(database.databaseName(), "IMMEDIATE");
    QVERIFY(locker.isLocked());

    QElapsedTimer clock;
    qint64 shownAfter = -1;
    QString told;
    ModalScript script;
    answerNotice(script, clock, &shownAfter, giveUp, &locker);
    if (giveUp)
        script.then(
            "why", [](QWidget *w) { return qobject_cast<QMessageBox *>(w) != nullptr; },
            [&](QWidget *w) {
                told = qobject_cast<QMessageBox *>(w)->informativeText();
                ModalScript::close(w);
            });
    clock.start();
    QCOMPARE(form.save(), !giveUp);
    QVERIFY2(script.done() && script.unexpected().isEmpty(), qPrintable(script.report()));
    QVERIFY2(shownAfter >= 0 && shownAfter < 1000, qPrintable(QString::number(shownAfter)));
    locker.release();
    QCOMPARE(TestDatabase::scalar("SELECT nom FROM annuaires WHERE id = 1").toString(),
             QString(giveUp ? "Martel" : "Roux"));
    if (giveUp) {
        QVERIFY2(told.contains("autre programme") && !told.contains("connexion"), qPrintable(told));
        QCOMPARE(form.fieldValue("nom").toString(), QString("Roux"));
    }
}

QTEST_MAIN(TestOpeningChecks)
#include "tst_openingchecks.moc"
