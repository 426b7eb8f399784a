#include "databasetest.h"
#include "store/recordids.h"
#include "store/sqlhelper.h"
#include "store/sqlsession.h"
#include "store/sqltransaction.h"

#include <QThread>

#include <atomic>
#include <future>
#include <thread>

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

class TestSqlHelper : public DatabaseTest
{
    Q_OBJECT

private slots:
    void init();

    void firstIdOfEmptyTableIsOne();
    void insertTakesHighestPlusOne_data();
    void insertTakesHighestPlusOne();
    void insertTakesTheIdAfterAnotherClientsInsert_data();
    void insertTakesTheIdAfterAnotherClientsInsert();
    void takeWaitingForTheCounterSeesTheRowCommittedMeanwhile();
    void saveUpdatesExistingAndInsertsEmpty();
    void textRoundTripsUnchanged_data();
    void textRoundTripsUnchanged();
    void insertOfEmptyRecordWritesNullForNonText_data();
    void insertOfEmptyRecordWritesNullForNonText();
    void updateWritesNullForNullValues();
    void recordByMissingIdHasFieldsAndNulls();
    void removeByIdAndWhere();
    void failedWritesReportFalse();

private:
    static QVariant scalar(const QString &statement) { return TestDatabase::scalar(statement); }
};

void TestSqlHelper::init()
{
    QVERIFY_DB(database, clear());
}

void TestSqlHelper::firstIdOfEmptyTableIsOne()
{
    QCOMPARE(SqlHelper::lastId("promoteurs"), 0);
    QSqlRecord record = SqlHelper::emptyRecord("promoteurs");
    QVERIFY(record.contains("nom"));
    record.setValue("nom", "Laboratoires Arvelle");
    int id = -1;
    QVERIFY(SqlHelper::insertRecord("promoteurs", record, &id));
    QCOMPARE(id, 1);
    QCOMPARE(SqlHelper::lastId("promoteurs"), 1);
    QCOMPARE(SqlHelper::recordById("promoteurs", 1).value("nom").toString(), QString("Laboratoires Arvelle"));
}

void TestSqlHelper::insertTakesHighestPlusOne_data()
{
    // Whatever id the record carries, the outcome must be the same: it is ignored in favour of a
    // new one.
    QTest::addColumn<QVariant>("carriedId");
    QTest::newRow("null id") << QVariant();
    QTest::newRow("id of an existing row") << QVariant(41);
    QTest::newRow("lower id") << QVariant(3);
    QTest::newRow("higher id") << QVariant(1000);
}

void TestSqlHelper::insertTakesHighestPlusOne()
{
    QFETCH(QVariant, carriedId);
    // The gap between 7 and 41 separates the possible rules: a row count would give 3 and the
    // first free id 1, but highest plus one gives 42.
    QVERIFY(database.exec("INSERT INTO phases (id, nom) VALUES (7, 'Phase I')"));
    QVERIFY(database.exec("INSERT INTO phases (id, nom) VALUES (41, 'Phase II')"));
    QSqlRecord record = SqlHelper::emptyRecord("phases");
    record.setValue("id", carriedId);
    record.setValue("nom", "Phase III");
    int id = 0;
    QVERIFY(SqlHelper::insertRecord("phases", record, &id));
    QCOMPARE(id, 42);
    QCOMPARE(scalar("SELECT nom FROM phases WHERE id = 42").toString(), QString("Phase III"));
    // With carried id 41, this shows that the insert didn't overwrite the row already there.
    QCOMPARE(scalar("SELECT nom FROM phases WHERE id = 41").toString(), QString("Phase II"));
    QCOMPARE(scalar("SELECT COUNT(*) FROM phases").toInt(), 3);
}

void TestSqlHelper::insertTakesTheIdAfterAnotherClientsInsert_data()
{
    QTest::addColumn<bool>("otherTakesIdLock");
    // In the first row the other client reserves its id through RecordIds::take(). In the second
    // it writes id 2 directly, so our insert can't count on that reservation to learn of it.
    QTest::newRow("another client holding the table's id counter") << true;
    QTest::newRow("another program that takes no lock") << false;
}

void TestSqlHelper::insertTakesTheIdAfterAnotherClientsInsert()
{
    QFETCH(bool, otherTakesIdLock);
    QVERIFY(database.exec("INSERT INTO reseaux (id, nom) VALUES (1, 'Réseau Nord')"));

    // The other client, on a connection of its own in its own thread,
    // inserts id 2 and keeps its transaction open a while: our insert,
    // which starts meanwhile, must neither fail nor reuse id 2.
    std::promise<void> inserted;
    std::atomic<bool> otherOk{false};
    std::thread other([&] {
        {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(QSqlDatabase::defaultConnection, "other-thread");
            if (db.open() && SqlSession::configure(db)) {
                SqlTransaction transaction(db);
                QSqlQuery query(db);
                int taken = 2;
                QSqlError error;
                otherOk = transaction.isOpen() && (!otherTakesIdLock || RecordIds::take(db, "reseaux", &taken, &error))
                    && taken == 2 && query.exec("INSERT INTO reseaux (id, nom) VALUES (2, 'autre poste')");
                inserted.set_value();
                QThread::msleep(500);
                otherOk = otherOk && transaction.commit();
            } else {
                inserted.set_value();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase("other-thread");
    });
    inserted.get_future().wait();

    QSqlRecord record = SqlHelper::emptyRecord("reseaux");
    record.setValue("nom", "Réseau Ouest");
    int id = 0;
    const bool ok = SqlHelper::insertRecord("reseaux", record, &id);
    other.join();
    QVERIFY(otherOk);
    QVERIFY2(ok, qPrintable(SqlHelper::lastError().text()));
    QCOMPARE(id, 3);
    QCOMPARE(scalar("SELECT nom FROM reseaux WHERE id = 3").toString(), QString("Réseau Ouest"));
    QCOMPARE(scalar("SELECT nom FROM reseaux WHERE id = 2").toString(), QString("autre poste"));
}

void TestSqlHelper::takeWaitingForTheCounterSeesTheRowCommittedMeanwhile()
{
    QVERIFY(database.exec("INSERT INTO reseaux (id, nom) VALUES (1, 'Réseau Nord')"));
    // The counter's row exists, as in a database cardine-db made: the take
    // waits for its lock, not for the other client's making of it.
    QSqlError made;
    QVERIFY2(RecordIds::record(QSqlDatabase::database(), "reseaux", 0, &made), qPrintable(made.text()));
    // The other client holds the counter, inserts id 2 and commits while
    // our take waits for the counter: the highest id must be read after
    // that wait, or the take hands out 2 again (caught only later, as a
    // refused insert).
    std::promise<void> locked;
    std::atomic<bool> otherOk{false};
    std::thread other([&] {
        {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(QSqlDatabase::defaultConnection, "other-thread");
            if (db.open() && SqlSession::configure(db)) {
                SqlTransaction transaction(db);
                int taken = 0;
                QSqlError error;
                otherOk = transaction.isOpen() && RecordIds::take(db, "reseaux", &taken, &error) && taken == 2;
                locked.set_value();
                QThread::msleep(300);
                otherOk = otherOk && QSqlQuery(db).exec("INSERT INTO reseaux (id, nom) VALUES (2, 'autre poste')");
                QThread::msleep(200);
                otherOk = otherOk && transaction.commit();
            } else {
                locked.set_value();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase("other-thread");
    });
    locked.get_future().wait();

    int id = 0;
    QSqlError error;
    bool ok = false;
    {
        SqlTransaction transaction;
        ok = transaction.isOpen() && RecordIds::take(QSqlDatabase::database(), "reseaux", &id, &error);
    }
    other.join();
    QVERIFY(otherOk);
    QVERIFY2(ok, qPrintable(error.text()));
    QCOMPARE(id, 3);
}

void TestSqlHelper::saveUpdatesExistingAndInsertsEmpty()
{
    QVERIFY(database.exec("INSERT INTO etablissements (id, nom, adresse) VALUES (4, 'CHU Nord', 'rue A')"));
    QSqlRecord record = SqlHelper::recordById("etablissements", 4);
    record.setValue("adresse", "12 rue des Tilleuls");
    int id = 0;
    QVERIFY(SqlHelper::saveRecord("etablissements", record, &id));
    QCOMPARE(id, 4);
    QCOMPARE(scalar("SELECT COUNT(*) FROM etablissements").toInt(), 1);
    QCOMPARE(scalar("SELECT adresse FROM etablissements WHERE id = 4").toString(), QString("12 rue des Tilleuls"));

    QSqlRecord fresh = SqlHelper::emptyRecord("etablissements");
    fresh.setValue("nom", "Clinique du Lac");
    QVERIFY(SqlHelper::saveRecord("etablissements", fresh, &id));
    QCOMPARE(id, 5);
    QCOMPARE(scalar("SELECT COUNT(*) FROM etablissements").toInt(), 2);
    QCOMPARE(scalar("SELECT nom FROM etablissements WHERE id = 4").toString(), QString("CHU Nord"));

    // A record whose id names no row is inserted under a fresh id.
    QSqlRecord stray = SqlHelper::emptyRecord("etablissements");
    stray.setValue("id", 77);
    stray.setValue("nom", "Hôpital Sud");
    QVERIFY(SqlHelper::saveRecord("etablissements", stray, &id));
    QCOMPARE(id, 6);
}

void TestSqlHelper::textRoundTripsUnchanged_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("quote") << QString("l'hôpital d'Arles");
    QTest::newRow("double quote") << QString("dit \"le grand\"");
    // MariaDB by default reads a backslash in a quoted literal as an escape, so text pasted into a
    // statement could come back altered.
    QTest::newRow("backslash") << QString("C:\\essais\\n\\0 fin\\");
    QTest::newRow("accents and degree") << QString("é è à ç ° µ ß");
    QTest::newRow("chinese") << QString("中文临床试验");
    QTest::newRow("sql-looking") << QString("x'); DROP TABLE phases; --");
    // Guards against a value being mistaken for a bound parameter or for a QString::arg() marker.
    QTest::newRow("placeholder-looking") << QString(":nom ? %1 $1");
}

void TestSqlHelper::textRoundTripsUnchanged()
{
    QFETCH(QString, text);
    QSqlRecord record = SqlHelper::emptyRecord("annuaires");
    record.setValue("nom", text);
    int id = 0;
    QVERIFY(SqlHelper::insertRecord("annuaires", record, &id));
    QCOMPARE(SqlHelper::recordById("annuaires", id).value("nom").toString(), text);

    // The same text now goes through updateRecord() into a second column, and the first must
    // survive the rewrite unchanged.
    QSqlRecord stored = SqlHelper::recordById("annuaires", id);
    stored.setValue("prenom", text);
    QVERIFY(SqlHelper::updateRecord("annuaires", stored));
    const QSqlRecord updated = SqlHelper::recordById("annuaires", id);
    QCOMPARE(updated.value("prenom").toString(), text);
    QCOMPARE(updated.value("nom").toString(), text);
    QCOMPARE(scalar("SELECT COUNT(*) FROM phases").toInt(), 0);
}

void TestSqlHelper::insertOfEmptyRecordWritesNullForNonText_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("nullColumn");
    QTest::addColumn<QString>("textColumn");
    QTest::newRow("centre: keys and dates") << "centres"
                                            << "date_ouverture"
                                            << "numero";
    QTest::newRow("centre: integer") << "centres"
                                     << "nb_patient_prevu"
                                     << "etat";
    QTest::newRow("protocol without sponsor") << "protocoles"
                                              << "promoteur_id"
                                              << "nom";
    QTest::newRow("patient status") << "patients"
                                    << "status"
                                    << "numero";
}

void TestSqlHelper::insertOfEmptyRecordWritesNullForNonText()
{
    QFETCH(QString, table);
    QFETCH(QString, nullColumn);
    QFETCH(QString, textColumn);
    int id = 0;
    QVERIFY(SqlHelper::insertRecord(table, SqlHelper::emptyRecord(table), &id));
    QCOMPARE(id, 1);
    QCOMPARE(scalar(QString("SELECT COUNT(*) FROM %1 WHERE id = 1 AND %2 IS NULL").arg(table, nullColumn)).toInt(), 1);
    QCOMPARE(scalar(QString("SELECT COUNT(*) FROM %1 WHERE id = 1 AND %2 = ''").arg(table, textColumn)).toInt(), 1);
}

void TestSqlHelper::updateWritesNullForNullValues()
{
    QVERIFY(database.exec("INSERT INTO protocoles (id, nom) VALUES (8, 'ONCO-8')"));
    QVERIFY(database.exec("INSERT INTO centres (id, numero, protocole_id, date_ouverture) "
                          "VALUES (3, 'C-03', 8, '2024-02-29')"));
    QSqlRecord record = SqlHelper::recordById("centres", 3);
    QCOMPARE(record.value("protocole_id").toInt(), 8);
    QCOMPARE(record.value("date_ouverture").toString(), QString("2024-02-29"));
    record.setValue("numero", QVariant());
    record.setValue("protocole_id", QVariant());
    record.setValue("date_ouverture", QVariant());
    QVERIFY(SqlHelper::updateRecord("centres", record));
    QCOMPARE(scalar("SELECT COUNT(*) FROM centres WHERE id = 3 AND numero IS NULL "
                    "AND protocole_id IS NULL AND date_ouverture IS NULL")
                 .toInt(),
             1);
}

void TestSqlHelper::recordByMissingIdHasFieldsAndNulls()
{
    const QSqlRecord record = SqlHelper::recordById("patients", 99);
    QCOMPARE(record.count(), 8);
    for (const char *name :
         {"id", "centre_id", "numero", "status", "date_consentement", "date_inclusion", "date_fin", "motif_fin"}) {
        QVERIFY2(record.contains(name), name);
        QVERIFY(record.value(name).isNull());
    }
    const QSqlRecord empty = SqlHelper::emptyRecord("patients");
    QCOMPARE(empty.count(), 8);
    for (int i = 0; i < empty.count(); ++i)
        QCOMPARE(empty.fieldName(i), record.fieldName(i));
}

void TestSqlHelper::removeByIdAndWhere()
{
    QVERIFY(database.exec("INSERT INTO phases (id, nom) VALUES (1, 'I')"));
    QVERIFY(database.exec("INSERT INTO phases (id, nom) VALUES (2, 'II')"));
    QVERIFY(SqlHelper::removeById("phases", 99));
    QCOMPARE(scalar("SELECT COUNT(*) FROM phases").toInt(), 2);
    QVERIFY(SqlHelper::removeById("phases", 1));
    QCOMPARE(scalar("SELECT COUNT(*) FROM phases").toInt(), 1);
    QVERIFY(SqlHelper::removeWhere("phases", " nom='II'"));
    QCOMPARE(scalar("SELECT COUNT(*) FROM phases").toInt(), 0);

    // The deleted ids are not handed out again, whoever deleted them.
    SqlHelper helper("phases");
    QVERIFY(helper.insertRecord(helper.emptyRecord()));
    QCOMPARE(helper.lastId(), 3);
}

void TestSqlHelper::failedWritesReportFalse()
{
    QSqlRecord record = SqlHelper::emptyRecord("phases");
    QVERIFY(!SqlHelper::insertRecord("no_such_table", record));
    QVERIFY(!SqlHelper::removeById("no_such_table", 1));
    QVERIFY(!SqlHelper::removeWhere("phases", " no_such_column=1"));
    // With an id set, the missing table is what makes the update fail; the next case restores the
    // real table and takes the id away.
    record.setValue("id", 1);
    QVERIFY(!SqlHelper::updateRecord("no_such_table", record));
    record.setValue("id", QVariant());
    // A null id names no row to update, so this must report failure rather than pass as a change
    // to nothing.
    QVERIFY(!SqlHelper::updateRecord("phases", record));
    // A failed query also gives 0, the same answer as an empty table, so 0 alone doesn't prove
    // that the table exists.
    QCOMPARE(SqlHelper::lastId("no_such_table"), 0);
}

QTEST_GUILESS_MAIN(TestSqlHelper)
#include "tst_sqlhelper.moc"
