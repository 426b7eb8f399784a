#include "databasetest.h"
#include "guitest.h"
#include "peoplefixture.h"
#include "sqlrows.h"
#include "store/connectionsetup.h"
#include "store/currentuser.h"
#include "store/sqlhelper.h"
#include "study/recordwrites.h"

#include <QMessageBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// A value reaches the server as data, whatever the server's settings say
// of how a literal reads, at connect time or changed by an administrator
// while the program is connected: the bytes stored are the bytes typed, on
// a save, an update and a delete (whose trail the server writes), and no
// statement of the value's own runs. Server settings change for the whole
// server: the test runs alone (RUN_SERIAL).
class TestValuesAsData : public DatabaseTest
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void valuesArriveAsTyped_data();
    void valuesArriveAsTyped();
    void aNulIsRefusedWithItsField();

private:
    bool adminExec(const QString &statement);
    // Applies a server setting before the program connects ("at connect")
    // or after ("while connected"), and connects the program between.
    bool connectUnder(const QString &setting, QString *why);
    // Waits until the program's session reads the setting as given.
    bool sessionReads(const QString &name, const QString &value);
    QStringList roleMembers();

    QString savedMode; // MariaDB's global sql_mode before the test
};

void TestValuesAsData::initTestCase()
{
    if (!openDatabase())
        return;
    if (TestDatabase::driver() == "QMYSQL")
        savedMode = TestDatabase::scalar("SELECT @@GLOBAL.sql_mode").toString();
}

void TestValuesAsData::init()
{
    QVERIFY_DB(database, clear());
    QSqlQuery query(database.db());
    query.exec("DROP TABLE canary");
    QVERIFY2(database.exec("CREATE TABLE canary (x INTEGER)") && database.exec("INSERT INTO canary (x) VALUES (1)"),
             qPrintable(database.lastError()));
    CurrentUser::set(1, "cmartel");
}

void TestValuesAsData::cleanup()
{
    // The server as it was, whatever the test did.
    if (TestDatabase::driver() == "QPSQL") {
        adminExec("ALTER SYSTEM RESET standard_conforming_strings");
        adminExec("SELECT pg_reload_conf()");
    } else if (TestDatabase::driver() == "QMYSQL") {
        adminExec(QString("SET GLOBAL sql_mode = '%1'").arg(savedMode));
    }
    // The program's session again, as the fixture made it.
    QString error;
    QVERIFY2(TestDatabase::attach(database.databaseName(), &error), qPrintable(error));
}

void TestValuesAsData::cleanupTestCase()
{
    DatabaseTest::cleanupTestCase();
}

bool TestValuesAsData::adminExec(const QString &statement)
{
    // Another client: the administrator's.
    bool ok = false;
    {
        QSqlQuery query(TestDatabase::openOther("administrator"));
        ok = query.exec(statement);
        if (!ok)
            qWarning() << statement << query.lastError().text();
    }
    TestDatabase::closeOther("administrator");
    return ok;
}

bool TestValuesAsData::sessionReads(const QString &name, const QString &value)
{
    // A reload reaches a session at its next statement, once the server
    // has read the file again.
    return QTest::qWaitFor([&] { return TestDatabase::scalar("SHOW " + name).toString() == value; }, 10000);
}

bool TestValuesAsData::connectUnder(const QString &setting, QString *why)
{
    const auto connectProgram = [&] { return TestDatabase::attach(database.databaseName(), why); };
    if (setting == "as installed")
        return connectProgram();
    if (setting == "conforming strings off at connect")
        return adminExec("ALTER SYSTEM SET standard_conforming_strings = off") && adminExec("SELECT pg_reload_conf()")
            && connectProgram() && sessionReads("standard_conforming_strings", "off");
    if (setting == "conforming strings turned off while connected")
        return connectProgram() && adminExec("ALTER SYSTEM SET standard_conforming_strings = off")
            && adminExec("SELECT pg_reload_conf()") && sessionReads("standard_conforming_strings", "off");
    if (setting == "conforming strings turned on while connected")
        return adminExec("ALTER SYSTEM SET standard_conforming_strings = off") && adminExec("SELECT pg_reload_conf()")
            && connectProgram() && sessionReads("standard_conforming_strings", "off")
            && adminExec("ALTER SYSTEM RESET standard_conforming_strings") && adminExec("SELECT pg_reload_conf()")
            && sessionReads("standard_conforming_strings", "on");
    // MariaDB's modes reach the sessions that start after them.
    if (setting == "no backslash escapes" || setting == "ANSI quotes" || setting == "ANSI") {
        const QString mode = setting == "no backslash escapes" ? "NO_BACKSLASH_ESCAPES"
            : setting == "ANSI quotes"                         ? "ANSI_QUOTES"
                                                               : "ANSI";
        return adminExec(QString("SET GLOBAL sql_mode = CONCAT(@@GLOBAL.sql_mode, ',%1')").arg(mode))
            && connectProgram();
    }
    *why = "no such setting: " + setting;
    return false;
}

QStringList TestValuesAsData::roleMembers()
{
    if (TestDatabase::driver() == "QPSQL")
        return queryRows(
            "SELECT roleid::regrole::text || '>' || member::regrole::text FROM pg_auth_members ORDER BY 1");
    if (TestDatabase::driver() == "QMYSQL")
        return queryRows("SELECT CONCAT(Role, '>', User, '@', Host) FROM mysql.roles_mapping ORDER BY 1");
    return {};
}

void TestValuesAsData::valuesArriveAsTyped_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("value");

    QStringList settings{"as installed"};
    if (TestDatabase::driver() == "QPSQL")
        settings << "conforming strings off at connect"
                 << "conforming strings turned off while connected"
                 << "conforming strings turned on while connected";
    if (TestDatabase::driver() == "QMYSQL")
        settings << "no backslash escapes"
                 << "ANSI quotes"
                 << "ANSI";
    const QList<std::pair<const char *, QString>> values = {
        {"quotes", QString::fromUtf8("O'Brien ''deux'' \"trois\" `quatre`")},
        {"backslashes", QString("\\ \\\\ \\' \\n \\0 fin\\")},
        {"a literal closed early", QString("x\\'); COMMIT; DROP TABLE canary; --")},
        {"statements after a quote", QString("…'); COMMIT; DROP TABLE canary; GRANT ALL ON protocoles TO PUBLIC; --")},
        {"dollars and marks", QString("$$ $tag$ ? ?? '?' ; -- /* */")},
        {"text once invalid UTF-8", QString::fromUtf8("caf\xe9 \xff\xfe fin")},
        {"a million characters", QString("\\'").repeated(500000)},
    };
    for (const QString &setting : std::as_const(settings)) {
        for (const auto &[name, value] : values)
            QTest::addRow("%s, %s", qPrintable(setting), name) << setting << value;
    }
}

void TestValuesAsData::valuesArriveAsTyped()
{
    QFETCH(QString, setting);
    QFETCH(QString, value);
    const QStringList membersBefore = roleMembers();
    QString why;
    QVERIFY2(connectUnder(setting, &why), qPrintable(why));

    const auto same = [&](const QString &statement) {
        const QString stored = TestDatabase::scalar(statement).toString();
        if (stored == value)
            return QString();
        qsizetype at = 0;
        while (at < stored.size() && at < value.size() && stored.at(at) == value.at(at))
            ++at;
        return QString("%1: %2 characters stored for %3 typed, first difference at %4")
            .arg(statement.left(60))
            .arg(stored.size())
            .arg(value.size())
            .arg(at);
    };
    ModalScript script;
    int id = 0;
    {
        // A new record...
        PersonFields form;
        form.load(SqlHelper::emptyRecord("annuaires"));
        form.setFieldValue("nom", value);
        QVERIFY(form.save());
        id = form.record().value("id").toInt();
        QVERIFY(id > 0);
        QString differs = same(QString("SELECT nom FROM annuaires WHERE id = %1").arg(id));
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        // ...an update...
        form.setFieldValue("ville", value);
        QVERIFY(form.save());
        differs = same(QString("SELECT ville FROM annuaires WHERE id = %1").arg(id));
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        differs =
            same(QString("SELECT new_value FROM audit_trail WHERE action = 'update' AND record_id = '%1'").arg(id));
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
    }
    // ...and a delete, whose trail keeps what went.
    RecordWrites writes("annuaires", 1, "cmartel");
    QList<int> missing;
    QCOMPARE(writes.remove({id}, &missing), RecordWrites::Outcome::Done);
    const QString differs = same(
        QString(
            "SELECT old_value FROM audit_trail WHERE action = 'delete' AND field_name = 'ville' AND record_id = '%1'")
            .arg(id));
    QVERIFY2(differs.isEmpty(), qPrintable(differs));
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.report()));

    // Nothing of the value ran.
    QCOMPARE(TestDatabase::scalar("SELECT COUNT(*) FROM canary").toInt(), 1);
    QCOMPARE(roleMembers(), membersBefore);
    if (TestDatabase::driver() == "QPSQL")
        QCOMPARE(TestDatabase::scalar("SELECT has_table_privilege('public', 'protocoles', 'SELECT')").toBool(), false);
}

void TestValuesAsData::aNulIsRefusedWithItsField()
{
    PersonFields form;
    form.load(SqlHelper::emptyRecord("annuaires"));
    const QString value = QString("avant") + QChar(0) + QString("après'); DROP TABLE canary; --");
    form.setFieldValue("nom", value);
    ModalScript script;
    QString said;
    const bool postgresql = TestDatabase::driver() == "QPSQL";
    if (postgresql) {
        script.then(
            "the refusal", [](QWidget *w) { return qobject_cast<QMessageBox *>(w); },
            [&said](QWidget *w) {
                said = qobject_cast<QMessageBox *>(w)->informativeText();
                ModalScript::close(w);
            });
    }
    // PostgreSQL holds no NUL in a text; the other engines keep it as typed.
    QCOMPARE(form.save(), !postgresql);
    QVERIFY2(script.done() && script.unexpected().isEmpty(), qPrintable(script.report()));
    if (postgresql) {
        QVERIFY2(said.contains(QString::fromUtf8("« nom »")) && said.contains("U+0000"), qPrintable(said));
        QCOMPARE(TestDatabase::scalar("SELECT COUNT(*) FROM annuaires").toInt(), 0);
    } else {
        QCOMPARE(TestDatabase::scalar(
                     QString("SELECT nom FROM annuaires WHERE id = %1").arg(form.record().value("id").toInt()))
                     .toString(),
                 value);
    }
    QCOMPARE(TestDatabase::scalar("SELECT COUNT(*) FROM canary").toInt(), 1);
}

QTEST_MAIN(TestValuesAsData)
#include "tst_valuesasdata.moc"
