#include "databasetest.h"
#include "store/schema.h"
#include "store/sqlfailure.h"
#include "store/sqlsession.h"
#include "store/sqlstatement.h"

#include <QFile>
#include <QLocale>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Connections opened under these two names stay registered after provoke() returns, and cleanup()
// finds them again by name.
const char victimName[] = "cardine-failure-victim";
const char otherName[] = "cardine-failure-other";

QString engine()
{
    return Schema::engineForDriver(TestDatabase::driver());
}

// The first failure of the statements, in order; an invalid error when
// they all ran.
QSqlError firstFailure(QSqlDatabase db, const QStringList &statements)
{
    QSqlQuery query(db);
    for (const QString &statement : statements) {
        if (!query.exec(statement))
            return query.lastError();
        while (query.next()) { }
        // A damaged page may show only as the rows are read.
        if (query.lastError().isValid())
            return query.lastError();
    }
    return QSqlError();
}

// For preparatory statements: a failure is only logged, and the callers go on to the statement
// under test.
bool run(QSqlDatabase db, const QStringList &statements)
{
    const QSqlError error = firstFailure(db, statements);
    if (error.isValid())
        qWarning() << error.text();
    return !error.isValid();
}

// A copy of the test's SQLite file, damaged or not, and a connection to it.
QSqlDatabase openFile(const QString &path, const QString &options = QString())
{
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", victimName);
    db.setDatabaseName(path);
    db.setConnectOptions(options);
    // When opening fails the unopened handle is still returned, and the next statement on it
    // reports the error.
    if (db.open())
        SqlSession::configure(db);
    return db;
}

} // namespace

class TestSqlFailure : public DatabaseTest
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void eachCauseHasItsSentence_data();
    void eachCauseHasItsSentence();
    void aStatementPastThePacketLimitIsNeverSent_data();
    void aStatementPastThePacketLimitIsNeverSent();

private:
    QSqlError provoke(const QString &what);
    QTemporaryDir dir;
};

void TestSqlFailure::init()
{
    QVERIFY_DB(database,
               seed({
                   "INSERT INTO annuaires (id, nom) VALUES (1, 'Martel')",
                   "INSERT INTO centres (id, numero) VALUES (1, 'C-01')",
                   "INSERT INTO patients (id, centre_id, numero) VALUES (1, 1, 'P-001')",
               }));
}

void TestSqlFailure::cleanup()
{
    // Runs after skipped and failed rows too, so a lock or a registered name can't leak into the
    // next row.
    for (const char *name : {victimName, otherName}) {
        if (QSqlDatabase::contains(name))
            TestDatabase::closeOther(name);
    }
    database.exec(engine() == "postgresql" ? "RESET ROLE" : "SELECT 1");
}

// Each fault made for real, on a connection of its own (the victim).
QSqlError TestSqlFailure::provoke(const QString &what)
{
    const QString e = engine();
    QSqlDatabase victim;
    const bool ownFile =
        what == "damaged file" || what == "full disk" || (e == "sqlite" && what == "read-only database");
    if (!ownFile)
        victim = TestDatabase::openOther(victimName);

    if (what == "reference to a deleted record")
        return firstFailure(victim, {"INSERT INTO patients (id, centre_id, numero) VALUES (2, 999, 'P-002')"});
    if (what == "record others refer to")
        return firstFailure(victim, {"DELETE FROM centres WHERE id = 1"});
    if (what == "duplicate id")
        return firstFailure(victim, {"INSERT INTO annuaires (id, nom) VALUES (1, 'Roux')"});
    if (what == "value too long")
        return firstFailure(
            victim,
            {"INSERT INTO table_monitors (id, table_nom, table_id) VALUES (1, '" + QString(100, 'x') + "', '1')"});
    if (what == "lock held by another client") {
        QSqlDatabase other = TestDatabase::openOther(otherName);
        if (e == "sqlite") {
            run(other, {"BEGIN EXCLUSIVE"});
            SqlSession::setBusyWait(victim, 0);
        } else {
            run(other, {"BEGIN", "SELECT id FROM annuaires WHERE id = 1 FOR UPDATE"});
            run(victim,
                {e == "postgresql" ? "SET lock_timeout = '200ms'" : "SET SESSION innodb_lock_wait_timeout = 1"});
        }
        return firstFailure(victim, {"UPDATE annuaires SET nom = 'Roux' WHERE id = 1"});
    }
    if (what == "read-only database") {
        if (e == "sqlite") {
            victim = openFile(database.databaseName(), "QSQLITE_OPEN_READONLY");
        } else {
            run(victim,
                {e == "postgresql" ? "SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"
                                   : "SET SESSION TRANSACTION READ ONLY"});
        }
        return firstFailure(victim, {"INSERT INTO annuaires (id, nom) VALUES (2, 'Roux')"});
    }
    if (what == "account without the right") {
        const QString role = QString("cardine_nobody_%1").arg(QCoreApplication::applicationPid());
        run(victim, {"DROP ROLE IF EXISTS " + role, "CREATE ROLE " + role + " NOLOGIN"});
        const QSqlError error =
            firstFailure(victim, {"SET ROLE " + role, "INSERT INTO annuaires (id, nom) VALUES (2, 'x')"});
        run(victim, {"RESET ROLE", "DROP ROLE " + role});
        return error;
    }
    if (what == "connection ended by the server") {
        QSqlQuery id(victim);
        id.exec(e == "postgresql" ? "SELECT pg_backend_pid()" : "SELECT CONNECTION_ID()");
        id.next();
        const QString pid = id.value(0).toString();
        id.finish();
        QSqlDatabase other = TestDatabase::openOther(otherName);
        run(other, {e == "postgresql" ? "SELECT pg_terminate_backend(" + pid + ")" : "KILL " + pid});
        // Gone from the server's sessions before the victim speaks again.
        const QString sessions = e == "postgresql"
            ? "SELECT COUNT(*) FROM pg_stat_activity WHERE pid = " + pid
            : "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = " + pid;
        const bool gone = QTest::qWaitFor([&] {
            QSqlQuery left(other);
            return left.exec(sessions) && left.next() && left.value(0).toInt() == 0;
        });
        if (!gone)
            return QSqlError("the server kept the session it was told to end", QString(), QSqlError::UnknownError);
        return firstFailure(victim, {"SELECT nom FROM annuaires"});
    }
    // The file's own faults, on a copy of it.
    const QString copy = dir.filePath(QString("%1.sqlite").arg(QString(what).replace(' ', '-')));
    QFile::remove(copy);
    if (!QFile::copy(database.databaseName(), copy))
        return QSqlError("cannot copy the file", QString(), QSqlError::UnknownError);
    victim = openFile(copy);
    if (what == "full disk") {
        // The page count it holds is all it may have: the next page is refused.
        QSqlQuery pages(victim);
        pages.exec("PRAGMA page_count");
        pages.next();
        const int count = pages.value(0).toInt();
        pages.finish();
        return firstFailure(victim,
                            {QString("PRAGMA max_page_count = %1").arg(count),
                             "INSERT INTO annuaires (id, nom) VALUES (2, '" + QString(20000, 'x') + "')"});
    }
    // Rows on many pages, then part of the file overwritten.
    QStringList fill{"BEGIN"};
    for (int id = 10; id < 600; ++id)
        fill << QString("INSERT INTO annuaires (id, nom, adresse) VALUES (%1, 'n%1', '%2')")
                    .arg(id)
                    .arg(QString(200, 'a'));
    fill << "COMMIT";
    run(victim, fill);
    victim = QSqlDatabase();
    TestDatabase::closeOther(victimName);
    QFile file(copy);
    file.open(QIODevice::ReadWrite);
    // Within the rows just added, which fill the end of the file.
    file.seek(file.size() - file.size() / 4);
    file.write(QByteArray(8192, '\x5a'));
    file.close();
    victim = openFile(copy);
    return firstFailure(victim, {"SELECT COUNT(*), MAX(adresse) FROM annuaires"});
}

void TestSqlFailure::eachCauseHasItsSentence_data()
{
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("says");

    // What a file's user reads, and a server's.
    EngineRows rows;
    const auto row = [&rows](Engines engines, const char *what, SqlFailure::Cause cause, const char *file,
                             const char *server) {
        rows.add(engines, what) << int(cause) << QString::fromUtf8(byEngine(file, server, server));
    };
    row(AnyEngine, "reference to a deleted record", SqlFailure::Referenced, "n'existe plus", "n'existe plus");
    row(AnyEngine, "record others refer to", SqlFailure::Referenced, "d'autres y sont encore liés",
        "d'autres y sont encore liés");
    row(AnyEngine, "duplicate id", SqlFailure::Duplicate, "existe déjà", "existe déjà");
    // SQLite keeps text of any length.
    row(Servers, "value too long", SqlFailure::TooLarge, "", "trop grande");
    row(AnyEngine, "lock held by another client", SqlFailure::Busy, "par un autre programme", "autre utilisateur");
    row(AnyEngine, "read-only database", SqlFailure::ReadOnly, "lecture seule", "que des lectures");
    // Needs an account the test server lets this one make: PostgreSQL's.
    row(PostgreSql, "account without the right", SqlFailure::Denied, "", "pas le droit");
    // An SQLite file has no connection to lose.
    row(Servers, "connection ended by the server", SqlFailure::ConnectionLost, "", "connexion au serveur est perdue");
    // A server's disk and files are its own.
    row(Sqlite, "full disk", SqlFailure::DiskFull, "plein", "");
    row(Sqlite, "damaged file", SqlFailure::Corrupt, "endommagé", "");
}

void TestSqlFailure::eachCauseHasItsSentence()
{
    QFETCH(int, expected);
    QFETCH(QString, says);
    const QSqlError error = provoke(QTest::currentDataTag());
    QVERIFY2(error.isValid(), "the statement was not refused");

    SqlFailure::Cause cause = SqlFailure::cause(error, engine());
    // MariaDB ends a lock wait by rolling the statement back: another run
    // of the transaction is what helps there.
    if (engine() == "mysql" && expected == SqlFailure::Busy && cause == SqlFailure::RolledBack)
        cause = SqlFailure::Busy;
    QVERIFY2(int(cause) == expected,
             qPrintable(QString("cause %1 for: %2 [%3]").arg(int(cause)).arg(error.text(), error.nativeErrorCode())));
    const QString sentence = SqlFailure::sentence(SqlFailure::Cause(expected), engine());
    QVERIFY2(sentence.contains(says), qPrintable(sentence));
    // A local file has no server to lose.
    if (engine() == "sqlite")
        QVERIFY(!sentence.contains("serveur"));
}

void TestSqlFailure::aStatementPastThePacketLimitIsNeverSent_data()
{
    QTest::addColumn<bool>("together");
    EngineRows rows("only MariaDB bounds a statement (max_allowed_packet); PostgreSQL takes a value up to 1 GB");
    rows.add(MariaDb, "alone") << false;
    rows.add(MariaDb, "sent together") << true;
}

void TestSqlFailure::aStatementPastThePacketLimitIsNeverSent()
{
    QFETCH(bool, together);
    const qint64 limit = TestDatabase::scalar("SELECT @@max_allowed_packet").toLongLong();
    const QString update = "UPDATE annuaires SET adresse = ? WHERE id = 1";
    const QVariantList values{QString(limit, u'é')};
    QSqlQuery query;
    QSqlError error;
    bool ok = false;
    if (together) {
        ok = SqlStatement::execAll(query, {{"UPDATE annuaires SET nom = 'Roux' WHERE id = 1", {}}, {update, values}},
                                   &error);
    } else {
        ok = SqlStatement::exec(query, update, values);
        error = query.lastError();
    }
    QVERIFY(!ok);
    QCOMPARE(int(SqlFailure::cause(error)), int(SqlFailure::TooLarge));
    const QString sentence = SqlFailure::sentence(error);
    QVERIFY2(sentence.contains("max_allowed_packet")
                 && (limit % (1024 * 1024) != 0
                     || sentence.contains(QString("%1 Mo").arg(QLocale().toString(limit / (1024 * 1024))))),
             qPrintable(sentence));
    // The connection stays: nothing reached the server to drop it.
    QCOMPARE(
        TestDatabase::scalar("SELECT CONCAT(nom, '/', COALESCE(adresse, '')) FROM annuaires WHERE id = 1").toString(),
        QString("Martel/"));
}

QTEST_GUILESS_MAIN(TestSqlFailure)
#include "tst_sqlfailure.moc"
