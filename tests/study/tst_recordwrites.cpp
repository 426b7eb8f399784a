#include "browse/annuairetablewidget.h"
#include "databasetest.h"
#include "fields/fieldlistwidget.h"
#include "fields/saveconflictdialog.h"
#include "fields/stringfieldwidget.h"
#include "guitest.h"
#include "list/sqltablemodel.h"
#include "listwait.h"
#include "otheruser.h"
#include "peoplefixture.h"
#include "sqlrows.h"
#include "store/currentuser.h"
#include "store/recordids.h"
#include "store/sqlhelper.h"
#include "study/audittrail.h"
#include "study/recordwrites.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

QStringList trail()
{
    return queryRows("SELECT table_name, record_id, action, field_name, old_value, new_value, old_state, new_state, "
                     "user_id FROM audit_trail ORDER BY id");
}

QStringList trailOf(int id)
{
    return queryRows(QString("SELECT action, field_name, old_value, new_value, old_state, new_state FROM audit_trail "
                             "WHERE table_name='annuaires' AND record_id='%1' ORDER BY id")
                         .arg(id));
}

QStringList tagsOf(int id)
{
    return queryRows(
        QString("SELECT utilisateur_id FROM table_monitors WHERE table_nom='annuaires' AND table_id='%1'").arg(id));
}

int addPerson(const QString &name)
{
    PersonFields form;
    form.load(SqlHelper::emptyRecord("annuaires"));
    form.setFieldValue("nom", name);
    if (!form.save())
        return 0;
    return form.record().value("id").toInt();
}

} // namespace

class TestRecordWrites : public DatabaseTest
{
    Q_OBJECT
private slots:
    void init();

    void deletedIdsAreNeverGivenAgain_data();
    void deletedIdsAreNeverGivenAgain();
    void saveAsNewAfterAnotherUsersDeleteTakesANewId();
    void aNodeTakesIdsOfItsShare_data();
    void aNodeTakesIdsOfItsShare();
    void writesOnARecordDeletedMeanwhileWriteNothing_data();
    void writesOnARecordDeletedMeanwhileWriteNothing();
    void untagOfATagAlreadyRemovedSaysSo();
    void deleteKeepsWhatTheRecordHeldWhenItWent();
    void theSameChangeByTwoUsersIsNoConflict();
    void trailReplaysToTheTables();
    void aStateStoredWhileTheSaveWaitsIsSeen_data();
    void aStateStoredWhileTheSaveWaitsIsSeen();
};

// Another client holds the record and stores a state while this save waits
// for it: the save must find that state, not the states from before its
// wait, or it would add a second row for the field.
void TestRecordWrites::aStateStoredWhileTheSaveWaitsIsSeen_data()
{
    onlyOn(Servers, "an SQLite file takes its writers in turn from their start");
}

void TestRecordWrites::aStateStoredWhileTheSaveWaitsIsSeen()
{
    PersonFields form;
    form.load("annuaires", 2);
    form.fieldWidget("ville")->setState(-1);

    QSqlQuery holder(TestDatabase::openOther("holder"));
    QVERIFY_SQL(holder, exec(TestDatabase::driver() == "QPSQL" ? "BEGIN" : "START TRANSACTION"));
    QVERIFY_SQL(holder, exec("SELECT id FROM annuaires WHERE id = 2 FOR UPDATE"));
    QVERIFY_SQL(holder,
                exec("INSERT INTO fields (table_name, field_name, field_id, state) "
                     "VALUES ('annuaires', 'ville', '2', 1)"));
    QTimer::singleShot(400, [&holder] { holder.exec("COMMIT"); });

    ModalScript script;
    QString theirs;
    script.then("the conflict", dialogWith<SaveConflictDialog>(), [&theirs](QWidget *w) {
        theirs = w->findChild<QLabel *>("conflictMessage")->text();
        w->findChild<QPushButton *>("backButton")->click();
    });
    QVERIFY(!form.save());
    QVERIFY2(script.done(), qPrintable(script.report()));
    QCOMPARE(queryRows("SELECT state FROM fields WHERE table_name='annuaires' AND field_id='2'"), QStringList{"1"});
    holder = QSqlQuery();
    TestDatabase::closeOther("holder");
}

void TestRecordWrites::init()
{
    QVERIFY_DB(database,
               seed({
                   "INSERT INTO utilisateurs (id, pseudo) VALUES (1, 'cmartel')",
                   "INSERT INTO utilisateurs (id, pseudo) VALUES (2, 'alice')",
                   "INSERT INTO annuaires (id, nom, ville) VALUES (1, 'Martel', 'Lyon')",
                   "INSERT INTO annuaires (id, nom, ville) VALUES (2, 'Roux', 'Paris')",
                   "INSERT INTO annuaires (id, nom, ville) VALUES (3, 'Blanc', 'Nice')",
                   "INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('annuaires', 'nom', '1', 1)",
                   "INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('annuaires', 'ville', '1', 0)",
               }));
    // The fixture's own rows are no part of what the tests look at.
    QVERIFY2(database.exec("DELETE FROM audit_trail"), qPrintable(database.lastError()));
    CurrentUser::set(1, "cmartel");
}

void TestRecordWrites::deletedIdsAreNeverGivenAgain_data()
{
    QTest::addColumn<bool>("byTheOther");
    QTest::newRow("deleted here") << false;
    QTest::newRow("deleted by another user") << true;
}

void TestRecordWrites::deletedIdsAreNeverGivenAgain()
{
    QFETCH(bool, byTheOther);
    OtherUser other(database);
    QVERIFY(other.isReady());
    // The highest record goes, with its history.
    if (byTheOther) {
        QCOMPARE(other.send("delete annuaires 3"), QString("done"));
    } else {
        RecordWrites writes("annuaires", 1, "cmartel");
        QList<int> missing;
        QCOMPARE(writes.remove({3}, &missing), RecordWrites::Outcome::Done);
    }
    const QStringList pastOfThree = trailOf(3);
    QCOMPARE(pastOfThree.size(), 2);

    const int mine = addPerson("Nouveau");
    QCOMPARE(mine, 4);
    QCOMPARE(trailOf(4), QStringList({"insert|nom||Nouveau||", "state|nom||||0", "state|ville||||0"}));
    QCOMPARE(other.send("open annuaires new nom"), QString("done"));
    QCOMPARE(other.send("set nom Autre"), QString("done"));
    QCOMPARE(other.send("save"), QString("saved 5"));
    QCOMPARE(trailOf(3), pastOfThree);
}

void TestRecordWrites::aNodeTakesIdsOfItsShare_data()
{
    QTest::addColumn<qlonglong>("above");
    QTest::addColumn<qlonglong>("step");
    QTest::addColumn<qlonglong>("offset");
    QTest::addColumn<qlonglong>("next");
    QTest::newRow("one server") << 10LL << 1LL << 1LL << 11LL;
    QTest::newRow("empty table, node 2 of 3") << 0LL << 3LL << 2LL << 2LL;
    QTest::newRow("node 1 of 3") << 10LL << 3LL << 1LL << 13LL;
    QTest::newRow("node 2 of 3, next is its own") << 10LL << 3LL << 2LL << 11LL;
    QTest::newRow("node 3 of 3") << 10LL << 3LL << 3LL << 12LL;
    QTest::newRow("node 3 of 3, highest is its own") << 12LL << 3LL << 3LL << 15LL;
    QTest::newRow("offset above the step is ignored") << 10LL << 3LL << 5LL << 13LL;
}

void TestRecordWrites::aNodeTakesIdsOfItsShare()
{
    QFETCH(qlonglong, above);
    QFETCH(qlonglong, step);
    QFETCH(qlonglong, offset);
    QFETCH(qlonglong, next);
    QCOMPARE(RecordIds::nextOf(above, step, offset), next);
    if (TestDatabase::driver() != "QMYSQL" || QByteArray(QTest::currentDataTag()) != "node 2 of 3, next is its own")
        return;
    // What a Galera node's session is set to, read by the save itself.
    QVERIFY(database.exec("SET SESSION auto_increment_increment = 3, auto_increment_offset = 2"));
    const int id = addPerson("Nouveau");
    QVERIFY(database.exec("SET SESSION auto_increment_increment = 1, auto_increment_offset = 1"));
    QCOMPARE(id, int(RecordIds::nextOf(3, 3, 2)));
}

void TestRecordWrites::saveAsNewAfterAnotherUsersDeleteTakesANewId()
{
    OtherUser other(database);
    QVERIFY(other.isReady());
    PersonFields form;
    form.load("annuaires", 3);
    form.setFieldValue("ville", "Menton");
    QCOMPARE(other.send("delete annuaires 3"), QString("done"));

    ModalScript script;
    script.then("the conflict", dialogWith<SaveConflictDialog>(),
                [](QWidget *w) { w->findChild<QPushButton *>("keepMineButton")->click(); });
    QVERIFY(form.save());
    QVERIFY2(script.done(), qPrintable(script.report()));
    QCOMPARE(form.record().value("id").toInt(), 4);
    QCOMPARE(queryRows("SELECT id, nom, ville FROM annuaires WHERE nom='Blanc'"), QStringList{"4|Blanc|Menton"});
    QCOMPARE(queryRows("SELECT COUNT(*) FROM annuaires WHERE id=3"), QStringList{"0"});
    QCOMPARE(trailOf(4).value(0).section('|', 0, 0), QString("insert"));
    QCOMPARE(trailOf(3).size(), 2);
}

void TestRecordWrites::writesOnARecordDeletedMeanwhileWriteNothing_data()
{
    QTest::addColumn<QString>("write");
    QTest::newRow("tag") << "tag";
    QTest::newRow("untag") << "untag";
    QTest::newRow("delete") << "delete";
    QTest::newRow("save") << "save";
}

void TestRecordWrites::writesOnARecordDeletedMeanwhileWriteNothing()
{
    QFETCH(QString, write);
    if (write == "untag")
        QVERIFY(database.exec("INSERT INTO table_monitors (id, table_nom, table_id, utilisateur_id) "
                              "VALUES (1, 'annuaires', '2', 1)"));
    OtherUser other(database);
    QVERIFY(other.isReady());
    People people;
    people.select(2);
    PersonFields form;
    form.load("annuaires", 2);
    form.setFieldValue("ville", "Rouen");

    QCOMPARE(other.send("delete annuaires 2"), QString("done"));
    const QStringList before = trail();
    QString said;
    ModalScript script;
    if (write == "save") {
        script.then("the conflict", dialogWith<SaveConflictDialog>(), [&said](QWidget *w) {
            said = w->findChild<QLabel *>("conflictMessage")->text();
            w->findChild<QPushButton *>("backButton")->click();
        });
        QVERIFY(!form.save());
    } else {
        script.then("what happened", anyMessageBox(), readAndClose(&said));
        if (write == "tag")
            people.addTag();
        else if (write == "untag")
            people.remTag();
        else
            people.remRecord();
    }
    QVERIFY2(script.done() && script.unexpected().isEmpty(), qPrintable(script.report()));
    QVERIFY2(said.contains(write == "save" ? "supprimé cet enregistrement"
                                           : "« Roux » a été supprimé par un autre "
                                             "utilisateur"),
             qPrintable(said));
    QCOMPARE(trail(), before);
    QCOMPARE(tagsOf(2), QStringList());
    QCOMPARE(queryRows("SELECT COUNT(*) FROM annuaires WHERE id=2"), QStringList{"0"});
    if (write != "save")
        QVERIFY(!people.lists(2));
}

void TestRecordWrites::untagOfATagAlreadyRemovedSaysSo()
{
    QVERIFY(database.exec("INSERT INTO table_monitors (id, table_nom, table_id, utilisateur_id) "
                          "VALUES (1, 'annuaires', '1', 1)"));
    OtherUser sameUserElsewhere(database, 1, "cmartel");
    QVERIFY(sameUserElsewhere.isReady());
    People people;
    people.select(1);
    QCOMPARE(sameUserElsewhere.send("untag annuaires 1"), QString("done"));
    const QStringList before = trail();

    QString said;
    ModalScript script;
    script.then("what happened", anyMessageBox(), readAndClose(&said));
    people.remTag();
    QVERIFY2(script.done() && script.unexpected().isEmpty(), qPrintable(script.report()));
    QVERIFY2(said.contains("déjà plus « Martel »"), qPrintable(said));
    QCOMPARE(trail(), before);
    // Once, by the desktop that removed it.
    QCOMPARE(queryRows("SELECT COUNT(*) FROM audit_trail WHERE action='untag'"), QStringList{"1"});
}

void TestRecordWrites::deleteKeepsWhatTheRecordHeldWhenItWent()
{
    OtherUser other(database);
    QVERIFY(other.isReady());
    People people;
    people.select(1);
    QString answer;
    ModalScript script;
    // While this user reads the question, the other one saves the record.
    script.then("the question", anyMessageBox(), [&](QWidget *w) {
        for (const char *command : {"open annuaires 1 nom,ville", "set ville Grenoble", "state ville -1", "save"})
            answer += other.send(command);
        qobject_cast<QMessageBox *>(w)->button(QMessageBox::Yes)->click();
    });
    people.remRecord();
    QVERIFY2(script.done() && script.unexpected().isEmpty(), qPrintable(script.report()));
    QCOMPARE(answer, QString("donedonedonesaved 1"));
    // The delete's rows come in the order the engine finds them.
    QStringList written = trailOf(1);
    std::sort(written.begin() + 2, written.end());
    QCOMPARE(written,
             QStringList({"update|ville|Lyon|Grenoble||", "state|ville|||0|-1", "delete|nom|Martel|||",
                          "delete|ville|Grenoble|||", "state|nom|||1|", "state|ville|||-1|"}));
}

void TestRecordWrites::theSameChangeByTwoUsersIsNoConflict()
{
    OtherUser other(database);
    QVERIFY(other.isReady());
    PersonFields form;
    form.load("annuaires", 1);
    QString answer;
    for (const char *command : {"open annuaires 1 nom,ville", "set ville Paris", "state ville 1", "save"})
        answer += other.send(command);
    QCOMPARE(answer, QString("donedonedonesaved 1"));
    // The same value and state, and a field the other did not touch.
    form.setFieldValue("ville", "Paris");
    form.stateButton("ville")->click();
    form.setFieldValue("nom", "Martel-Roux");
    ModalScript script;
    QVERIFY(form.save());
    QVERIFY2(script.done() && script.unexpected().isEmpty(), qPrintable(script.report()));
    QCOMPARE(trailOf(1),
             QStringList({"update|ville|Lyon|Paris||", "state|ville|||0|1", "update|nom|Martel|Martel-Roux||",
                          "state|nom|||1|0"}));
    QCOMPARE(queryRows("SELECT nom, ville FROM annuaires WHERE id=1"), QStringList{"Martel-Roux|Paris"});
}

void TestRecordWrites::trailReplaysToTheTables()
{
    QVERIFY(database.exec("DELETE FROM fields") && database.exec("DELETE FROM annuaires"));
    OtherUser a(database, 1, "cmartel");
    OtherUser b(database, 2, "alice");
    QVERIFY(a.isReady() && b.isReady());
    // Two desktops taking turns: new records, edits of the same ones (a
    // conflict the second one backs out of), states, tags, deletes.
    const QList<QPair<OtherUser *, QString>> script = {
        {&a, "open annuaires new nom,ville,prenom"},
        {&a, "set nom Martel"},
        {&a, "set ville Lyon"},
        {&a, "state nom 1"},
        {&a, "save"},
        {&b, "open annuaires new nom,ville"},
        {&b, "set nom Roux"},
        {&b, "save"},
        {&b, "open annuaires new nom"},
        {&b, "set nom Blanc"},
        {&b, "state nom -1"},
        {&b, "save"},
        {&a, "open annuaires 2 nom,ville"},
        {&b, "open annuaires 2 nom,ville"},
        {&a, "set ville Paris"},
        {&a, "state ville 1"},
        {&a, "save"},
        {&b, "set ville Nantes"},
        {&b, "save"},
        {&b, "tag annuaires 1"},
        {&a, "tag annuaires 2"},
        {&a, "tag annuaires 3"},
        {&b, "open annuaires 1 nom,prenom"},
        {&b, "set prenom Claire"},
        {&b, "state nom 0"},
        {&b, "save"},
        {&a, "untag annuaires 2"},
        {&b, "delete annuaires 3"},
        {&a, "open annuaires new nom"},
        {&a, "set nom Noir"},
        {&a, "save"},
        {&a, "open annuaires 1 ville"},
        {&a, "set ville Villeurbanne"},
        {&a, "save"},
        {&b, "tag annuaires 4"},
    };
    QStringList answers;
    for (const auto &[user, command] : script)
        answers << user->send(command);
    QVERIFY2(answers.filter("no answer").isEmpty() && answers.filter("failed").isEmpty(),
             qPrintable(answers.join("\n")));
    QVERIFY2(answers.contains("saved 4"), qPrintable(answers.join("\n")));

    // The trail in its order, from nothing.
    QMap<QString, QMap<QString, QString>> values;
    QMap<QString, QMap<QString, int>> states;
    QSet<QString> tags;
    QSqlQuery query;
    QVERIFY_SQL(query,
                exec("SELECT record_id, action, field_name, new_value, new_state, user_id FROM audit_trail "
                     "WHERE table_name='annuaires' ORDER BY id"));
    while (query.next()) {
        const QString id = query.value(0).toString();
        const QString action = query.value(1).toString();
        const QString field = query.value(2).toString();
        if (action == "insert" || action == "update" || action == "state") {
            if (action == "insert")
                values[id];
            if (action != "state" && !field.isEmpty())
                values[id][field] = query.value(3).toString();
            if (!query.value(4).isNull())
                states[id][field] = query.value(4).toInt();
            else if (action == "state")
                states[id].remove(field);
        } else if (action == "delete") {
            values.remove(id);
            states.remove(id);
            for (const QString &tag : QSet<QString>(tags))
                if (tag.startsWith(id + "/"))
                    tags.remove(tag);
        } else if (action == "tag") {
            tags.insert(id + "/" + query.value(5).toString());
        } else if (action == "untag") {
            tags.remove(id + "/" + query.value(5).toString());
        }
    }
    QStringList replayed;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        QStringList line{it.key()};
        for (const char *column : {"nom", "prenom", "ville"})
            line << it.value().value(column);
        replayed << line.join('|');
    }
    QStringList stored = queryRows("SELECT id, nom, prenom, ville FROM annuaires ORDER BY id");
    for (QString &line : stored)
        line = line.section('|', 0, 0) + "|" + line.section('|', 1);
    replayed.sort();
    stored.sort();
    QCOMPARE(stored, replayed);

    QStringList replayedStates;
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        for (auto field = it.value().cbegin(); field != it.value().cend(); ++field) {
            if (field.value() != 0)
                replayedStates << QString("%1|%2|%3").arg(it.key(), field.key()).arg(field.value());
        }
    }
    QStringList storedStates =
        queryRows("SELECT field_id, field_name, state FROM fields WHERE table_name='annuaires' AND state <> 0");
    replayedStates.sort();
    storedStates.sort();
    QCOMPARE(storedStates, replayedStates);

    QStringList replayedTags = tags.values();
    QStringList storedTags =
        queryRows("SELECT table_id, utilisateur_id FROM table_monitors WHERE table_nom='annuaires'");
    for (QString &tag : storedTags)
        tag.replace('|', '/');
    replayedTags.sort();
    storedTags.sort();
    QCOMPARE(storedTags, replayedTags);
}

CARDINE_TEST_MAIN_WITH_OTHER_USER(TestRecordWrites)
#include "tst_recordwrites.moc"
