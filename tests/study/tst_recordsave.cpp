#include "otheruser.h"
#include "refusedinsert.h"
#include "sqlrows.h"
#include "store/currentuser.h"
#include "store/sqlhelper.h"
#include "study/audittrail.h"
#include "study/fieldquestions.h"
#include "study/recordload.h"
#include "study/recordnames.h"
#include "study/recordreviews.h"
#include "study/recordsave.h"
#include "testdatabase.h"

#include <QSqlQuery>
#include <QtTest>

#include <memory>

// A record's save as the form runs it, without the form: what was loaded
// and what was typed in, against what another client (a process of its
// own) did meanwhile.
namespace {

using Outcome = RecordSave::Outcome;

const QStringList formFields{"nom", "ville"};

// The record as a form of its name and town loads it.
RecordSave::Loaded loadNow(int id, RecordReviews::Review *review = nullptr)
{
    RecordSave::Loaded loaded;
    bool found = false;
    if (!SqlHelper::readRecord("annuaires", id, &loaded.record, &found))
        qWarning() << "cannot read the record:" << SqlHelper::lastError().text();
    loaded.stored = found;
    RecordLoad with;
    QSqlError error;
    if (!with.read("annuaires", id, &error))
        qWarning() << "cannot read what comes with the record:" << error.text();
    for (const QString &field : formFields) {
        if (with.states.contains(field))
            loaded.states.insert(field, with.states.value(field));
    }
    loaded.notes = with.notes;
    loaded.name = with.name;
    if (review)
        *review = with.review;
    return loaded;
}

RecordSave::Loaded newRecord()
{
    RecordSave::Loaded loaded;
    loaded.record = SqlHelper::emptyRecord("annuaires");
    return loaded;
}

// What the form holds once the user typed values and set states over what
// it loaded.
RecordSave::Typed typeOver(const RecordSave::Loaded &loaded, const QVariantMap &values, const QVariantMap &states)
{
    RecordSave::Typed typed;
    typed.record = loaded.record;
    for (const QString &field : formFields) {
        const QVariant value = values.contains(field) ? values.value(field) : loaded.record.value(field);
        typed.values.insert(field, value);
        typed.record.setValue(field, value);
        if (!RecordSave::same(value, loaded.record.value(field)))
            typed.columns << field;
        const QVariant was = loaded.states.value(field);
        const int before = was.isNull() ? 0 : was.toInt();
        const int state = states.value(field, before).toInt();
        typed.stateOf.insert(field, state);
        if (state != before)
            typed.states << field;
    }
    return typed;
}

QString storedRow(int id)
{
    return queryRows(QString("SELECT nom, ville FROM annuaires WHERE id = %1").arg(id)).join(',');
}

QString statesOf(int id)
{
    return queryRows(QString("SELECT field_name, state FROM fields WHERE table_name = 'annuaires' AND field_id = '%1' "
                             "ORDER BY field_name")
                         .arg(id))
        .join(',');
}

qlonglong trailRows()
{
    return TestDatabase::scalar("SELECT COUNT(*) FROM audit_trail").toLongLong();
}

QStringList conflictRows(const QList<RecordSave::Change> &changes)
{
    QStringList rows;
    for (const RecordSave::Change &change : changes)
        rows << QStringList{change.name + (change.state ? "#state" : ""), RecordSave::canonical(change.loaded),
                            RecordSave::canonical(change.theirs), RecordSave::canonical(change.mine)}
                    .join('|');
    return rows;
}

} // namespace

Q_DECLARE_METATYPE(RecordSave::Outcome)

class TestRecordSave : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void aSaveMeetsWhatAnotherClientDid_data();
    void aSaveMeetsWhatAnotherClientDid();
    void aNewRecordIsWrittenWholeWithItsStates();
    void aCutCommitLandedWhenAllItWroteIsThere_data();
    void aCutCommitLandedWhenAllItWroteIsThere();
    void aCutStepLandedWhenItsMarkIsThere_data();
    void aCutStepLandedWhenItsMarkIsThere();

private:
    // What the other client does, as a command of OtherUser.
    QString run(const QString &what);
    // What a load reads now is what the save said it wrote.
    void compareWithStored(const RecordSave::Written &written, int id);

    TestDatabase database;
    std::unique_ptr<OtherUser> other;
};

void TestRecordSave::initTestCase()
{
    QVERIFY2(database.open(), qPrintable(database.lastError()));
    other = std::make_unique<OtherUser>(database, 2, "alice");
    QVERIFY(other->isReady());
}

void TestRecordSave::init()
{
    QVERIFY2(database.clear(), qPrintable(database.lastError()));
    for (const char *statement : {
             "INSERT INTO utilisateurs (id, pseudo) VALUES (1, 'cmartel')",
             "INSERT INTO utilisateurs (id, pseudo) VALUES (2, 'alice')",
             "INSERT INTO annuaires (id, nom, ville) VALUES (1, 'Martel', 'Lyon')",
             "INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('annuaires', 'nom', '1', 1)",
         })
        QVERIFY2(database.exec(statement), qPrintable(database.lastError()));
    // On a server a lock is taken by a member of the lock group, which the
    // test run's account is.
    if (!TestDatabase::isSqlite()) {
        const QString group = "cardine_monitors_test";
        QSqlQuery query;
        if (TestDatabase::driver() == "QPSQL") {
            query.exec(QString("CREATE ROLE %1").arg(group)); // may exist from another run
        } else {
            QVERIFY(query.exec(QString("CREATE ROLE IF NOT EXISTS %1").arg(group)));
            QVERIFY(query.exec(QString("GRANT %1 TO CURRENT_USER").arg(group)));
        }
        QVERIFY(database.exec(
            QString("INSERT INTO cardine_settings (name, value) VALUES ('lock_group', '%1')").arg(group)));
    }
    CurrentUser::set(1, "cmartel");
}

void TestRecordSave::cleanupTestCase()
{
    other.reset();
    CurrentUser::set(CurrentUser::fallbackId, QString());
    database.close();
}

QString TestRecordSave::run(const QString &what)
{
    const QString engine = TestDatabase::driver();
    if (what == "lock") {
        // Through the server's own routine, as the program locks; a file's
        // user writes the mark.
        if (engine == "QPSQL")
            return other->send("sql SELECT cardine_lock('annuaires', 1)");
        if (engine == "QMYSQL")
            return other->send("sql CALL cardine_lock('annuaires', 1)");
        return other->send("sql INSERT INTO record_reviews (table_name, record_id, locked_login, locked_at) "
                           "VALUES ('annuaires', 1, 'alice', strftime('%Y-%m-%d %H:%M:%f', 'now'))");
    }
    if (what == "delete")
        return other->send("delete annuaires 1");
    return other->send("sql " + what);
}

void TestRecordSave::compareWithStored(const RecordSave::Written &written, int id)
{
    RecordReviews::Review review;
    const RecordSave::Loaded now = loadNow(id, &review);
    QVERIFY(now.stored);
    QCOMPARE(written.record.value("id").toInt(), id);
    for (const QString &field : formFields)
        QCOMPARE(RecordSave::canonical(written.record.value(field)), RecordSave::canonical(now.record.value(field)));
    QMap<QString, QVariant> states;
    for (const QString &field : formFields) {
        if (written.states.contains(field))
            states.insert(field, written.states.value(field).toInt());
    }
    QCOMPARE(states, now.states);
    QCOMPARE(written.notes.keys(), now.notes.keys());
    for (auto it = now.notes.cbegin(); it != now.notes.cend(); ++it) {
        QCOMPARE(written.notes.value(it.key()).state, it->state);
        QCOMPARE(written.notes.value(it.key()).login, it->login);
        QCOMPARE(written.notes.value(it.key()).when, it->when);
    }
    QCOMPARE(written.name, now.name);
    QCOMPARE(written.review.verified(), review.verified());
    QCOMPARE(written.review.locked(), review.locked());
}

void TestRecordSave::aSaveMeetsWhatAnotherClientDid_data()
{
    QTest::addColumn<QString>("meanwhile"); // a statement of the other client, or lock, delete, refuse
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QVariantMap>("states");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("stored");        // nom|ville after the save; empty: no row
    QTest::addColumn<QString>("fields");        // the states after the save
    QTest::addColumn<QStringList>("conflicts"); // name|loaded|theirs|mine

    const QVariantMap paris{{"ville", "Paris"}};
    const QString changeVille = "UPDATE annuaires SET ville = 'Nice' WHERE id = 1";
    QTest::newRow("saved") << QString() << paris << QVariantMap() << false << Outcome::Saved << "Martel|Paris"
                           << "nom|1" << QStringList();
    // A value that changes takes its verification with it.
    QTest::newRow("saved with states") << QString() << QVariantMap{{"nom", "Martal"}} << QVariantMap{{"ville", -1}}
                                       << false << Outcome::Saved << "Martal|Lyon"
                                       << "nom|0,ville|-1" << QStringList();
    QTest::newRow("another field changed meanwhile") << "UPDATE annuaires SET nom = 'Roux' WHERE id = 1" << paris
                                                     << QVariantMap() << false << Outcome::Saved << "Roux|Paris"
                                                     << "nom|1" << QStringList();
    QTest::newRow("the same change made meanwhile") << "UPDATE annuaires SET ville = 'Paris' WHERE id = 1" << paris
                                                    << QVariantMap() << false << Outcome::Saved << "Martel|Paris"
                                                    << "nom|1" << QStringList();
    QTest::newRow("the field changed meanwhile")
        << changeVille << paris << QVariantMap() << false << Outcome::Conflict << "Martel|Nice"
        << "nom|1" << QStringList{"ville|Lyon|Nice|Paris"};
    QTest::newRow("the field changed meanwhile, mine kept")
        << changeVille << paris << QVariantMap() << true << Outcome::Saved << "Martel|Paris"
        << "nom|1" << QStringList();
    QTest::newRow("the state changed meanwhile")
        << "UPDATE fields SET state = 0 WHERE table_name = 'annuaires' AND field_id = '1' AND field_name = 'nom'"
        << QVariantMap() << QVariantMap{{"nom", -1}} << false << Outcome::Conflict << "Martel|Lyon"
        << "nom|0" << QStringList{"nom#state|1|0|-1"};
    QTest::newRow("locked meanwhile") << "lock" << paris << QVariantMap() << false << Outcome::Locked << "Martel|Lyon"
                                      << "nom|1" << QStringList();
    QTest::newRow("deleted meanwhile") << "delete" << paris << QVariantMap() << false << Outcome::Gone << QString()
                                       << QString() << QStringList{"ville|Lyon||Paris"};
    // The value and its state land together or not at all.
    QTest::newRow("a state refused") << "refuse" << paris << QVariantMap{{"ville", 1}} << false << Outcome::Refused
                                     << "Martel|Lyon"
                                     << "nom|1" << QStringList();
}

void TestRecordSave::aSaveMeetsWhatAnotherClientDid()
{
    QFETCH(QString, meanwhile);
    QFETCH(QVariantMap, values);
    QFETCH(QVariantMap, states);
    QFETCH(bool, overwrite);
    QFETCH(Outcome, outcome);
    QFETCH(QString, stored);
    QFETCH(QString, fields);
    QFETCH(QStringList, conflicts);

    const RecordSave::Loaded loaded = loadNow(1);
    QVERIFY(loaded.stored);
    const RecordSave::Typed typed = typeOver(loaded, values, states);
    std::unique_ptr<RefusedInsert> refused;
    if (meanwhile == "refuse") {
        refused = std::make_unique<RefusedInsert>(database, "fields");
        QVERIFY2(refused->isActive(), qPrintable(refused->lastError()));
    } else if (!meanwhile.isEmpty()) {
        QCOMPARE(run(meanwhile), QString("done"));
    }
    const qlonglong trailBefore = trailRows();

    RecordSave save("annuaires", 1, "cmartel");
    QCOMPARE(save.save(loaded, typed, overwrite), outcome);
    QCOMPARE(conflictRows(save.conflicts()), conflicts);
    QCOMPARE(storedRow(1), stored);
    QCOMPARE(statesOf(1), fields);
    switch (outcome) {
    case Outcome::Saved:
        compareWithStored(save.written(), 1);
        break;
    case Outcome::Locked:
        QVERIFY(save.written().review.locked());
        QVERIFY(!save.written().review.lockedLogin.isEmpty());
        QCOMPARE(trailRows(), trailBefore);
        break;
    case Outcome::Refused:
        QVERIFY2(save.lastError().isValid(), "a refusal says why");
        QCOMPARE(trailRows(), trailBefore);
        break;
    default:
        QCOMPARE(trailRows(), trailBefore);
        break;
    }
}

void TestRecordSave::aNewRecordIsWrittenWholeWithItsStates()
{
    // Another client's record deleted meanwhile: its id is never given again.
    QCOMPARE(run("delete"), QString("done"));
    const RecordSave::Loaded loaded = newRecord();
    const RecordSave::Typed typed = typeOver(loaded, {{"nom", "Blanc"}, {"ville", "Nice"}}, {{"nom", 1}});
    RecordSave save("annuaires", 1, "cmartel");
    QCOMPARE(save.save(loaded, typed), Outcome::Saved);
    const int id = save.attemptedId();
    QVERIFY(id > 1);
    QCOMPARE(storedRow(id), QString("Blanc|Nice"));
    // Every field of the form has its state, those left alone "to do".
    QCOMPARE(statesOf(id), QString("nom|1,ville|0"));
    compareWithStored(save.written(), id);
    QCOMPARE(save.written().name, RecordNames::of("annuaires", id));
}

void TestRecordSave::aCutCommitLandedWhenAllItWroteIsThere_data()
{
    QTest::addColumn<bool>("fresh");
    QTest::addColumn<QString>("since"); // what the other client did after the save
    QTest::addColumn<bool>("landed");

    QTest::newRow("a record, as written") << false << QString() << true;
    QTest::newRow("a record, its value changed since")
        << false << "UPDATE annuaires SET ville = 'Nice' WHERE id = 1" << false;
    QTest::newRow("a record, its state gone since")
        << false << "DELETE FROM fields WHERE table_name = 'annuaires' AND field_name = 'ville'" << false;
    QTest::newRow("a new record, as written") << true << QString() << true;
    QTest::newRow("a new record, gone since") << true << "DELETE FROM annuaires" << false;
}

void TestRecordSave::aCutCommitLandedWhenAllItWroteIsThere()
{
    QFETCH(bool, fresh);
    QFETCH(QString, since);
    QFETCH(bool, landed);

    const RecordSave::Loaded loaded = fresh ? newRecord() : loadNow(1);
    const RecordSave::Typed typed = typeOver(loaded, {{"nom", "Martel"}, {"ville", "Paris"}}, {{"ville", -1}});
    RecordSave save("annuaires", 1, "cmartel");
    QCOMPARE(save.save(loaded, typed), Outcome::Saved);
    if (!since.isEmpty())
        QCOMPARE(run(since), QString("done"));
    bool there = !landed;
    QSqlError error;
    QVERIFY2(RecordSave::landed("annuaires", typed, save.attemptedId(), loaded.stored, &there, &error),
             qPrintable(error.text()));
    QCOMPARE(there, landed);
}

void TestRecordSave::aCutStepLandedWhenItsMarkIsThere_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("taken"); // what this client's step did: nothing when empty

    QTest::newRow("verify, taken") << "verify"
                                   << "verify";
    QTest::newRow("verify, not taken") << "verify" << QString();
    QTest::newRow("lock, taken") << "lock"
                                 << "lock";
    QTest::newRow("lock, not taken") << "lock" << QString();
    QTest::newRow("question, asked") << "ask"
                                     << "Pourquoi ?";
    QTest::newRow("question, not asked") << "ask" << QString();
    QTest::newRow("question, another asked") << "ask"
                                             << "Autre chose ?";
}

void TestRecordSave::aCutStepLandedWhenItsMarkIsThere()
{
    QFETCH(QString, step);
    QFETCH(QString, taken);

    const QSqlDatabase db = QSqlDatabase::database();
    QSqlError error;
    bool landed = false;
    if (step == "ask") {
        FieldQuestions::Question before;
        QVERIFY(FieldQuestions::read(db, "annuaires", 1, "nom", &before, &error));
        if (!taken.isEmpty()) {
            FieldQuestions questions("annuaires", 1, "cmartel");
            QCOMPARE(questions.act(FieldQuestions::Action::Ask, 1, "nom", "nom", taken), FieldQuestions::Outcome::Done);
        }
        // The step said "Pourquoi ?", as typed with its spaces.
        QVERIFY2(FieldQuestions::stepLanded(db, "annuaires", 1, "nom", before, FieldQuestions::Action::Ask,
                                            " Pourquoi ? ", &landed, &error),
                 qPrintable(error.text()));
        QCOMPARE(landed, taken == "Pourquoi ?");
        return;
    }
    RecordReviews::Review before;
    QVERIFY(RecordReviews::read(db, "annuaires", 1, &before, &error));
    if (!taken.isEmpty()) {
        RecordReviews reviews("annuaires", 1, "cmartel");
        const RecordReviews::Outcome outcome = step == "lock" ? reviews.lock(1) : reviews.verify(1, {{"nom", "nom"}});
        QVERIFY2(outcome == RecordReviews::Outcome::Done, qPrintable(reviews.refusal() + reviews.lastError().text()));
    }
    QVERIFY2(RecordReviews::stepLanded(db, "annuaires", 1, before, &landed, &error), qPrintable(error.text()));
    QCOMPARE(landed, !taken.isEmpty());
}

CARDINE_TEST_MAIN_WITH_OTHER_USER(TestRecordSave)
#include "tst_recordsave.moc"
