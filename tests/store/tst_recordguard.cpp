#include "databasetest.h"
#include "serveraccount.h"
#include "sqlrows.h"
#include "store/currentuser.h"
#include "store/recordguard.h"
#include "store/recordids.h"
#include "store/serverrefusal.h"
#include "store/sqlfailure.h"
#include "store/sqlhelper.h"
#include "store/trailguard.h"
#include "study/recordreviews.h"
#include "tools/teamroles.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

// What the database itself enforces, tried from a second client that is
// not Cardine: a team member's own account on a server (as psql or a
// script would connect), another program's connection to an SQLite file.
class TestRecordGuard : public DatabaseTest
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void aChangeBySqlIsInTheTrail_data();
    void aChangeBySqlIsInTheTrail();
    void aLockedRecordTakesNoChange_data();
    void aLockedRecordTakesNoChange();
    void theTrailAndTheReviewsTakeNoWriteFromTheTeam_data();
    void theTrailAndTheReviewsTakeNoWriteFromTheTeam();
    void onlyTheLockGroupLocksThroughTheRoutines_data();
    void onlyTheLockGroupLocksThroughTheRoutines();
    void anIdDeletedByAnotherProgramNeverComesBack();
    void theServersRefusalIsSaidInTheProgramsWords();

private:
    // The other client: the team member's connection on a server, a plain
    // one (no declaration, as sqlite3 would be) on a file.
    QSqlDatabase other();
    // Locks protocol 1 as the lock group's member (the test run's account).
    bool lockProtocol();

    std::unique_ptr<ServerAccount> member;
    QString team;
};

void TestRecordGuard::initTestCase()
{
    if (!openDatabase())
        return;
    if (TestDatabase::isSqlite())
        return;
    // A team as cardine-db team create and team add make it, with the hold
    // on the trail that init installs.
    QString error;
    QVERIFY2(TrailGuard::install(database.db(), &error), qPrintable(error));
    team = QString("cardine_team_g%1").arg(QCoreApplication::applicationPid());
    TeamRoles roles(database.db(), team);
    QStringList done;
    QVERIFY2(roles.create(false, &done), qPrintable(roles.lastError()));
    member = std::make_unique<ServerAccount>(database.db(), database.databaseName(), "g", QMap<QString, QString>());
    QVERIFY2(member->isMade(), qPrintable(member->error()));
    const QString account = TestDatabase::driver() == "QPSQL" ? member->name() : member->name() + "@127.0.0.1";
    QVERIFY2(roles.add(account, false, &done), qPrintable(roles.lastError()));
    // The lock group exists; the member is outside it, the test run's
    // account (the owner) in it.
    QSqlQuery query(database.db());
    if (TestDatabase::driver() == "QPSQL") {
        query.exec("CREATE ROLE cardine_guard_lockers"); // may be there from another run
    } else {
        QVERIFY(query.exec("CREATE ROLE IF NOT EXISTS cardine_guard_lockers"));
        QVERIFY(query.exec("GRANT cardine_guard_lockers TO CURRENT_USER"));
    }
}

void TestRecordGuard::init()
{
    // The hold keeps the owner from emptying the trail too: it is lifted
    // for that, as an administrator would, and the fixture's rows go in
    // with no history (PostgreSQL skips every trigger of the session).
    const bool mysql = TestDatabase::driver() == "QMYSQL";
    const bool postgresql = TestDatabase::driver() == "QPSQL";
    if (mysql) {
        for (const QString &trigger : TrailGuard::triggerNames("mysql"))
            QVERIFY2(database.exec("DROP TRIGGER IF EXISTS " + trigger), qPrintable(database.lastError()));
    }
    QVERIFY_DB(database, clear());
    if (postgresql)
        QVERIFY(database.exec("SET session_replication_role = replica"));
    for (const char *statement :
         {"INSERT INTO utilisateurs (id, pseudo) VALUES (1, 'local')",
          "INSERT INTO cardine_settings (name, value) VALUES ('lock_group', 'cardine_guard_lockers')",
          "INSERT INTO protocoles (id, nom, code) VALUES (1, 'ORVELIA', 'OR-1'), (2, 'ANCIEN', 'AN-2')",
          "INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('protocoles', 'nom', '1', 1), "
          "('protocoles', 'code', '1', 1)",
          "INSERT INTO cardine_ids (table_name, last_id) VALUES ('protocoles', 2)"})
        QVERIFY2(database.exec(statement), qPrintable(database.lastError()));
    if (postgresql)
        QVERIFY(database.exec("SET session_replication_role = DEFAULT"));
    else
        QVERIFY2(database.exec("DELETE FROM audit_trail"), qPrintable(database.lastError()));
    QString error;
    if (mysql)
        QVERIFY2(TrailGuard::install(database.db(), &error), qPrintable(error));
    CurrentUser::set(1, "local");
}

void TestRecordGuard::cleanup()
{
    if (QSqlDatabase::contains("another program"))
        TestDatabase::closeOther("another program");
}

void TestRecordGuard::cleanupTestCase()
{
    member.reset();
    if (!team.isEmpty()) {
        QSqlQuery query(database.db());
        if (TestDatabase::driver() == "QPSQL")
            query.exec("DROP OWNED BY " + team);
        query.exec("DROP ROLE IF EXISTS " + team);
    }
    DatabaseTest::cleanupTestCase();
}

QSqlDatabase TestRecordGuard::other()
{
    if (member)
        return member->db();
    if (!QSqlDatabase::contains("another program")) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "another program");
        db.setDatabaseName(database.databaseName());
        db.open();
    }
    return QSqlDatabase::database("another program", false);
}

bool TestRecordGuard::lockProtocol()
{
    RecordReviews reviews("protocoles", 1, "local");
    return reviews.lock(1) == RecordReviews::Outcome::Done;
}

void TestRecordGuard::aChangeBySqlIsInTheTrail_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("rows"); // action|field|old|new|old state|new state

    QTest::newRow("update") << "UPDATE protocoles SET nom = 'ORVELIA 2', code = 'OR-1' WHERE id = 1"
                            << QStringList{"update|nom|ORVELIA|ORVELIA 2||"};
    QTest::newRow("letter case only") << "UPDATE protocoles SET nom = 'orvelia' WHERE id = 1"
                                      << QStringList{"update|nom|ORVELIA|orvelia||"};
    QTest::newRow("insert") << "INSERT INTO protocoles (id, nom) VALUES (7, 'NOUVEAU')"
                            << QStringList{"insert|nom||NOUVEAU||"};
    QTest::newRow("delete") << "DELETE FROM protocoles WHERE id = 2"
                            << QStringList{"delete|nom|ANCIEN|||", "delete|code|AN-2|||"};
    QTest::newRow("state") << "UPDATE fields SET state = -1 WHERE table_name = 'protocoles' AND field_name = 'nom'"
                           << QStringList{"state|nom|||1|-1"};
    QTest::newRow("tag") << "INSERT INTO table_monitors (id, table_nom, table_id, utilisateur_id) VALUES "
                            "(1, 'protocoles', '1', 1)"
                         << QStringList{"tag|||||"};
}

void TestRecordGuard::aChangeBySqlIsInTheTrail()
{
    QFETCH(QString, statement);
    QFETCH(QStringList, rows);
    QSqlQuery query(other());
    QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
    QCOMPARE(queryRows("SELECT action, field_name, old_value, new_value, old_state, new_state FROM audit_trail "
                       "WHERE table_name = 'protocoles' ORDER BY id"),
             rows);
    // Named as the server knows the client: its own account; on a file,
    // the file's local user.
    const QString who = member ? member->name() : QStringLiteral("local");
    QCOMPARE(queryRows("SELECT DISTINCT user_login FROM audit_trail"), QStringList{who});
    QCOMPARE(queryRows("SELECT COUNT(*) FROM audit_trail WHERE changed_at IS NULL"), QStringList{"0"});
}

void TestRecordGuard::aLockedRecordTakesNoChange_data()
{
    QTest::addColumn<QString>("statement");
    QTest::newRow("value") << "UPDATE protocoles SET nom = 'x' WHERE id = 1";
    QTest::newRow("delete") << "DELETE FROM protocoles WHERE id = 1";
    QTest::newRow("a state changed")
        << "UPDATE fields SET state = 0 WHERE table_name = 'protocoles' AND field_id = '1'";
    QTest::newRow("the states deleted") << "DELETE FROM fields WHERE table_name = 'protocoles' AND field_id = '1'";
    QTest::newRow("a state added") << "INSERT INTO fields (table_name, field_name, field_id, state) VALUES "
                                      "('protocoles', 'titre', '1', 0)";
    QTest::newRow("a tag") << "INSERT INTO table_monitors (id, table_nom, table_id, utilisateur_id) VALUES "
                              "(1, 'protocoles', '1', 1)";
    QTest::newRow("a question") << "INSERT INTO questions (id, table_name, record_id, field_name, status) VALUES "
                                   "(1, 'protocoles', 1, 'nom', 0)";
}

void TestRecordGuard::aLockedRecordTakesNoChange()
{
    QFETCH(QString, statement);
    QVERIFY(lockProtocol());
    const QStringList before = queryRows("SELECT * FROM protocoles") + queryRows("SELECT * FROM fields")
        + queryRows("SELECT COUNT(*) FROM table_monitors") + queryRows("SELECT COUNT(*) FROM questions");
    QSqlQuery query(other());
    QVERIFY2(!query.exec(statement), "the server took a change to a locked record");
    QCOMPARE(ServerRefusal(query.lastError()).kind(), ServerRefusal::Kind::Locked);
    QCOMPARE(queryRows("SELECT * FROM protocoles") + queryRows("SELECT * FROM fields")
                 + queryRows("SELECT COUNT(*) FROM table_monitors") + queryRows("SELECT COUNT(*) FROM questions"),
             before);
    // The other record is no business of the lock.
    QVERIFY2(query.exec("UPDATE protocoles SET nom = 'ANCIEN 2' WHERE id = 2"), qPrintable(query.lastError().text()));
}

void TestRecordGuard::theTrailAndTheReviewsTakeNoWriteFromTheTeam_data()
{
    QTest::addColumn<QString>("statement");
    EngineRows rows("an SQLite file is its local user's, who may write all of it");
    rows.add(Servers, "a trail row of any record") << "INSERT INTO audit_trail (table_name, record_id, field_name, "
                                                      "action) VALUES ('protocoles', '1', 'nom', 'update')";
    // The id the engine's counter would hand out next, taken away from every
    // later save: refused with the rest.
    rows.add(PostgreSql, "a trail row with a chosen id")
        << "INSERT INTO audit_trail (id, table_name, record_id, action) OVERRIDING SYSTEM VALUE VALUES "
           "(9223372036854775807, 'protocoles', '1', 'update')";
    rows.add(MariaDb, "a trail row with a chosen id")
        << "INSERT INTO audit_trail (id, table_name, record_id, action) VALUES "
           "(9223372036854775807, 'protocoles', '1', 'update')";
    rows.add(Servers, "a forged verification") << "INSERT INTO record_reviews (table_name, record_id, verified_login, "
                                                  "verified_at) VALUES ('protocoles', 2, 'x', '2026-01-01 00:00:00')";
    rows.add(Servers, "a lock lifted by hand") << "DELETE FROM record_reviews";
    rows.add(Servers, "an id counter lowered") << "UPDATE cardine_ids SET last_id = 0";
}

void TestRecordGuard::theTrailAndTheReviewsTakeNoWriteFromTheTeam()
{
    QFETCH(QString, statement);
    QVERIFY(lockProtocol());
    const QStringList before = queryRows("SELECT COUNT(*), MAX(id) FROM audit_trail")
        + queryRows("SELECT * FROM record_reviews") + queryRows("SELECT * FROM cardine_ids");
    QSqlQuery query(other());
    QVERIFY2(!query.exec(statement), "the server took it");
    QCOMPARE(queryRows("SELECT COUNT(*), MAX(id) FROM audit_trail") + queryRows("SELECT * FROM record_reviews")
                 + queryRows("SELECT * FROM cardine_ids"),
             before);
    // Every later save still gets its trail rows.
    QVERIFY2(query.exec("UPDATE protocoles SET nom = 'ANCIEN 2' WHERE id = 2"), qPrintable(query.lastError().text()));
    QCOMPARE(queryRows("SELECT COUNT(*) FROM audit_trail WHERE table_name = 'protocoles' AND record_id = '2'"),
             QStringList{"1"});
}

void TestRecordGuard::onlyTheLockGroupLocksThroughTheRoutines_data()
{
    onlyOn(Servers, "an SQLite file's user may always lock");
}

void TestRecordGuard::onlyTheLockGroupLocksThroughTheRoutines()
{
    const bool postgresql = TestDatabase::driver() == "QPSQL";
    const QString call = postgresql ? "SELECT" : "CALL";
    QSqlQuery query(other());
    // Outside the group, whatever the client says of itself.
    QVERIFY(!query.exec(call + " cardine_lock('protocoles', 1)"));
    QCOMPARE(ServerRefusal(query.lastError()).kind(), ServerRefusal::Kind::NotLockGroup);
    QCOMPARE(queryRows("SELECT COUNT(*) FROM record_reviews"), QStringList{"0"});
    // Verification is the team's, on the rule the server checks too.
    QVERIFY(!query.exec(call + " cardine_verify('protocoles', 1, 'nom,code,titre')"));
    QCOMPARE(ServerRefusal(query.lastError()).kind(), ServerRefusal::Kind::NotValid);
    QVERIFY2(query.exec(call + " cardine_verify('protocoles', 1, 'nom,code')"), qPrintable(query.lastError().text()));
    QCOMPARE(queryRows("SELECT verified_login FROM record_reviews"), QStringList{member->name()});

    // Inside it: a lock, then an unlock only with its reason, in the trail.
    QSqlQuery owner(database.db());
    QVERIFY2(owner.exec(call + " cardine_lock('protocoles', 1)"), qPrintable(owner.lastError().text()));
    QVERIFY(!owner.exec(call + " cardine_unlock('protocoles', 1, '   ')"));
    QCOMPARE(ServerRefusal(owner.lastError()).kind(), ServerRefusal::Kind::NoReason);
    QVERIFY(!query.exec(call + " cardine_unlock('protocoles', 1, 'je veux')"));
    QCOMPARE(ServerRefusal(query.lastError()).kind(), ServerRefusal::Kind::NotLockGroup);
    QVERIFY2(owner.exec(call + " cardine_unlock('protocoles', 1, 'erreur de saisie')"),
             qPrintable(owner.lastError().text()));
    QCOMPARE(queryRows("SELECT action, new_value, reason FROM audit_trail WHERE table_name = 'protocoles' ORDER BY id"),
             QStringList({"verify||", "lock||", "unlock|erreur de saisie|erreur de saisie"}));
    QVERIFY(!owner.exec(call + " cardine_lock('audit_trail', 1)"));
    QCOMPARE(ServerRefusal(owner.lastError()).kind(), ServerRefusal::Kind::NotReviewable);
}

void TestRecordGuard::anIdDeletedByAnotherProgramNeverComesBack()
{
    // The highest record goes, deleted by a program that knows nothing of
    // the counters; the next record saved by Cardine takes a new id.
    QSqlQuery query(other());
    QVERIFY2(query.exec("INSERT INTO protocoles (id, nom) VALUES (9, 'HORS CARDINE')"),
             qPrintable(query.lastError().text()));
    QVERIFY2(query.exec("DELETE FROM protocoles WHERE id = 9"), qPrintable(query.lastError().text()));
    int id = 0;
    QSqlRecord record = SqlHelper::emptyRecord("protocoles");
    record.setValue("nom", "NOUVEAU");
    QVERIFY2(SqlHelper::insertRecord("protocoles", record, &id), qPrintable(SqlHelper::lastError().text()));
    QCOMPARE(id, 10);
    QCOMPARE(queryRows("SELECT action FROM audit_trail WHERE table_name = 'protocoles' AND record_id = '10'"),
             QStringList{"insert"});
}

void TestRecordGuard::theServersRefusalIsSaidInTheProgramsWords()
{
    QVERIFY(lockProtocol());
    RecordReviews::Review review;
    QSqlError error;
    QVERIFY(RecordReviews::read(database.db(), "protocoles", 1, &review, &error));
    QSqlQuery query(database.db());
    QVERIFY(!query.exec("UPDATE protocoles SET nom = 'x' WHERE id = 1"));
    QCOMPARE(SqlFailure::cause(query.lastError()), SqlFailure::Guarded);
    // Who and since when, on a server; a file's trigger says it is locked.
    const QString said = SqlFailure::sentence(query.lastError());
    QVERIFY2(said.contains(TestDatabase::isSqlite() ? QString("verrouillée") : RecordReviews::lockedText(review)),
             qPrintable(said));
}

QTEST_GUILESS_MAIN(TestRecordGuard)
#include "tst_recordguard.moc"
