#include "lockgroup.h"
#include "otheruser.h"
#include "sqlrows.h"
#include "store/connectioncut.h"
#include "store/connectionsetup.h"
#include "store/currentuser.h"
#include "store/sessionaccess.h"
#include "store/sqlfailure.h"
#include "study/recorddelete.h"
#include "testdatabase.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>
#include <QtTest>

#include <thread>

using Outcome = RecordDelete::Outcome;

Q_DECLARE_METATYPE(RecordDelete::Outcome)

namespace {

QList<int> idsIn(const QString &statement)
{
    QList<int> ids;
    for (const QString &row : queryRows(statement))
        ids << row.toInt();
    return ids;
}

QList<int> establishments()
{
    return idsIn("SELECT id FROM etablissements ORDER BY id");
}

// "3: line / line" for each record something refers to, as the user reads it.
QStringList referred(const RecordDelete &removal)
{
    QStringList found;
    for (const RecordDelete::Record &record : removal.records()) {
        if (!record.referrers.isEmpty())
            found << QString("%1: %2").arg(record.id).arg(record.referrers.join(" / "));
    }
    return found;
}

// Another client's lock on a record, as its own lock step writes it.
QString lockStatement(const QString &table, int id)
{
    if (TestDatabase::driver() == "QPSQL")
        return QString("SELECT cardine_lock('%1', %2)").arg(table).arg(id);
    if (TestDatabase::driver() == "QMYSQL")
        return QString("CALL cardine_lock('%1', %2)").arg(table).arg(id);
    return QString("INSERT INTO record_reviews (table_name, record_id, locked_login, locked_at) "
                   "VALUES ('%1', %2, 'mdurand', '2026-01-04 10:00:00.000')")
        .arg(table)
        .arg(id);
}

// The program's own connection, opened again as a reconnection does.
bool reopen(QString *error)
{
    QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    db.close();
    return ConnectionSetup::session().open(db, error);
}

// On a thread of its own, with a connection of its own: waits until the
// server's session waits for a lock, then ends it, from the server's side
// (the session killed, as an administrator does) or from the program's
// (its socket shut, as a network gone or the watch on a silent server
// does) when cut is valid. What went wrong, empty when nothing did.
QString endOnceItWaits(const QString &session, const ConnectionCut::Socket &cut)
{
    const bool postgresql = TestDatabase::driver() == "QPSQL";
    const QString name = QStringLiteral("watcher");
    QString problem;
    {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(QLatin1String(QSqlDatabase::defaultConnection), name);
        if (!db.open()) {
            problem = db.lastError().text();
        } else {
            QSqlQuery query(db);
            // MariaDB's list of transactions lags behind (it may not show
            // a wait for seconds): a locking read that lasts is one waiting.
            const QString waits = postgresql
                ? "SELECT COUNT(*) FROM pg_stat_activity WHERE pid = %1 AND wait_event_type = 'Lock'"
                : "SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                  "WHERE ID = %1 AND INFO LIKE '%FOR UPDATE%' AND TIME_MS > 200";
            QElapsedTimer clock;
            clock.start();
            bool waiting = false;
            while (!waiting && clock.elapsed() < 20000) {
                if (!query.exec(waits.arg(session)) || !query.next()) {
                    problem = query.lastError().text();
                    break;
                }
                waiting = query.value(0).toInt() > 0;
                query.finish();
                if (!waiting)
                    QThread::msleep(10);
            }
            if (!waiting && problem.isEmpty())
                problem = "the delete never waited";
            if (waiting && cut.isValid() && !ConnectionCut::cut(cut))
                problem = "the socket could not be shut";
            if (waiting && !cut.isValid()
                && !query.exec(QString(postgresql ? "SELECT pg_terminate_backend(%1)" : "KILL %1").arg(session)))
                problem = query.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return problem;
}

} // namespace

// The delete of a list's records, without its window: what stands in the
// way, then the delete, against another client of the same database.
class TestRecordDelete : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void recordsGoWithTheirStatesAndTags_data();
    void recordsGoWithTheirStatesAndTags();
    void recordsOthersReferToStay_data();
    void recordsOthersReferToStay();
    void aRecordAnotherLockedStays_data();
    void aRecordAnotherLockedStays();
    void recordsAnotherDeletedMeanwhileAreSaid_data();
    void recordsAnotherDeletedMeanwhileAreSaid();
    void aReferrerAddedAfterTheLookFailsTheDelete();
    void aSessionThatMayNotWriteIsRefused();
    void aDeleteWhoseServerIsLostIsWholeOrNone_data();
    void aDeleteWhoseServerIsLostIsWholeOrNone();

private:
    TestDatabase database;
};

void TestRecordDelete::initTestCase()
{
    QVERIFY2(database.open(), qPrintable(database.lastError()));
}

void TestRecordDelete::init()
{
    QVERIFY2(database.clear(), qPrintable(database.lastError()));
    for (const char *statement : {
             "INSERT INTO utilisateurs (id, pseudo) VALUES (1, 'cmartel')",
             "INSERT INTO etablissements (id, nom) VALUES (1, 'Clinique du Lac')",
             "INSERT INTO etablissements (id, nom) VALUES (2, 'CHU Sud')",
             "INSERT INTO etablissements (id, nom) VALUES (3, 'Hôpital Est')",
             "INSERT INTO etablissements (id, nom) VALUES (4, 'Centre Nord')",
             "INSERT INTO protocoles (id, nom) VALUES (1, 'ONCO-1')",
             "INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('etablissements', 'nom', '2', 1)",
             "INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('etablissements', 'nom', '3', -1)",
             "INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('protocoles', 'nom', '2', 1)",
             "INSERT INTO table_monitors (id, table_nom, table_id, utilisateur_id) VALUES (1, 'etablissements', '2', "
             "1)",
             "INSERT INTO table_monitors (id, table_nom, table_id, utilisateur_id) VALUES (2, 'protocoles', '2', 1)",
         })
        QVERIFY2(database.exec(QString::fromUtf8(statement)), qPrintable(database.lastError()));
    QString error;
    QVERIFY2(joinLockGroup(database, &error), qPrintable(error));
    CurrentUser::set(1, "cmartel");
}

void TestRecordDelete::cleanup()
{
    SessionAccess::allowWrites();
    // A case that failed midway may leave the connection it lost.
    if (!database.exec("SELECT 1")) {
        QString error;
        QVERIFY2(reopen(&error), qPrintable(error));
    }
}

void TestRecordDelete::cleanupTestCase()
{
    CurrentUser::set(CurrentUser::fallbackId, QString());
    database.close();
}

void TestRecordDelete::recordsGoWithTheirStatesAndTags_data()
{
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("stay");
    QTest::addColumn<QStringList>("states"); // the field states left, by table and record
    // Theirs only: another table's states and tags under the same ids stay.
    QTest::newRow("one") << QList<int>{2} << QStringList{"CHU Sud"} << QList<int>{1, 3, 4}
                         << QStringList{"etablissements|3", "protocoles|2"};
    QTest::newRow("several") << QList<int>{3, 2, 4} << QStringList{"Hôpital Est", "CHU Sud", "Centre Nord"}
                             << QList<int>{1} << QStringList{"protocoles|2"};
}

void TestRecordDelete::recordsGoWithTheirStatesAndTags()
{
    QFETCH(QList<int>, ids);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, stay);
    QFETCH(QStringList, states);
    RecordDelete removal("etablissements", CurrentUser::id(), CurrentUser::login());
    QVERIFY(removal.find(ids));
    QCOMPARE(removal.left(), ids);
    QStringList found;
    for (const RecordDelete::Record &record : removal.records())
        found << record.name;
    QCOMPARE(found, names);
    bool landed = true;
    QSqlError error;
    QVERIFY2(removal.landed(ids, &landed, &error), qPrintable(error.text()));
    QVERIFY(!landed);

    QCOMPARE(removal.remove(ids), Outcome::Deleted);
    QVERIFY(removal.missing().isEmpty());
    QCOMPARE(establishments(), stay);
    QCOMPARE(queryRows("SELECT table_name, field_id FROM fields ORDER BY table_name, field_id"), states);
    QCOMPARE(queryRows("SELECT table_nom, table_id FROM table_monitors"), QStringList{"protocoles|2"});
    // The trail names who deleted them.
    QCOMPARE(queryRows("SELECT DISTINCT user_id FROM audit_trail WHERE table_name = 'etablissements' "
                       "AND action = 'delete'"),
             QStringList{"1"});
    QVERIFY2(removal.landed(ids, &landed, &error), qPrintable(error.text()));
    QVERIFY(landed);
}

void TestRecordDelete::recordsOthersReferToStay_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QStringList>("referred");

    const QString centre = "INSERT INTO centres (id, numero, protocole_id, etablissement_id) VALUES (%1, '%2', 1, %3)";
    QTest::newRow("centres, each by its number and protocol")
        << "etablissements" << QStringList{centre.arg(7).arg("01").arg(3), centre.arg(8).arg("02").arg(3)}
        << QList<int>{3} << QStringList{"3: 2 centre(s) : 01 (ONCO-1), 02 (ONCO-1)"};
    // Nothing goes, not even the free one.
    QTest::newRow("with a free one") << "etablissements" << QStringList{centre.arg(7).arg("01").arg(3)}
                                     << QList<int>{2, 3} << QStringList{"3: 1 centre(s) : 01 (ONCO-1)"};
    QStringList many;
    for (int i = 1; i <= 12; ++i)
        many << centre.arg(10 + i).arg(i, 2, 10, QChar('0')).arg(4);
    QTest::newRow("ten named, the rest counted")
        << "etablissements" << many << QList<int>{4}
        << QStringList{"4: 12 centre(s) : 01 (ONCO-1), 02 (ONCO-1), 03 (ONCO-1), 04 (ONCO-1), 05 (ONCO-1), "
                       "06 (ONCO-1), 07 (ONCO-1), 08 (ONCO-1), 09 (ONCO-1), 10 (ONCO-1), ..."};
    QTest::newRow("two tables, a line each")
        << "annuaires"
        << QStringList{"INSERT INTO annuaires (id, prenom, nom) VALUES (5, 'Marie', 'Durand')",
                       centre.arg(7).arg("01").arg(3),
                       "INSERT INTO annuaires_centres (id, centre_id, annuaire_id) VALUES (1, 7, 5)",
                       "INSERT INTO utilisateurs (id, pseudo, annuaire_id) VALUES (2, 'mdurand', 5)"}
        << QList<int>{5}
        << QStringList{"5: 1 membre(s) du personnel d'un centre : Marie Durand (01) / 1 utilisateur(s) : mdurand"};
}

void TestRecordDelete::recordsOthersReferToStay()
{
    QFETCH(QString, table);
    QFETCH(QStringList, setup);
    QFETCH(QList<int>, ids);
    QFETCH(QStringList, referred);
    for (const QString &statement : setup)
        QVERIFY2(database.exec(statement), qPrintable(database.lastError()));
    const QStringList before = queryRows("SELECT id FROM " + table + " ORDER BY id");
    RecordDelete removal(table, CurrentUser::id(), CurrentUser::login());
    QVERIFY(!removal.find(ids));
    QCOMPARE(removal.outcome(), Outcome::Referred);
    QCOMPARE(::referred(removal), referred);
    QCOMPARE(queryRows("SELECT id FROM " + table + " ORDER BY id"), before);
}

void TestRecordDelete::aRecordAnotherLockedStays_data()
{
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("alone") << QList<int>{2};
    QTest::newRow("with a free one") << QList<int>{3, 2};
}

void TestRecordDelete::aRecordAnotherLockedStays()
{
    QFETCH(QList<int>, ids);
    OtherUser other(database);
    QVERIFY(other.isReady());
    RecordDelete removal("etablissements", CurrentUser::id(), CurrentUser::login());
    QVERIFY(removal.find(ids));
    // Locked while the user is asked.
    QCOMPARE(other.send("sql " + lockStatement("etablissements", 2)), QString("done"));
    QCOMPARE(removal.remove(ids), Outcome::Locked);
    QCOMPARE(removal.lockedId(), 2);
    const QString locker = TestDatabase::scalar("SELECT locked_login FROM record_reviews").toString();
    QVERIFY(!locker.isEmpty());
    QVERIFY2(removal.refusal().contains("verrouillée") && removal.refusal().contains(locker),
             qPrintable(removal.refusal()));
    QCOMPARE(establishments(), (QList<int>{1, 2, 3, 4}));
    QCOMPARE(queryRows("SELECT field_id FROM fields WHERE table_name = 'etablissements' ORDER BY field_id"),
             (QStringList{"2", "3"}));
}

void TestRecordDelete::recordsAnotherDeletedMeanwhileAreSaid_data()
{
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<int>("goneBefore");  // deleted by the other before the look; 0: none
    QTest::addColumn<int>("goneAfter");   // deleted by the other after it, while the user is asked
    QTest::addColumn<QList<int>>("left"); // what the look leaves to delete
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QList<int>>("missing");
    QTest::addColumn<QList<int>>("stay");

    QTest::newRow("before the look") << QList<int>{3} << 3 << 0 << QList<int>{} << Outcome::Gone << QList<int>{}
                                     << QList<int>{1, 2, 4};
    QTest::newRow("one of two before the look")
        << QList<int>{2, 3} << 3 << 0 << QList<int>{2} << Outcome::Deleted << QList<int>{} << QList<int>{1, 4};
    QTest::newRow("after the look") << QList<int>{3} << 0 << 3 << QList<int>{3} << Outcome::Gone << QList<int>{3}
                                    << QList<int>{1, 2, 4};
    QTest::newRow("one of two after the look")
        << QList<int>{2, 3} << 0 << 3 << QList<int>{2, 3} << Outcome::Deleted << QList<int>{3} << QList<int>{1, 4};
}

void TestRecordDelete::recordsAnotherDeletedMeanwhileAreSaid()
{
    QFETCH(QList<int>, ids);
    QFETCH(int, goneBefore);
    QFETCH(int, goneAfter);
    QFETCH(QList<int>, left);
    QFETCH(Outcome, outcome);
    QFETCH(QList<int>, missing);
    QFETCH(QList<int>, stay);
    OtherUser other(database);
    QVERIFY(other.isReady());
    const auto deleteByTheOther = [&other](int id) {
        return other.send(QString("sql DELETE FROM etablissements WHERE id = %1").arg(id));
    };
    if (goneBefore)
        QCOMPARE(deleteByTheOther(goneBefore), QString("done"));
    RecordDelete removal("etablissements", CurrentUser::id(), CurrentUser::login());
    QCOMPARE(removal.find(ids), !left.isEmpty());
    QCOMPARE(removal.left(), left);
    for (const RecordDelete::Record &record : removal.records())
        QCOMPARE(record.gone, record.id == goneBefore);
    if (left.isEmpty()) {
        QCOMPARE(removal.outcome(), outcome);
    } else {
        if (goneAfter)
            QCOMPARE(deleteByTheOther(goneAfter), QString("done"));
        QCOMPARE(removal.remove(left), outcome);
        QCOMPARE(removal.missing(), missing);
    }
    QCOMPARE(establishments(), stay);
}

void TestRecordDelete::aReferrerAddedAfterTheLookFailsTheDelete()
{
    OtherUser other(database);
    QVERIFY(other.isReady());
    RecordDelete removal("etablissements", CurrentUser::id(), CurrentUser::login());
    QVERIFY(removal.find({2}));
    QCOMPARE(other.send("sql INSERT INTO centres (id, numero, protocole_id, etablissement_id) VALUES (7, '01', 1, 2)"),
             QString("done"));
    QCOMPARE(removal.remove({2}), Outcome::Failed);
    QCOMPARE(SqlFailure::cause(removal.lastError()), SqlFailure::Referenced);
    QVERIFY(!removal.unansweredCommit().isValid());
    QCOMPARE(establishments(), (QList<int>{1, 2, 3, 4}));
    QCOMPARE(queryRows("SELECT COUNT(*) FROM fields WHERE table_name = 'etablissements' AND field_id = '2'"),
             QStringList{"1"});
}

void TestRecordDelete::aSessionThatMayNotWriteIsRefused()
{
    const QString why = "Le fichier est protégé en écriture.";
    SessionAccess::setReadOnly(why);
    RecordDelete removal("etablissements", CurrentUser::id(), CurrentUser::login());
    QVERIFY(!removal.find({2}));
    QCOMPARE(removal.outcome(), Outcome::Refused);
    QCOMPARE(removal.refusal(), why);
    QCOMPARE(removal.remove({2}), Outcome::Refused);
    QCOMPARE(establishments(), (QList<int>{1, 2, 3, 4}));
}

void TestRecordDelete::aDeleteWhoseServerIsLostIsWholeOrNone_data()
{
    if (TestDatabase::isSqlite())
        QSKIP("a file has no connection to lose");
    QTest::addColumn<QString>("waitFor"); // what the delete waits for when the connection goes
    QTest::addColumn<bool>("cut");        // its socket shut, rather than the server's session killed
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<bool>("landed");

    // Its first record locked, its second another client's: the server
    // rolls the first back.
    QTest::newRow("killed waiting for a row") << "row" << false << Outcome::Failed << false;
    QTest::newRow("cut waiting for a row") << "row" << true << Outcome::Failed << false;
    // Only PostgreSQL can hold one database's commits (a deferred trigger
    // waiting for another client): MariaDB holds a whole server's.
    if (TestDatabase::driver() == "QPSQL") {
        QTest::newRow("killed at its commit") << "commit" << false << Outcome::Unconfirmed << false;
        // The server never knew: the commit lands once let go.
        QTest::newRow("cut at its commit") << "commit" << true << Outcome::Unconfirmed << true;
    }
}

void TestRecordDelete::aDeleteWhoseServerIsLostIsWholeOrNone()
{
    QFETCH(QString, waitFor);
    QFETCH(bool, cut);
    QFETCH(Outcome, outcome);
    QFETCH(bool, landed);
    const bool postgresql = TestDatabase::driver() == "QPSQL";
    const QList<int> ids{3, 2};

    // Another client holds what the delete will wait for.
    auto dropHold = qScopeGuard([&] {
        if (waitFor == "commit") {
            database.exec("DROP TRIGGER IF EXISTS hold_commit ON etablissements");
            database.exec("DROP FUNCTION IF EXISTS hold_commit()");
        }
    });
    if (waitFor == "commit") {
        QVERIFY2(database.exec("CREATE FUNCTION hold_commit() RETURNS trigger LANGUAGE plpgsql AS "
                               "$$ BEGIN PERFORM pg_advisory_xact_lock(3701); RETURN NULL; END $$"),
                 qPrintable(database.lastError()));
        QVERIFY2(database.exec("CREATE CONSTRAINT TRIGGER hold_commit AFTER DELETE ON etablissements "
                               "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION hold_commit()"),
                 qPrintable(database.lastError()));
    }
    auto closeHolder = qScopeGuard([] { TestDatabase::closeOther("holder"); });
    QSqlDatabase holder = TestDatabase::openOther("holder");
    QSqlQuery hold(holder);
    if (waitFor == "row") {
        QVERIFY(holder.transaction());
        QVERIFY_SQL(hold, exec("SELECT id FROM etablissements WHERE id = 2 FOR UPDATE"));
    } else {
        QVERIFY_SQL(hold, exec("SELECT pg_advisory_lock(3701)"));
    }

    RecordDelete removal("etablissements", CurrentUser::id(), CurrentUser::login());
    QVERIFY(removal.find(ids));
    const QString session =
        TestDatabase::scalar(postgresql ? "SELECT pg_backend_pid()" : "SELECT CONNECTION_ID()").toString();
    const ConnectionCut::Socket socket =
        cut ? ConnectionCut::socketOf(QSqlDatabase::database().driver()) : ConnectionCut::Socket();
    QVERIFY(!cut || socket.isValid());
    QString problem;
    std::thread watcher([&] { problem = endOnceItWaits(session, socket); });
    const Outcome ended = removal.remove(ids);
    watcher.join();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(ended, outcome);
    QCOMPARE(SqlFailure::cause(removal.lastError()), SqlFailure::ConnectionLost);
    QCOMPARE(removal.unansweredCommit().isValid(), outcome == Outcome::Unconfirmed);

    // The other client lets go, and the server ends the session it lost.
    if (waitFor == "row")
        QVERIFY(holder.rollback());
    else
        QVERIFY_SQL(hold, exec("SELECT pg_advisory_unlock(3701)"));
    const QString gone = postgresql ? "SELECT COUNT(*) FROM pg_stat_activity WHERE pid = %1"
                                    : "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1";
    const auto sessionEnded = [&] { return hold.exec(gone.arg(session)) && hold.next() && hold.value(0).toInt() == 0; };
    QTRY_VERIFY_WITH_TIMEOUT(sessionEnded(), 20000);
    hold.finish();

    // Back on the server, what it holds says whether the delete landed.
    QString error;
    QVERIFY2(reopen(&error), qPrintable(error));
    bool found = !landed;
    QSqlError why;
    QVERIFY2(removal.landed(ids, &found, &why), qPrintable(why.text()));
    QCOMPARE(found, landed);
    const QList<int> kept{1, 2, 3, 4};
    const QList<int> left{1, 4};
    QCOMPARE(establishments(), landed ? left : kept);
    QCOMPARE(queryRows("SELECT field_id FROM fields WHERE table_name = 'etablissements' ORDER BY field_id"),
             landed ? QStringList() : (QStringList{"2", "3"}));
    if (landed)
        return;
    // Nothing went: it runs again as if for the first time.
    QCOMPARE(removal.remove(ids), Outcome::Deleted);
    QCOMPARE(establishments(), left);
}

CARDINE_TEST_MAIN_WITH_OTHER_USER(TestRecordDelete)
#include "tst_recorddelete.moc"
