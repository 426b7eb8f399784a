#include "recruitmentfixture.h"
#include "study/homeitems.h"
#include "testdatabase.h"

#include <QSqlQuery>
#include <QtTest>

namespace {

// The study's people: Marc Roux, the sponsor's monitor, staff of no
// centre; Claire Durand, staff of centre 1; Bruno Leroy, of centre 2;
// a local user (the file's own row) of no centre.
const QStringList &people()
{
    static const QStringList statements{
        "INSERT INTO annuaires (id, nom, prenom) VALUES (7, 'Durand', 'Claire'), (8, 'Roux', 'Marc'), "
        "(9, 'Leroy', 'Bruno')",
        "INSERT INTO utilisateurs (id, pseudo, annuaire_id) VALUES (1, 'local', NULL), (2, 'cdurand', 7), "
        "(3, 'mroux', 8), (4, 'bleroy', 9)",
    };
    return statements;
}

QString questionRow(int id, const QString &table, int record, const QString &field, int status, const QString &askedBy,
                    const QString &login, int day)
{
    const QString when = QString("'2026-06-%1 09:00:00.000'").arg(day, 2, 10, QChar('0'));
    return QString("(%1, '%2', %3, '%4', '%4 (libellé)', %5, %6, %7, %8, %8)")
        .arg(id)
        .arg(table)
        .arg(record)
        .arg(field)
        .arg(status)
        .arg(askedBy, login.isEmpty() ? QString("NULL") : "'" + login + "'", when);
}

QStringList questionsOf(const HomeItems::Part<HomeItems::Question> &part)
{
    QStringList rows;
    for (const HomeItems::Question &question : part.rows)
        rows << QString("%1 %2 %3").arg(question.id).arg(question.record.name, question.record.fieldLabel);
    return rows;
}

} // namespace

class TestHomeItems : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void questionsWaitForWhoseStepItIs_data();
    void questionsWaitForWhoseStepItIs();
    void tasksAreTheFollowedRecordsWithFieldsLeft();
    void lateCentresAreThoseBehindTheirPlan_data();
    void lateCentresAreThoseBehindTheirPlan();
    void deadlinesComeFromTheRegistersOnly();
    void aPartThatCannotBeReadLeavesTheOthers_data();
    void aPartThatCannotBeReadLeavesTheOthers();

private:
    bool seed(const QStringList &statements);
    TestDatabase database;
};

void TestHomeItems::initTestCase()
{
    QVERIFY2(database.open(), qPrintable(database.lastError()));
}

void TestHomeItems::init()
{
    QVERIFY2(database.clear(), qPrintable(database.lastError()));
    QVERIFY(seed(people()));
}

void TestHomeItems::cleanupTestCase()
{
    database.close();
}

bool TestHomeItems::seed(const QStringList &statements)
{
    for (const QString &statement : statements) {
        if (!database.exec(statement)) {
            qWarning("%s", qPrintable(database.lastError()));
            return false;
        }
    }
    return true;
}

void TestHomeItems::questionsWaitForWhoseStepItIs_data()
{
    QTest::addColumn<int>("userId");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QStringList>("expected"); // oldest activity first

    QTest::newRow("the monitor: what she asked and was answered")
        << 3 << "mroux" << QStringList{"2 C-01 (ORVELIA) date_ouverture (libellé)", "7 n° 99 numero (libellé)"};
    QTest::newRow("a centre's staff: what is open on her centre, not what she asked")
        << 2 << "cdurand"
        << QStringList{"1 001 (C-01) numero (libellé)", "8 ORVELIA nom (libellé)", "9 C-01 (ORVELIA) numero (libellé)"};
    QTest::newRow("another centre's staff: his centre's only")
        << 4 << "bleroy" << QStringList{"6 C-02 (NEUROPAL) numero (libellé)"};
    // The file's one user: whose row is no one's account, by login only.
    QTest::newRow("the local user, of no centre") << 1 << "local" << QStringList();
}

void TestHomeItems::questionsWaitForWhoseStepItIs()
{
    QFETCH(int, userId);
    QFETCH(QString, login);
    QFETCH(QStringList, expected);
    const int open = 0;
    const int answered = 1;
    const int closed = 2;
    QVERIFY(seed({
        "INSERT INTO protocoles (id, nom) VALUES (1, 'ORVELIA'), (2, 'NEUROPAL')",
        "INSERT INTO centres (id, numero, protocole_id) VALUES (1, 'C-01', 1), (2, 'C-02', 2)",
        "INSERT INTO patients (id, centre_id, numero) VALUES (1, 1, '001')",
        "INSERT INTO annuaires_centres (id, annuaire_id, centre_id) VALUES (1, 7, 1), (2, 9, 2)",
        "INSERT INTO questions (id, table_name, record_id, field_name, field_label, status, asked_by, asked_login, "
        "asked_at, last_at) VALUES "
            // Open on Claire's patient, asked by Marc: Claire answers.
            + questionRow(1, "patients", 1, "numero", open, "3", "mroux", 1)
            + ", "
            // Answered on Claire's centre: back to Marc.
            + questionRow(2, "centres", 1, "date_ouverture", answered, "3", "mroux", 2)
            + ", "
            // Closed: no one's.
            + questionRow(3, "patients", 1, "numero", closed, "3", "mroux", 3)
            + ", "
            // Open, asked by Claire on her own centre's staff: she waits.
            + questionRow(4, "annuaires_centres", 1, "centre_id", open, "2", "cdurand", 4)
            + ", "
            // Open on a protocol: no site to answer it.
            + questionRow(5, "protocoles", 1, "nom", open, "3", "mroux", 5)
            + ", "
            // Open on Bruno's centre.
            + questionRow(6, "centres", 2, "numero", open, "3", "mroux", 6)
            + ", "
            // Answered on a patient deleted since: still Marc's to close.
            + questionRow(7, "patients", 99, "numero", answered, "3", "mroux", 7)
            + ", "
            // Answered, asked by Claire under her login alone.
            + questionRow(8, "protocoles", 1, "nom", answered, "NULL", "cdurand", 8)
            + ", "
            // Reopened on Claire's centre: hers again; asked by no login.
            + questionRow(9, "centres", 1, "numero", open, "3", QString(), 9)
            + ", "
            // Asked under the file's row by another login: not the local user's.
            + questionRow(10, "etablissements", 1, "nom", answered, "1", "autre", 10),
    }));

    const HomeItems::Items items = HomeItems::read(userId, login, QDate(2026, 7, 1));
    QVERIFY2(items.questions.read, qPrintable(items.questions.error.text()));
    QCOMPARE(questionsOf(items.questions), expected);
}

void TestHomeItems::tasksAreTheFollowedRecordsWithFieldsLeft()
{
    QVERIFY(seed({
        "INSERT INTO protocoles (id, nom) VALUES (1, 'ORVELIA')",
        "INSERT INTO etablissements (id, nom) VALUES (1, 'CHU Nord'), (2, 'CHU Sud'), (3, 'Clinique Est')",
        "INSERT INTO centres (id, numero, protocole_id, etablissement_id) VALUES (1, 'C-01', 1, 1)",
        // Claire follows: CHU Sud (twice), CHU Nord, centre 1, a gone
        // establishment; Marc follows Clinique Est.
        "INSERT INTO table_monitors (id, table_nom, table_id, utilisateur_id) VALUES "
        "(1, 'etablissements', '2', 2), (2, 'etablissements', '2', 2), (3, 'etablissements', '1', 2), "
        "(4, 'centres', '1', 2), (5, 'etablissements', '42', 2), (6, 'etablissements', '3', 3)",
        "INSERT INTO fields (table_name, field_name, field_id, state) VALUES "
        // CHU Sud: one in error, one to do, one valid.
        "('etablissements', 'nom', '2', -1), ('etablissements', 'ville', '2', 0), ('etablissements', 'pays', '2', 1), "
        // CHU Nord: valid or not applicable, nothing left.
        "('etablissements', 'nom', '1', 1), ('etablissements', 'ville', '1', 2), "
        // Centre 1: two to do, the second a state this program does not know.
        "('centres', 'numero', '1', 0), ('centres', 'date_ouverture', '1', 7), "
        // The gone one, and Marc's.
        "('etablissements', 'nom', '42', 0), ('etablissements', 'nom', '3', 0)",
    }));
    const HomeItems::Items items = HomeItems::read(2, "cdurand", QDate(2026, 7, 1));
    QVERIFY2(items.tasks.read, qPrintable(items.tasks.error.text()));
    QStringList rows;
    for (const HomeItems::Task &task : items.tasks.rows)
        rows << QString("%1 %2: %3 en erreur, %4 à faire")
                    .arg(task.record.table, task.record.name)
                    .arg(task.errors)
                    .arg(task.todo);
    QCOMPARE(rows,
             QStringList({QString::fromUtf8("centres C-01 (ORVELIA): 0 en erreur, 2 à faire"),
                          QString::fromUtf8("etablissements CHU Sud: 1 en erreur, 1 à faire"),
                          QString::fromUtf8("etablissements n° 42: 0 en erreur, 1 à faire")}));
}

void TestHomeItems::lateCentresAreThoseBehindTheirPlan_data()
{
    QTest::addColumn<int>("userId");
    // Centre, protocol, planned, included, planned end of its inclusions,
    // whether it ever gets there at its pace.
    QTest::addColumn<QStringList>("expected");

    // Seen on 1 July 2026 (recruitmentFixture): C-01 reached its target in
    // May; C-02 includes one in four months for six; C-03 is not opened;
    // C-04's protocol plans no period. Added: C-05 reached its two in June,
    // C-06 closed in June without any, C-07 open since January without any.
    const QStringList all{"C-02 ORVELIA 6 1 2026-09-01 some day", "C-07 ORVELIA 4 0 2026-07-01 never"};
    QTest::newRow("the sponsor's monitor, of no centre: every centre") << 3 << all;
    QTest::newRow("a centre on its target: none") << 2 << QStringList();
    QTest::newRow("a late centre's staff: theirs") << 4 << QStringList{"C-02 ORVELIA 6 1 2026-09-01 some day"};
    QTest::newRow("a closed centre's staff: none, nor the others'") << 5 << QStringList();
    QTest::newRow("a centre whose protocol plans no period: none") << 6 << QStringList();
}

void TestHomeItems::lateCentresAreThoseBehindTheirPlan()
{
    QFETCH(int, userId);
    QFETCH(QStringList, expected);
    QStringList statements;
    for (const char *statement : recruitmentFixture())
        statements << statement;
    statements << "INSERT INTO centres (id, numero, protocole_id, etablissement_id, date_ouverture, nb_patient_prevu, "
                  "date_reelle_fermeture) VALUES (5, 'C-05', 1, 1, '2026-01-01', 2, NULL), "
                  "(6, 'C-06', 1, 1, '2026-01-01', 3, '2026-06-15'), (7, 'C-07', 1, 1, '2026-01-01', 4, NULL)"
               << "INSERT INTO patients (id, centre_id, numero, status, date_inclusion) VALUES "
                  "(10, 5, 'P-10', 1, '2026-06-02'), (11, 5, 'P-11', 1, '2026-06-20')"
               << "INSERT INTO annuaires (id, nom, prenom) VALUES (10, 'Petit', 'Anne'), (11, 'Morel', 'Luc')"
               << "INSERT INTO utilisateurs (id, pseudo, annuaire_id) VALUES (5, 'apetit', 10), (6, 'lmorel', 11)"
               << "INSERT INTO annuaires_centres (id, annuaire_id, centre_id) VALUES (1, 7, 1), (2, 9, 2), "
                  "(3, 10, 6), (4, 11, 4)";
    QVERIFY(seed(statements));

    const HomeItems::Items items = HomeItems::read(userId, "someone", QDate(2026, 7, 1));
    QVERIFY2(items.lateCentres.read, qPrintable(items.lateCentres.error.text()));
    QStringList rows;
    for (const HomeItems::LateCentre &centre : items.lateCentres.rows) {
        QCOMPARE(centre.record.table, QString("centres"));
        rows << QString("%1 %2 %3 %4 %5 %6")
                    .arg(centre.record.name, centre.protocol)
                    .arg(centre.planned)
                    .arg(centre.included)
                    .arg(centre.plannedEnd.toString(Qt::ISODate), centre.targetDate.isValid() ? "some day" : "never");
    }
    QCOMPARE(rows, expected);
    // Each opens its own centre.
    for (const HomeItems::LateCentre &centre : items.lateCentres.rows)
        QCOMPARE(
            TestDatabase::scalar(QString("SELECT numero FROM centres WHERE id = %1").arg(centre.record.id)).toString(),
            centre.record.name);
}

void TestHomeItems::deadlinesComeFromTheRegistersOnly()
{
    const QDate today(2026, 7, 1);
    // None registered yet: the page has no deadlines to show, and says none.
    QVERIFY(HomeItems::deadlineSources().isEmpty());
    HomeItems::Items items = HomeItems::read(2, "cdurand", today, {});
    QVERIFY(!items.deadlinesKept);
    QVERIFY(items.deadlines.rows.isEmpty());

    // A register gives what it holds around the window; the page keeps the
    // coming 30 days, soonest first, across registers.
    QDate askedFrom;
    QDate askedTo;
    const HomeItems::DeadlineSource visits = [&](const QSqlDatabase &, const QDate &from, const QDate &to,
                                                 QList<HomeItems::Deadline> *rows, QSqlError *) {
        askedFrom = from;
        askedTo = to;
        *rows = {{QDate(2026, 7, 20), "visite", {"patients", 1, {}, {}, {}}},
                 {QDate(2026, 6, 30), "hier", {"patients", 2, {}, {}, {}}},
                 {QDate(2026, 7, 31), "dernier jour", {"patients", 3, {}, {}, {}}},
                 {QDate(2026, 8, 1), "trop tard", {"patients", 4, {}, {}, {}}}};
        return true;
    };
    const HomeItems::DeadlineSource reports = [](const QSqlDatabase &, const QDate &, const QDate &,
                                                 QList<HomeItems::Deadline> *rows, QSqlError *) {
        *rows = {{QDate(2026, 7, 1), "rapport", {"protocoles", 1, {}, {}, {}}}};
        return true;
    };
    items = HomeItems::read(2, "cdurand", today, {visits, reports});
    QVERIFY(items.deadlinesKept);
    QVERIFY(items.deadlines.read);
    QCOMPARE(askedFrom, today);
    QCOMPARE(askedTo, QDate(2026, 7, 31));
    QStringList rows;
    for (const HomeItems::Deadline &deadline : items.deadlines.rows)
        rows << deadline.due.toString(Qt::ISODate) + " " + deadline.what;
    QCOMPARE(rows, QStringList({"2026-07-01 rapport", "2026-07-20 visite", "2026-07-31 dernier jour"}));
}

void TestHomeItems::aPartThatCannotBeReadLeavesTheOthers_data()
{
    QTest::addColumn<QString>("gone"); // a table renamed away, or the register failing
    QTest::addColumn<QString>("failed");

    QTest::newRow("the tags") << "table_monitors"
                              << "tasks";
    QTest::newRow("the questions") << "questions"
                                   << "questions";
    QTest::newRow("the centres") << "centres"
                                 << "lateCentres";
    QTest::newRow("a register of deadlines") << ""
                                             << "deadlines";
}

void TestHomeItems::aPartThatCannotBeReadLeavesTheOthers()
{
    QFETCH(QString, gone);
    QFETCH(QString, failed);
    // One of each part, on records whose names need no other table.
    QVERIFY(seed({
        "INSERT INTO etablissements (id, nom) VALUES (1, 'CHU Nord')",
        "INSERT INTO table_monitors (id, table_nom, table_id, utilisateur_id) VALUES (1, 'etablissements', '1', 3)",
        "INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('etablissements', 'nom', '1', 0)",
        "INSERT INTO questions (id, table_name, record_id, field_name, field_label, status, asked_by, asked_login, "
        "asked_at, last_at) VALUES "
            + questionRow(1, "annuaires", 7, "nom", 1, "3", "mroux", 1),
        "INSERT INTO protocoles (id, nom, nb_patient_cible, date_debut_inclusion, duree_inclusion) VALUES "
        "(1, 'ORVELIA', 4, '2026-01-01', 6)",
        "INSERT INTO centres (id, numero, protocole_id, date_ouverture, nb_patient_prevu) VALUES "
        "(1, 'C-01', 1, '2026-01-01', 4)",
    }));
    const HomeItems::DeadlineSource register_ = [&](const QSqlDatabase &, const QDate &, const QDate &,
                                                    QList<HomeItems::Deadline> *rows, QSqlError *error) {
        if (failed == "deadlines") {
            *error = QSqlError("the register is unreadable", QString(), QSqlError::StatementError);
            return false;
        }
        *rows = {{QDate(2026, 7, 2), "visite", {"etablissements", 1, {}, {}, {}}}};
        return true;
    };
    auto restore = qScopeGuard([&] {
        if (!gone.isEmpty())
            database.exec(QString("ALTER TABLE %1_away RENAME TO %1").arg(gone));
    });
    if (!gone.isEmpty())
        QVERIFY2(database.exec(QString("ALTER TABLE %1 RENAME TO %1_away").arg(gone)),
                 qPrintable(database.lastError()));

    const HomeItems::Items items = HomeItems::read(3, "mroux", QDate(2026, 7, 1), {register_});
    const QMap<QString, std::pair<bool, qsizetype>> parts{
        {"tasks", {items.tasks.read, items.tasks.rows.size()}},
        {"questions", {items.questions.read, items.questions.rows.size()}},
        {"deadlines", {items.deadlines.read, items.deadlines.rows.size()}},
        {"lateCentres", {items.lateCentres.read, items.lateCentres.rows.size()}},
    };
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        // The one that failed says so with the engine's reason; the others
        // are read whole.
        QCOMPARE(it.value().first, it.key() != failed);
        QCOMPARE(it.value().second, it.key() == failed ? 0 : 1);
    }
    const QSqlError error = failed == "tasks" ? items.tasks.error
        : failed == "questions"               ? items.questions.error
        : failed == "deadlines"               ? items.deadlines.error
                                              : items.lateCentres.error;
    QVERIFY(error.isValid());
    QVERIFY(!error.text().isEmpty());
}

QTEST_GUILESS_MAIN(TestHomeItems)
#include "tst_homeitems.moc"
