#include "browse/annuairetablewidget.h"
#include "databasetest.h"
#include "fields/fieldlistwidget.h"
#include "fields/stringfieldwidget.h"
#include "guitest.h"
#include "list/sqltablemodel.h"
#include "listwait.h"
#include "peoplefixture.h"
#include "refusedinsert.h"
#include "sqlrows.h"
#include "store/currentuser.h"
#include "store/sqlhelper.h"
#include "store/valuetext.h"
#include "study/audittrail.h"

#include <QDateTime>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

// Who the trail names for this test's writes: the session's account on a
// server, the login Cardine declares on SQLite.
QString login()
{
    return TestDatabase::isSqlite() ? QStringLiteral("alice") : TestDatabase::user();
}

// Rows of auditRows(), with the user and login of this test's writes.
QStringList rows(const QStringList &rows)
{
    QStringList named;
    for (const QString &row : rows)
        named << row + "|7|" + login();
    return named;
}

// action|field|old|new|old state|new state|user|login, in the trail's order.
QStringList auditRows(int recordId)
{
    return queryRows(
        QString("SELECT action, field_name, old_value, new_value, old_state, new_state, user_id, user_login "
                "FROM audit_trail WHERE table_name='annuaires' AND record_id='%1' ORDER BY id")
            .arg(recordId));
}

QStringList storedStates(int recordId)
{
    QStringList states = queryRows(QString("SELECT field_name, state FROM fields WHERE table_name='annuaires' "
                                           "AND field_id='%1'")
                                       .arg(recordId));
    states.sort();
    return states;
}

// Everything a write may touch, to tell that a refused one left it alone.
QStringList everything()
{
    QStringList all = queryRows("SELECT id, nom, ville FROM annuaires") + queryRows("SELECT * FROM fields")
        + queryRows("SELECT table_nom, table_id, utilisateur_id FROM table_monitors")
        + queryRows("SELECT COUNT(*) FROM audit_trail");
    all.sort();
    return all;
}

} // namespace

class TestAuditTrail : public DatabaseTest
{
    Q_OBJECT
private slots:
    void init();

    void everyWriteLeavesItsRows_data();
    void everyWriteLeavesItsRows();
    void refusedTrailLeavesEverythingAsItWas_data();
    void refusedTrailLeavesEverythingAsItWas();
    void teamAccountNeedsNoRightOnTheTrail_data();
    void teamAccountNeedsNoRightOnTheTrail();

private:
    // The caller's script answers the boxes: the delete's question first.
    void write(const QString &kind);
    static void answerDeleteQuestion(ModalScript &script, const QString &kind);
};

void TestAuditTrail::init()
{
    QVERIFY_DB(database,
               seed({
                   "INSERT INTO utilisateurs (id, pseudo) VALUES (1, 'cmartel')",
                   "INSERT INTO utilisateurs (id, pseudo) VALUES (7, 'alice')",
                   "INSERT INTO annuaires (id, nom, ville) VALUES (1, 'Martel', 'Lyon')",
                   "INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('annuaires', 'nom', '1', 1)",
                   "INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('annuaires', 'ville', '1', 0)",
               }));
    // The fixture's own rows are no part of what the tests look at.
    QVERIFY2(database.exec("DELETE FROM audit_trail"), qPrintable(database.lastError()));
    CurrentUser::set(7, "alice");
}

void TestAuditTrail::answerDeleteQuestion(ModalScript &script, const QString &kind)
{
    if (kind == "delete")
        script.then(
            "the question", [](QWidget *w) { return qobject_cast<QMessageBox *>(w); },
            [](QWidget *w) { qobject_cast<QMessageBox *>(w)->button(QMessageBox::Yes)->click(); });
}

// Each kind of write the program makes, as the user makes it.
void TestAuditTrail::write(const QString &kind)
{
    if (kind == "tag" || kind == "untag" || kind == "delete") {
        People people;
        people.select(1);
        if (kind == "tag")
            people.addTag();
        else if (kind == "untag")
            people.remTag();
        else
            people.remRecord();
        return;
    }
    PersonFields form;
    if (kind == "insert") {
        form.load(SqlHelper::emptyRecord("annuaires"));
        form.setFieldValue("nom", "Roux");
        form.stateButton("nom")->click();
    } else {
        form.load("annuaires", 1);
        if (kind == "update of one column")
            form.setFieldValue("ville", "Paris");
        if (kind == "state change only")
            form.stateButton("ville")->click();
        // To do, valid, error, then not applicable.
        if (kind == "set not applicable") {
            for (int i = 0; i < 3; ++i)
                form.stateButton("ville")->click();
        }
        if (kind == "value change of a field not applicable")
            form.setFieldValue("ville", "Paris");
        if (kind == "value change of a valid field" || kind == "value and state of a valid field")
            form.setFieldValue("nom", "Roux");
        if (kind == "value and state of a valid field")
            form.stateButton("nom")->click();
    }
    form.save();
}

void TestAuditTrail::everyWriteLeavesItsRows_data()
{
    QTest::addColumn<int>("recordId");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("statesAfter");

    // One row per changed column, a state being a column of its own.
    const QStringList loaded = {"nom|1", "ville|0"};
    QTest::newRow("insert") << 2 << QStringList{"insert|nom||Roux||", "state|nom||||1", "state|ville||||0"}
                            << QStringList{"nom|1", "ville|0"};
    QTest::newRow("update of one column") << 1 << QStringList{"update|ville|Lyon|Paris||"} << loaded;
    QTest::newRow("state change only") << 1 << QStringList{"state|ville|||0|1"} << QStringList{"nom|1", "ville|1"};
    // The validation was of the old value: it drops, and the trail says so.
    QTest::newRow("value change of a valid field")
        << 1 << QStringList{"update|nom|Martel|Roux||", "state|nom|||1|0"} << QStringList{"nom|0", "ville|0"};
    QTest::newRow("value and state of a valid field")
        << 1 << QStringList{"update|nom|Martel|Roux||", "state|nom|||1|-1"} << QStringList{"nom|-1", "ville|0"};
    QTest::newRow("set not applicable") << 1 << QStringList{"state|ville|||0|2"} << QStringList{"nom|1", "ville|2"};
    // "Does not apply" was said of the old value, as a validation is.
    QTest::newRow("value change of a field not applicable")
        << 1 << QStringList{"update|ville|Lyon|Paris||", "state|ville|||2|0"} << QStringList{"nom|1", "ville|0"};
    QTest::newRow("delete") << 1
                            << QStringList{"delete|nom|Martel|||", "delete|ville|Lyon|||", "state|nom|||1|",
                                           "state|ville|||0|"}
                            << QStringList();
    QTest::newRow("tag") << 1 << QStringList{"tag|||||"} << loaded;
    QTest::newRow("untag") << 1 << QStringList{"untag|||||"} << loaded;
}

void TestAuditTrail::everyWriteLeavesItsRows()
{
    QFETCH(int, recordId);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, statesAfter);
    expected = rows(expected);
    if (QByteArray(QTest::currentDataTag()) == "untag")
        QVERIFY(database.exec("INSERT INTO table_monitors (id, table_nom, table_id, utilisateur_id) "
                              "VALUES (1, 'annuaires', '1', 7)")
                && database.exec("DELETE FROM audit_trail"));
    if (QByteArray(QTest::currentDataTag()) == "value change of a field not applicable")
        QVERIFY(database.exec("UPDATE fields SET state = 2 WHERE field_name = 'ville'")
                && database.exec("DELETE FROM audit_trail"));

    // The server's clock, in UTC: within the minute around the write.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-60);
    ModalScript script;
    answerDeleteQuestion(script, QTest::currentDataTag());
    write(QTest::currentDataTag());
    QVERIFY2(script.done() && script.unexpected().isEmpty(), qPrintable(script.report()));
    const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(60);

    QStringList written = auditRows(recordId);
    // A delete's rows come in the order the engine finds them.
    if (QByteArray(QTest::currentDataTag()) == "delete") {
        written.sort();
        expected.sort();
    }
    QCOMPARE(written, expected);
    QCOMPARE(storedStates(recordId), statesAfter);
    QSqlQuery times;
    QVERIFY_SQL(times, exec("SELECT changed_at FROM audit_trail"));
    while (times.next()) {
        const QDateTime when = ValueText::utcTime(times.value(0));
        QVERIFY2(when >= before && when <= after,
                 qPrintable(times.value(0).toString() + " read as " + when.toString(Qt::ISODateWithMs)));
    }
    // Nothing else went to the trail.
    QCOMPARE(TestDatabase::scalar("SELECT COUNT(*) FROM audit_trail").toLongLong(), qlonglong(expected.size()));
}

void TestAuditTrail::refusedTrailLeavesEverythingAsItWas_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("insert") << "insert";
    QTest::newRow("update") << "value change of a valid field";
    QTest::newRow("state") << "state change only";
    QTest::newRow("delete") << "delete";
    QTest::newRow("tag") << "tag";
    QTest::newRow("untag") << "untag";
}

void TestAuditTrail::refusedTrailLeavesEverythingAsItWas()
{
    QFETCH(QString, kind);
    if (kind == "untag")
        QVERIFY(database.exec("INSERT INTO table_monitors (id, table_nom, table_id, utilisateur_id) "
                              "VALUES (1, 'annuaires', '1', 7)"));
    const QStringList before = everything();
    QString shown;
    {
        RefusedInsert refused(database, "audit_trail");
        QVERIFY2(refused.isActive(), qPrintable(refused.lastError()));
        ModalScript script;
        answerDeleteQuestion(script, kind);
        script.then(
            "the failure", [](QWidget *w) { return qobject_cast<QMessageBox *>(w); },
            [&shown](QWidget *w) {
                auto *box = qobject_cast<QMessageBox *>(w);
                shown = box->text() + "\n" + box->detailedText();
                ModalScript::close(w);
            });
        if (kind == "untag") {
            // The fixture's tag is there already: write() would add it twice.
            People people;
            people.select(1);
            people.remTag();
        } else {
            write(kind);
        }
        QVERIFY2(script.done(), qPrintable(script.report()));
    }
    QVERIFY2(!shown.isEmpty(), "the user was not told");
    QCOMPARE(everything(), before);
}

void TestAuditTrail::teamAccountNeedsNoRightOnTheTrail_data()
{
    onlyOn(PostgreSql, "needs an account that may grant rights to a role (the test server's PostgreSQL one)");
}

void TestAuditTrail::teamAccountNeedsNoRightOnTheTrail()
{
    // The team's grants (TeamRoles), to a role this session then takes.
    const QString role = QString("cardine_team_%1").arg(QCoreApplication::applicationPid());
    for (const QString &statement :
         {"CREATE ROLE " + role + " NOLOGIN", "GRANT USAGE ON SCHEMA public TO " + role,
          "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO " + role,
          "REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON audit_trail, record_reviews FROM " + role, "SET ROLE " + role})
        QVERIFY2(database.exec(statement), qPrintable(database.lastError()));
    const auto dropRole = qScopeGuard([this, role] {
        database.exec("RESET ROLE");
        database.exec("DROP OWNED BY " + role);
        database.exec("DROP ROLE " + role);
    });

    ModalScript script;
    answerDeleteQuestion(script, "delete");
    for (const char *kind : {"insert", "value change of a valid field", "state change only", "tag", "delete"})
        write(kind);
    QVERIFY2(script.done() && script.unexpected().isEmpty(), qPrintable(script.report()));
    const QStringList actions{"insert", "state",  "state",  "update", "state", "state",
                              "tag",    "delete", "delete", "state",  "state", "untag"};
    QCOMPARE(queryRows("SELECT action FROM audit_trail ORDER BY id"), actions);

    // It writes no row of the trail itself, nor changes one.
    QSqlQuery query;
    QVERIFY(!query.exec("INSERT INTO audit_trail (table_name, record_id, action) VALUES ('annuaires', '1', 'update')"));
    QVERIFY(!query.exec("UPDATE audit_trail SET user_login = 'quelqu''un'"));
    QVERIFY(!query.exec("DELETE FROM audit_trail"));
    QCOMPARE(TestDatabase::scalar("SELECT COUNT(*) FROM audit_trail").toLongLong(), qlonglong(actions.size()));
}

QTEST_MAIN(TestAuditTrail)
#include "tst_audittrail.moc"
