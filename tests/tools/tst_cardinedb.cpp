#include "enginerows.h"
#include "serveraccount.h"
#include "silentserver.h"
#include "store/databasemaker.h"
#include "store/databasesettings.h"
#include "store/lookupdata.h"
#include "store/recordguard.h"
#include "store/recordids.h"
#include "store/schema.h"
#include "store/sqlhelper.h"
#include "store/trailguard.h"
#include "store/valuetext.h"
#include "study/accountrights.h"
#include "study/audittrail.h"
#include "study/recordreviews.h"
#include "testdatabase.h"
#include "tools/databasetool.h"
#include "tools/demodata.h"
#include "tools/teamroles.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <future>
#include <thread>

// QTest keeps the values of a data row as variants, and failingStatementLeavesNoTable() has a
// column of such rows. The macro specialises a template, so it stands outside the namespace below.
Q_DECLARE_METATYPE(DemoData::Row)

namespace {

// A second connection to the fixture's database: what it sees is committed.
class Observer
{
public:
    // Cloning copies the connection's settings, not its open session, so the clone has to be
    // opened itself. The result is not looked at here; a test can ask db().isOpen().
    explicit Observer(const QSqlDatabase &db)
    {
        m_db = QSqlDatabase::cloneDatabase(db, name);
        m_db.open();
    }
    // The member is emptied before removeDatabase(), which must not run while a handle is left.
    // Queries made on db() have to be gone as well, so a test declares them after the observer.
    ~Observer()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    QSqlDatabase db() const { return m_db; }

private:
    // One fixed name means one observer at a time. A test that goes on with other connections puts
    // its observer in a block of its own.
    static constexpr const char *name = "cardinedb-observer";
    QSqlDatabase m_db;
};

QString text(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    if (value.metaType() == QMetaType::fromType<QDate>())
        return value.toDate().toString(Qt::ISODate);
    // A time as the engine gives it: a QDateTime, or SQLite's text.
    if (value.metaType() == QMetaType::fromType<QDateTime>())
        return value.toDateTime().toString("yyyy-MM-dd HH:mm:ss");
    static const QRegularExpression time("^\\d{4}-\\d\\d-\\d\\d[ T]\\d\\d:\\d\\d:\\d\\d");
    if (time.match(value.toString()).hasMatch())
        return value.toString().left(19).replace('T', ' ');
    return value.toString();
}

// Works on the connection it is given, unlike TestDatabase::scalar(), which takes the default one.
// A failed or empty query gives -1, which no COUNT can give, so a comparison with an expected
// count fails. A NULL result, such as MIN over no rows, reads as 0.
qlonglong scalar(const QSqlDatabase &db, const QString &statement, const QVariantList &binds = {})
{
    QSqlQuery query(db);
    query.prepare(statement);
    for (int i = 0; i < binds.size(); ++i)
        query.bindValue(i, binds.at(i));
    if (!query.exec() || !query.next()) {
        qWarning() << statement << query.lastError().text();
        return -1;
    }
    return query.value(0).toLongLong();
}

// A name the schema does not know gives an empty list, so a contains() on the result fails for an
// unknown table just as for an unknown column.
QStringList columnsOf(const QString &table)
{
    for (const Schema::Table &entry : Schema::tables()) {
        if (entry.name == table)
            return entry.columnNames();
    }
    return {};
}

// The statements of the previous init, which made no version record, TEXT
// columns on MySQL and no references.
QStringList versionZeroStatements()
{
    QFile file(QStringLiteral(CARDINE_SCHEMA_V0_DIR "/") + Schema::engineForDriver(TestDatabase::driver()) + ".sql");
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning() << "cannot read" << file.fileName();
        return {};
    }
    QStringList lines;
    for (const QString &line : QString::fromUtf8(file.readAll()).split('\n')) {
        if (!line.trimmed().startsWith("--"))
            lines << line;
    }
    QStringList statements;
    for (const QString &part : lines.join('\n').split(';')) {
        if (!part.trimmed().isEmpty())
            statements << part.trimmed();
    }
    return statements;
}

// Rows of tables the database lacks are left out, and columns it lacks.
bool insertRows(QSqlDatabase db, const QList<DemoData::Row> &rows)
{
    const QStringList present = Schema::existingTables(db);
    if (!db.transaction())
        return false;
    QSqlQuery query(db);
    for (const DemoData::Row &row : rows) {
        if (!present.contains(row.table))
            continue;
        const QSqlRecord columns = db.record(row.table);
        QStringList names;
        QVariantList values;
        for (int i = 0; i < row.columns.size(); ++i) {
            if (columns.indexOf(row.columns.at(i)) < 0)
                continue;
            names << row.columns.at(i);
            values << row.values.at(i);
        }
        query.prepare(QString("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(row.table, names.join(", "), QStringList(names.size(), "?").join(", ")));
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values.at(i));
        if (!query.exec()) {
            qWarning() << row.table << query.lastError().text();
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

// A lookup table's rows, "id | [cnu |] nom", by id.
QStringList listEntries(const QSqlDatabase &db, const QString &table)
{
    QSqlQuery query(db);
    // The columns are named so that they come in the order in which entriesOf() finds the values
    // of a row; thematiques has one more than the other lists.
    const QString columns = table == "thematiques" ? "id, cnu, nom" : "id, nom";
    if (!query.exec(QString("SELECT %1 FROM %2 ORDER BY id").arg(columns, table)))
        return {query.lastError().text()};
    QStringList lines;
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < query.record().count(); ++i)
            values << text(query.value(i));
        lines << values.join(" | ");
    }
    return lines;
}

QStringList entriesOf(const QList<DemoData::Row> &rows, const QString &table)
{
    QStringList lines;
    for (const DemoData::Row &row : rows) {
        if (row.table != table)
            continue;
        // The columns listEntries() reads.
        QStringList values;
        for (int i = 0; i < row.columns.size(); ++i) {
            if (QStringList{"id", "cnu", "nom"}.contains(row.columns.at(i)))
                values << text(row.values.at(i));
        }
        lines << values.join(" | ");
    }
    return lines;
}

// Every row of the schema's tables, one line each with its values and
// their types as the driver reads them back.
// The id the program gives the next record of a table.
int nextInsertedId(const QSqlDatabase &db, const QString &table)
{
    // The table's own columns, emptied, make a record in which nothing but nom is set.
    // insertRecord() is handed no connection, so db serves only to read the columns here. The row
    // it inserts stays in the table.
    QSqlRecord record = db.record(table);
    record.clearValues();
    if (record.indexOf("nom") >= 0)
        record.setValue("nom", "nouveau");
    int id = 0;
    if (!SqlHelper::insertRecord(table, record, &id))
        qWarning() << "cannot insert into" << table << SqlHelper::lastError().text();
    return id;
}

// Every row of the tables present but `left`, in the columns of `shape`
// (filled with the columns present when empty: an upgrade's new columns
// hold nothing yet). The id counters are the program's bookkeeping, which
// an upgrade sets (their own test).
QStringList contents(const QSqlDatabase &db, const QStringList &left = {}, QHash<QString, QStringList> *shape = nullptr)
{
    QStringList lines;
    const QStringList present = Schema::existingTables(db);
    for (const Schema::Table &table : Schema::tables()) {
        if (!present.contains(table.name) || table.name == RecordIds::tableName || left.contains(table.name))
            continue;
        QStringList names;
        if (shape && shape->contains(table.name)) {
            names = shape->value(table.name);
        } else {
            const QSqlRecord columns = db.record(table.name);
            for (const QString &name : table.columnNames()) {
                if (columns.indexOf(name) >= 0)
                    names << name;
            }
            if (shape)
                shape->insert(table.name, names);
        }
        QSqlQuery query(db);
        if (!query.exec("SELECT " + names.join(", ") + " FROM " + table.name)) {
            lines << table.name + ": " + query.lastError().text();
            continue;
        }
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < names.size(); ++i) {
                const QVariant value = query.value(i);
                values << (value.isNull() ? QStringLiteral("NULL") : text(value) + "/" + value.typeName());
            }
            lines << table.name + ": " + values.join(" | ");
        }
    }
    lines.sort();
    return lines;
}

// What one run of the tool left behind. exitCode stays -1 when the tool did not start, crashed or
// was killed, so a test for 0, 1 or 2 cannot pass by accident.
struct Run {
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs cardine-db. Standard input gets input, then closes unless keepInputOpen,
// which shows whether the tool waits for input it was not told to read. Not
// finished within timeoutMs, it is stopped.
Run runTool(const QStringList &arguments, const QByteArray &input = {}, bool keepInputOpen = false,
            const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
            const QString &workingDirectory = QString(), int timeoutMs = 60000)
{
    Run run;
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(QStringLiteral(CARDINE_DB_PATH), arguments);
    if (!process.waitForStarted())
        return run;
    if (!input.isEmpty())
        process.write(input);
    if (!keepInputOpen)
        process.closeWriteChannel();
    run.finished = process.waitForFinished(timeoutMs);
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Both outputs go in through a single arg() call, so a %2 or %3 printed by the tool itself is not
// taken for a placeholder.
QString describe(const Run &run)
{
    return QString("exit %1\nstdout: %2\nstderr: %3").arg(run.exitCode).arg(run.out, run.err);
}

// Arguments that reach the fixture's server database.
QStringList serverArguments(const QString &databaseName)
{
    QStringList arguments = {"--driver",           TestDatabase::driver(), "--host",
                             TestDatabase::host(), "--database",           databaseName};
    if (TestDatabase::port() > 0)
        arguments << "--port" << QString::number(TestDatabase::port());
    if (!TestDatabase::user().isEmpty())
        arguments << "--user" << TestDatabase::user();
    return arguments;
}

// The tool's arguments and standard input for the fixture's database.
QStringList databaseArguments(const TestDatabase &database)
{
    // Belongs together with passwordInput(): the tool is told to read a password just where that
    // function supplies a line. The SQLite form names no driver and so relies on the tool's
    // default.
    if (TestDatabase::isSqlite())
        return {"--database", database.databaseName()};
    return serverArguments(database.databaseName()) << "--password-stdin";
}

QByteArray passwordInput()
{
    // The newline is sent even for an empty password, which gives the tool an empty line to read
    // instead of an input that ends at once.
    return TestDatabase::isSqlite() ? QByteArray() : (TestDatabase::password() + "\n").toUtf8();
}

// From another client, as a user of the program would try it.
// Takes a test's team roles away again, their grants first (PostgreSQL
// drops no role that still holds some).
void dropTeamRoles(QSqlDatabase db, const QString &role)
{
    const bool postgresql = db.driverName() == "QPSQL";
    const QStringList tables = Schema::tableNames() << Schema::versionTable;
    QSqlQuery query(db);
    for (const QString &name : {role, role + "_readers"}) {
        if (postgresql) {
            for (const QString &table : tables)
                query.exec(QString("REVOKE ALL ON %1 FROM %2").arg(table, name));
        }
        query.exec("DROP ROLE IF EXISTS " + name);
    }
}

// From another client, as a user of the program would try it.
bool deleteIsRefused(const QSqlDatabase &db, const QString &table, qlonglong id)
{
    // Both halves are needed. A DELETE for an id that does not exist succeeds without touching a
    // row, and the count shows that a refused one really left the row in place.
    QSqlQuery query(db);
    query.prepare("DELETE FROM " + table + " WHERE id = ?");
    query.bindValue(0, id);
    return !query.exec() && scalar(db, "SELECT COUNT(*) FROM " + table + " WHERE id = ?", {id}) == 1;
}

// The fixture's server and account in the form that DatabaseTool::open() takes; the thread that
// kills a session connects with the same values.
DatabaseTool::Settings serverSettings(const QString &databaseName)
{
    DatabaseTool::Settings settings;
    settings.driver = TestDatabase::driver();
    settings.host = TestDatabase::host();
    settings.port = TestDatabase::port();
    settings.database = databaseName;
    settings.user = TestDatabase::user();
    settings.password = TestDatabase::password();
    return settings;
}

// Ends another session of the server once the statement it runs begins
// with `prefix`, from a connection of this thread's own; gives up after
// 30 s. Empty when it killed, else what went wrong.
// Watches the session from a connection of its own and kills it once it
// runs a statement starting with prefix. `watching` is set once the watch
// is in place (or failed), so that the session starts its work only then.
QString killSessionWhenItRuns(const DatabaseTool::Settings &settings, qlonglong session, const QStringList &prefixes,
                              std::promise<void> *watching)
{
    bool told = false;
    const auto tell = [&] {
        if (!told)
            watching->set_value();
        told = true;
    };
    const bool mysql = Schema::engineForDriver(settings.driver) == "mysql";
    const QString name = QStringLiteral("cardinedb-killer");
    QString problem;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(settings.driver, name);
        db.setHostName(settings.host);
        if (settings.port > 0)
            db.setPort(settings.port);
        db.setDatabaseName(settings.database);
        db.setUserName(settings.user);
        db.setPassword(settings.password);
        if (!db.open()) {
            problem = db.lastError().text();
        } else {
            QSqlQuery query(db);
            query.prepare(mysql ? "SELECT INFO FROM information_schema.PROCESSLIST WHERE ID = ?"
                                : "SELECT query FROM pg_stat_activity WHERE pid = ?");
            query.bindValue(0, session);
            QElapsedTimer clock;
            clock.start();
            bool seen = false;
            while (!seen && clock.elapsed() < 30000) {
                if (!query.exec()) {
                    problem = query.lastError().text();
                    break;
                }
                const QString running = query.next() ? query.value(0).toString() : QString();
                seen = std::any_of(prefixes.cbegin(), prefixes.cend(), [&running](const QString &prefix) {
                    return running.startsWith(prefix, Qt::CaseInsensitive);
                });
                query.finish();
                tell();
            }
            if (!seen && problem.isEmpty())
                problem = "never saw the session run " + prefixes.join(" or ");
            const QString kill =
                mysql ? QString("KILL %1").arg(session) : QString("SELECT pg_terminate_backend(%1)").arg(session);
            if (seen && !query.exec(kill))
                problem = query.lastError().text();
        }
        db.close();
    }
    tell();
    QSqlDatabase::removeDatabase(name);
    return problem;
}

} // namespace

class TestCardineDb : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void initCreatesTheSchemaBesideOtherTables();
    void initRefusesWhenATableExists_data();
    void initRefusesWhenATableExists();
    void demoRowsReadBackAsWritten();
    void demoGivesEveryListRowsAndUserOne();
    void demoReferencesResolve();
    void demoTagsAndStatesNameExistingRecords();
    void checkListsWhatIsMissing_data();
    void checkListsWhatIsMissing();
    void failingStatementLeavesNoTable_data();
    void failingStatementLeavesNoTable();
    void lostConnectionLeavesNoTable_data();
    void lostConnectionLeavesNoTable();

    void toolPreparesAndChecksASqliteFile();
    void toolUpgradesAVersionZeroDatabase_data();
    void toolUpgradesAVersionZeroDatabase();
    void upgradeFillsOnlyEmptyListsNothingRefersTo();
    void upgradeAddsTheAuditTrailToAVersionOneDatabase();
    void upgradeKeepsTheIdsOfDeletedRecordsTaken();
    void upgradeFromFiveAddsTheQuestions();
    void upgradeMakesTheServersRecordOfWritesAgain();
    void theServerVouchesForTheTrail_data();
    void upgradeFromSevenVerifiesFieldsNotApplicable();
    void theServerVouchesForTheTrail();
    void teamRolesGiveWhatCardineNeedsAndNoMore_data();
    void teamRolesGiveWhatCardineNeedsAndNoMore();
    void upgradeGivesTheTeamTheListsItMakes_data();
    void upgradeGivesTheTeamTheListsItMakes();
    void toolConnectsAsEncryptionIsChosen_data();
    void toolConnectsAsEncryptionIsChosen();
    void toolListsAndAddsUsers();
    void toolRemembersTheServerOnlyWhenNoneIsSet();
    void toolRemembersWhatTheLoginCanReach_data();
    void toolRemembersWhatTheLoginCanReach();
    void toolGivesUpOnASilentServer_data();
    void toolGivesUpOnASilentServer();
    void toolRejectsBadInvocations_data();
    void toolRejectsBadInvocations();
    void toolReadsThePasswordLineFromStdin_data();
    void toolReadsThePasswordLineFromStdin();
    void toolLogsInToTheServerWithThePasswordFromStdin_data();
    void toolLogsInToTheServerWithThePasswordFromStdin();

private:
    TestDatabase m_database;
};

// QTest calls this after each data row, whether it passed, failed or was skipped. On a server it
// drops the row's database, for which the test's other connections have to be closed; those that
// are locals, like Observer, are gone by then.
void TestCardineDb::cleanup()
{
    m_database.close();
}

void TestCardineDb::initCreatesTheSchemaBesideOtherTables()
{
    QVERIFY2(m_database.open(false), qPrintable(m_database.lastError()));
    // Tables of other programs in the same database are no reason to refuse.
    QVERIFY2(m_database.exec("CREATE TABLE notes_labo (id INTEGER, note VARCHAR(40))"),
             qPrintable(m_database.lastError()));

    DatabaseTool tool(m_database.db());
    QVERIFY2(tool.init(), qPrintable(tool.lastError()));
    QVERIFY(tool.database().isOpen());

    const Observer observer(m_database.db());
    QVERIFY(observer.db().isOpen());
    QCOMPARE(Schema::missing(observer.db()), QStringList());
    QCOMPARE(scalar(observer.db(), "SELECT COUNT(*) FROM notes_labo"), 0LL);
    // The choice lists hold the standard set, an SQLite file its local user
    // and the trail of its making; every other table is empty.
    const QStringList lists = LookupData::tables();
    const bool file = TestDatabase::isSqlite();
    for (const QString &table : Schema::tableNames()) {
        if (lists.contains(table))
            QCOMPARE(listEntries(observer.db(), table), entriesOf(LookupData::rows(), table));
        else if (file && (table == "utilisateurs" || table == "audit_trail"))
            QCOMPARE(scalar(observer.db(), "SELECT COUNT(*) FROM " + table), 1LL);
        else if (table == RecordIds::tableName)
            QVERIFY(scalar(observer.db(), "SELECT COUNT(*) FROM " + table) > 0);
        else if (table == DatabaseSettings::tableName)
            QCOMPARE(scalar(observer.db(), "SELECT COUNT(*) FROM " + table),
                     qlonglong(DatabaseSettings::names().size()));
        else
            QCOMPARE(scalar(observer.db(), "SELECT COUNT(*) FROM " + table), 0LL);
    }
    if (file) {
        QCOMPARE(scalar(observer.db(), "SELECT id FROM utilisateurs"), 1LL);
        QSqlQuery trail(observer.db());
        QVERIFY_SQL(trail, exec("SELECT table_name, record_id, action, user_login FROM audit_trail"));
        QVERIFY(trail.next());
        QCOMPARE(QStringList({trail.value(0).toString(), trail.value(1).toString(), trail.value(2).toString(),
                              trail.value(3).toString()}),
                 QStringList({"utilisateurs", "1", "insert", "cardine-db"}));
    }
    QCOMPARE(listEntries(observer.db(), "phases"),
             QStringList({"1 | Phase I", "2 | Phase I/II", "3 | Phase II", "4 | Phase II/III", "5 | Phase III",
                          "6 | Phase IV", "7 | Non applicable"}));
    QCOMPARE(listEntries(observer.db(), "reseaux"), QStringList());
    for (const QString &table : QStringList{"promoteur_types", "type_essaies", "thematiques"})
        QVERIFY2(scalar(observer.db(), QString("SELECT COUNT(*) FROM %1").arg(table)) >= 4, qPrintable(table));
}

void TestCardineDb::initRefusesWhenATableExists_data()
{
    // The rows take tables from the start, the middle and the end of the schema, and both
    // commands, so a check that looks at only part of the tables is caught.
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("demo");

    QTest::newRow("first table, init") << "promoteur_types" << false;
    QTest::newRow("middle table, init") << "centres" << false;
    QTest::newRow("last table, demo") << "fields" << true;
    QTest::newRow("middle table, demo") << "utilisateurs" << true;
}

void TestCardineDb::initRefusesWhenATableExists()
{
    QFETCH(QString, table);
    QFETCH(bool, demo);
    QVERIFY2(m_database.open(false), qPrintable(m_database.lastError()));
    // The table shares only its name with the program's; its columns differ. The name alone has to
    // be enough for a refusal.
    QVERIFY2(m_database.exec("CREATE TABLE " + table + " (id INTEGER, note VARCHAR(40))"),
             qPrintable(m_database.lastError()));
    QVERIFY2(m_database.exec("INSERT INTO " + table + " (id, note) VALUES (7, 'gardé')"),
             qPrintable(m_database.lastError()));

    DatabaseTool tool(m_database.db());
    QVERIFY(!(demo ? tool.demo() : tool.init()));
    QVERIFY2(tool.lastError().contains(table), qPrintable(tool.lastError()));

    const Observer observer(m_database.db());
    // The planted table must be the only one, so nothing was made before the refusal. Its single
    // row has to survive, which rules out a table dropped and made again.
    QCOMPARE(Schema::existingTables(observer.db()), QStringList{table});
    QSqlQuery query(observer.db());
    QVERIFY_SQL(query, exec("SELECT id, note FROM " + table));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 7);
    QCOMPARE(query.value(1).toString(), QString("gardé"));
    QVERIFY(!query.next());
}

void TestCardineDb::demoRowsReadBackAsWritten()
{
    QVERIFY2(m_database.open(false), qPrintable(m_database.lastError()));
    DatabaseTool tool(m_database.db());
    QVERIFY2(tool.demo(), qPrintable(tool.lastError()));

    // Every value, through the engine's types and the connection's encoding.
    QMap<QString, QStringList> expected;
    QMap<QString, QStringList> columns;
    for (const DemoData::Row &row : DemoData::rows()) {
        QStringList values;
        for (const QVariant &value : row.values)
            values << text(value);
        expected[row.table] << values.join(" | ");
        columns[row.table] = row.columns;
    }
    // The trail starts empty: no demo row was written through the program,
    // and so do the id counters.
    QStringList tables = Schema::tableNames();
    tables.removeAll("audit_trail");
    tables.removeAll(RecordIds::tableName);
    QCOMPARE(QSet<QString>(expected.keyBegin(), expected.keyEnd()), QSet<QString>(tables.cbegin(), tables.cend()));

    const Observer observer(m_database.db());
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        QSqlQuery query(observer.db());
        QVERIFY_SQL(query, exec("SELECT " + it.value().join(", ") + " FROM " + it.key()));
        QStringList actual;
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < it.value().size(); ++i)
                values << text(query.value(i));
            actual << values.join(" | ");
        }
        QStringList wanted = expected.value(it.key());
        actual.sort();
        wanted.sort();
        QVERIFY2(actual == wanted, qPrintable(it.key()));
    }
}

void TestCardineDb::demoGivesEveryListRowsAndUserOne()
{
    QVERIFY2(m_database.open(false), qPrintable(m_database.lastError()));
    DatabaseTool tool(m_database.db());
    QVERIFY2(tool.demo(), qPrintable(tool.lastError()));
    QCOMPARE(tool.missing(), QStringList());
    const QSqlDatabase db = m_database.db();

    // Ids run 1..n, as the program's highest-plus-one numbering expects.
    for (const QString &table : Schema::tableNames()) {
        if (!columnsOf(table).contains("id") || table == "audit_trail")
            continue;
        const qlonglong rows = scalar(db, "SELECT COUNT(*) FROM " + table);
        QVERIFY2(rows > 0, qPrintable(table));
        QCOMPARE(scalar(db, "SELECT MIN(id) FROM " + table), 1LL);
        QCOMPARE(scalar(db, "SELECT MAX(id) FROM " + table), rows);
    }
    QVERIFY(scalar(db, "SELECT COUNT(*) FROM promoteurs") >= 12);
    QVERIFY(scalar(db, "SELECT COUNT(*) FROM fields") > 0);
    // The demo's choice lists are init's, networks aside.
    for (const QString &table : LookupData::tables()) {
        if (table != "reseaux")
            QCOMPARE(listEntries(db, table), entriesOf(LookupData::rows(), table));
    }
    // Its protocols name the standard entries they mean.
    QSqlQuery named(db);
    QVERIFY_SQL(named,
                exec("SELECT ph.nom, t.nom FROM protocoles p "
                     "JOIN phases ph ON ph.id = p.phase_id "
                     "JOIN type_essaies t ON t.id = p.type_essaie_id WHERE p.nom = 'ORVELIA'"));
    QVERIFY(named.next());
    QCOMPARE(named.value(0).toString(), QString("Phase III"));
    QCOMPARE(named.value(1).toString(), QString::fromUtf8("Interventionnel médicament"));
    named.finish();

    QSqlQuery query(db);
    QVERIFY_SQL(query,
                exec("SELECT a.nom, a.prenom FROM utilisateurs u "
                     "JOIN annuaires a ON a.id = u.annuaire_id WHERE u.id = 1"));
    QVERIFY(query.next());
    QVERIFY(!query.value(0).toString().isEmpty());

    // The centre list joins protocol and establishment: a centre lacking one
    // would not be listed.
    QCOMPARE(scalar(db,
                    "SELECT COUNT(*) FROM centres c "
                    "JOIN protocoles p ON p.id = c.protocole_id "
                    "JOIN etablissements e ON e.id = c.etablissement_id"),
             scalar(db, "SELECT COUNT(*) FROM centres"));
    // Lists of patients and staff come through their centre.
    QVERIFY(scalar(db, "SELECT COUNT(*) FROM patients p JOIN centres c ON c.id = p.centre_id") > 0);
    QVERIFY(scalar(db,
                   "SELECT COUNT(*) FROM annuaires_centres s "
                   "JOIN centres c ON c.id = s.centre_id "
                   "JOIN annuaires a ON a.id = s.annuaire_id")
            > 0);
}

void TestCardineDb::demoReferencesResolve()
{
    QVERIFY2(m_database.open(false), qPrintable(m_database.lastError()));
    DatabaseTool tool(m_database.db());
    QVERIFY2(tool.demo(), qPrintable(tool.lastError()));

    // Each entry is a table, its referring column and the table whose id that column must hold.
    // The query built from it looks at the data itself and does not depend on the engine enforcing
    // the reference.
    const struct {
        const char *table;
        const char *column;
        const char *target;
    } references[] = {
        {"promoteurs", "promoteur_type_id", "promoteur_types"},
        {"protocoles", "promoteur_id", "promoteurs"},
        {"protocoles", "phase_id", "phases"},
        {"protocoles", "type_essaie_id", "type_essaies"},
        {"centres", "protocole_id", "protocoles"},
        {"centres", "etablissement_id", "etablissements"},
        {"centres", "reseau_id", "reseaux"},
        {"patients", "centre_id", "centres"},
        {"annuaires_centres", "centre_id", "centres"},
        {"annuaires_centres", "annuaire_id", "annuaires"},
        {"utilisateurs", "annuaire_id", "annuaires"},
        {"table_monitors", "utilisateur_id", "utilisateurs"},
    };
    for (const auto &reference : references) {
        // NULL is an absent link and does not count. For the network of a centre this reads SELECT
        // COUNT(*) FROM centres WHERE reseau_id IS NOT NULL AND reseau_id NOT IN (SELECT id FROM
        // reseaux). A query that fails gives -1 and so fails the test too.
        const QString dangling = QString("SELECT COUNT(*) FROM %1 WHERE %2 IS NOT NULL "
                                         "AND %2 NOT IN (SELECT id FROM %3)")
                                     .arg(reference.table, reference.column, reference.target);
        QVERIFY2(scalar(m_database.db(), dangling) == 0, qPrintable(dangling));
    }

    // A protocol stores its themes as names joined by commas, so no reference can guard them. The
    // parts are not trimmed: A,B is looked up as A and B, while A, B would fail on the second name
    // because of its leading space.
    QSet<QString> themes;
    QSqlQuery query(m_database.db());
    QVERIFY_SQL(query, exec("SELECT nom FROM thematiques"));
    while (query.next())
        themes << query.value(0).toString();
    QVERIFY_SQL(query, exec("SELECT thematique FROM protocoles WHERE thematique IS NOT NULL"));
    while (query.next()) {
        for (const QString &theme : query.value(0).toString().split(','))
            QVERIFY2(themes.contains(theme), qPrintable(theme));
    }
}

void TestCardineDb::demoTagsAndStatesNameExistingRecords()
{
    QVERIFY2(m_database.open(false), qPrintable(m_database.lastError()));
    DatabaseTool tool(m_database.db());
    QVERIFY2(tool.demo(), qPrintable(tool.lastError()));
    const QSqlDatabase db = m_database.db();
    const QStringList tagged = {"annuaires", "promoteurs", "protocoles", "centres", "patients", "annuaires_centres"};

    QSqlQuery query(db);
    QVERIFY_SQL(query, exec("SELECT table_nom, table_id, utilisateur_id FROM table_monitors"));
    QList<std::pair<QString, QString>> tags;
    while (query.next()) {
        QCOMPARE(query.value(2).toInt(), 1);
        tags.append({query.value(0).toString(), query.value(1).toString()});
    }
    QVERIFY(!tags.isEmpty());
    for (const auto &[table, id] : tags) {
        QVERIFY2(tagged.contains(table), qPrintable(table));
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM " + table + " WHERE id = ?", {id.toInt()}), 1LL);
    }

    // Field states: a real column of a record that exists, in every state,
    // "sans objet" among them.
    QVERIFY_SQL(query, exec("SELECT DISTINCT table_name, field_name, field_id FROM fields"));
    QList<QStringList> states;
    while (query.next())
        states << QStringList{query.value(0).toString(), query.value(1).toString(), query.value(2).toString()};
    QVERIFY(!states.isEmpty());
    QSet<QString> records;
    for (const QStringList &state : states) {
        QVERIFY2(tagged.contains(state[0]) || state[0] == "etablissements", qPrintable(state[0]));
        QVERIFY2(columnsOf(state[0]).contains(state[1]), qPrintable(state.join('.')));
        records << state[0] + " " + state[2];
    }
    for (const QString &record : records) {
        const QStringList parts = record.split(' ');
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM " + parts[0] + " WHERE id = ?", {parts[1].toInt()}), 1LL);
    }
    QVERIFY_SQL(query, exec("SELECT state, COUNT(*) FROM fields GROUP BY state ORDER BY state"));
    QList<int> kinds;
    while (query.next())
        kinds << query.value(0).toInt();
    QCOMPARE(kinds, (QList<int>{-1, 0, 1, 2}));
}

void TestCardineDb::checkListsWhatIsMissing_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QStringList>("missing");

    QTest::newRow("complete schema") << QStringList() << QStringList();
    // Tables no reference points to: the servers refuse to drop a parent.
    QTest::newRow("dropped table") << QStringList{"DROP TABLE patients"} << QStringList{"patients"};
    QTest::newRow("dropped column") << QStringList{"ALTER TABLE centres DROP COLUMN date_ouverture"}
                                    << QStringList{"centres.date_ouverture"};
    QTest::newRow("renamed column") << QStringList{"ALTER TABLE thematiques RENAME COLUMN cnu TO code_cnu"}
                                    << QStringList{"thematiques.cnu"};
    QTest::newRow("extra column is no fault")
        << QStringList{"ALTER TABLE patients ADD COLUMN remarque VARCHAR(20)"} << QStringList();
    QTest::newRow("tables and columns, in schema order")
        << QStringList{"DROP TABLE fields", "ALTER TABLE annuaires DROP COLUMN telephone2",
                       "ALTER TABLE protocoles DROP COLUMN lien", "DROP TABLE thematiques"}
        << QStringList{"thematiques", "protocoles.lien", "annuaires.telephone2", "fields"};
}

void TestCardineDb::checkListsWhatIsMissing()
{
    QFETCH(QStringList, statements);
    QFETCH(QStringList, missing);
    QVERIFY2(m_database.open(), qPrintable(m_database.lastError()));
    // The schema as init makes it, guard included. SQLite takes no change
    // of a column its triggers name: the record of writes goes first (what
    // check says of it is another test's).
    QString guardError;
    QVERIFY2(TrailGuard::install(m_database.db(), &guardError), qPrintable(guardError));
    QVERIFY2(m_database.dropRecordGuard(), qPrintable(m_database.lastError()));
    for (const QString &statement : statements)
        QVERIFY2(m_database.exec(statement), qPrintable(m_database.lastError()));

    const DatabaseTool tool(m_database.db());
    QStringList found = tool.missing();
    found.removeIf([](const QString &line) {
        return line.contains("the server's record of writes") || line.contains(RecordGuard::sessionTable);
    });
    QCOMPARE(found, missing);
}

void TestCardineDb::failingStatementLeavesNoTable_data()
{
    QTest::addColumn<QList<DemoData::Row>>("rows");

    const QList<DemoData::Row> demo = DemoData::rows();
    QList<DemoData::Row> unknownColumn = demo;
    unknownColumn.insert(demo.size() / 2, {"patients", {"id", "inconnue"}, {9999, "x"}});
    QTest::newRow("unknown column half-way") << unknownColumn;

    QList<DemoData::Row> duplicate = demo;
    duplicate.append(demo.first());
    QTest::newRow("duplicate id as last row") << duplicate;

    QTest::newRow("unknown table as first row") << QList<DemoData::Row>{{"inexistante", {"id"}, {1}}};
}

void TestCardineDb::failingStatementLeavesNoTable()
{
    QFETCH(QList<DemoData::Row>, rows);
    QVERIFY2(m_database.open(false), qPrintable(m_database.lastError()));

    DatabaseTool tool(m_database.db());
    // The maker is called directly because it accepts the rows to write, which lets the test slip
    // a bad one in; the tool's own commands take no rows.
    DatabaseMaker maker(m_database.db());
    QVERIFY(!maker.makeWith(rows));
    // An error that names an insert shows that the run got past the making of the tables, so there
    // was something to clean up. The next check makes sure that the cleaning up did not fail in
    // turn.
    QVERIFY2(maker.lastError().contains("INSERT INTO"), qPrintable(maker.lastError()));
    QVERIFY2(!maker.lastError().contains("could not drop"), qPrintable(maker.lastError()));
    {
        const Observer observer(m_database.db());
        QCOMPARE(Schema::existingTables(observer.db()), QStringList());
    }
    // Asked of both connections: the observer knows only what was committed, while the one that
    // did the work would also see tables in a transaction left open.
    QCOMPARE(Schema::existingTables(m_database.db()), QStringList());

    // Nothing is left half-open: the same connection can start over.
    QVERIFY2(tool.init(), qPrintable(tool.lastError()));
    QCOMPARE(tool.missing(), QStringList());
}

void TestCardineDb::lostConnectionLeavesNoTable_data()
{
    QTest::addColumn<QStringList>("statements");

    EngineRows rows("an SQLite file has no connection to lose");
    rows.add(Servers, "while it makes the tables") << QStringList{"CREATE TABLE"};
    // PostgreSQL's driver runs a prepared insert as EXECUTE.
    rows.add(Servers, "while it writes the rows") << QStringList{"INSERT INTO", "EXECUTE"};
}

void TestCardineDb::lostConnectionLeavesNoTable()
{
    QFETCH(QStringList, statements);
    QVERIFY2(m_database.open(false), qPrintable(m_database.lastError()));
    const DatabaseTool::Settings settings = serverSettings(m_database.databaseName());

    DatabaseTool tool;
    QVERIFY2(tool.open(settings), qPrintable(tool.lastError()));
    const qlonglong session = scalar(tool.database(),
                                     Schema::engineForDriver(settings.driver) == "mysql" ? "SELECT CONNECTION_ID()"
                                                                                         : "SELECT pg_backend_pid()");
    QVERIFY(session > 0);
    // Enough rows that writing them lasts well past the moment of the kill,
    // also on a loaded machine where the watcher gets little time.
    QList<DemoData::Row> rows = DemoData::rows();
    for (int i = 0; i < 150000; ++i)
        rows.append({"promoteurs", {"id", "nom"}, {100000 + i, QString("Promoteur %1").arg(i)}});

    QString killProblem;
    std::promise<void> watching;
    std::thread killer([&] { killProblem = killSessionWhenItRuns(settings, session, statements, &watching); });
    watching.get_future().wait();
    DatabaseMaker maker(tool.database());
    const bool made = maker.makeWith(rows);
    killer.join();
    QVERIFY2(killProblem.isEmpty(), qPrintable(killProblem));
    QVERIFY2(!made, "the kill came after the end");
    QVERIFY2(!maker.lastError().contains("left behind"), qPrintable(maker.lastError()));

    {
        const Observer observer(m_database.db());
        QCOMPARE(Schema::existingTables(observer.db()), QStringList());
        QVERIFY(!observer.db().tables().contains(Schema::versionTable, Qt::CaseInsensitive));
    }
    DatabaseTool again;
    QVERIFY2(again.open(settings), qPrintable(again.lastError()));
    QVERIFY2(again.init(), qPrintable(again.lastError()));
    QCOMPARE(again.missing(), QStringList());
}

void TestCardineDb::toolPreparesAndChecksASqliteFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath("etude.sqlite");

    Run run = runTool({"demo", "--database", file});
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(describe(run)));
    QVERIFY2(run.out.contains("promoteurs"), qPrintable(describe(run)));

    run = runTool({"check", "--database", file});
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(describe(run)));

    run = runTool({"init", "--driver", "QSQLITE", "--database", file});
    QVERIFY2(run.finished && run.exitCode == 1, qPrintable(describe(run)));
    QVERIFY2(run.err.contains("already holds"), qPrintable(describe(run)));

    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "cardinedb-file");
        db.setDatabaseName(file);
        QVERIFY(db.open());
        // The refused init kept the demo rows.
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM promoteurs"), 12LL);
        QSqlQuery query(db);
        QVERIFY_SQL(query, exec("DROP TABLE reseaux"));
        // The triggers that name the column go first.
        for (const char *event : {"added", "changed", "removed"})
            QVERIFY_SQL(query, exec(QString("DROP TRIGGER cardine_patients_%1").arg(event)));
        QVERIFY_SQL(query, exec("ALTER TABLE patients DROP COLUMN numero"));
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase("cardinedb-file");

    run = runTool({"check", "--database", file});
    QVERIFY2(run.finished && run.exitCode == 1, qPrintable(describe(run)));
    QVERIFY2(run.out.contains("reseaux") && run.out.contains("patients.numero"), qPrintable(describe(run)));
}

void TestCardineDb::toolUpgradesAVersionZeroDatabase_data()
{
    // orphans adds rows with broken links, report holds the lines the upgrade has to print for
    // them, and fix repairs the data so that a second upgrade can finish. Where they are empty,
    // the first upgrade has to succeed.
    QTest::addColumn<QStringList>("orphans");
    QTest::addColumn<QStringList>("report");
    QTest::addColumn<QStringList>("fix");

    QTest::newRow("every reference resolves") << QStringList() << QStringList() << QStringList();
    // The demo data has 12 sponsors.
    QTest::newRow("protocols of missing sponsors")
        << QStringList{"INSERT INTO protocoles (id, nom, promoteur_id) VALUES (901, 'Orphelin', 13)",
                       "INSERT INTO protocoles (id, nom, promoteur_id) VALUES (902, 'Orphelin', 14)"}
        << QStringList{"protocoles.promoteur_id: 2 rows refer to missing promoteurs (ids 13, 14)"}
        << QStringList{"INSERT INTO promoteurs (id, nom) VALUES (13, 'Retrouvé'), (14, 'Retrouvé')"};
    // Two patients share one missing centre, so the report counts 2 rows but names the id once, as
    // (id 999); the sponsors above give two ids, as (ids 13, 14). The repairs show both ways out:
    // pointing to a record that exists, or to none.
    QTest::newRow("patients of a missing centre and staff of a missing person")
        << QStringList{"INSERT INTO patients (id, centre_id, numero) VALUES (901, 999, 'P-901')",
                       "INSERT INTO patients (id, centre_id, numero) VALUES (902, 999, 'P-902')",
                       "INSERT INTO annuaires_centres (id, centre_id, annuaire_id) "
                       "VALUES (901, 1, 998)"}
        << QStringList{"patients.centre_id: 2 rows refer to missing centres (id 999)",
                       "annuaires_centres.annuaire_id: 1 row refers to missing annuaires (id 998)"}
        << QStringList{"UPDATE patients SET centre_id = 1 WHERE id IN (901, 902)",
                       "UPDATE annuaires_centres SET annuaire_id = NULL WHERE id = 901"};
}

void TestCardineDb::toolUpgradesAVersionZeroDatabase()
{
    QFETCH(QStringList, orphans);
    QFETCH(QStringList, report);
    QFETCH(QStringList, fix);
    QVERIFY2(m_database.open(false), qPrintable(m_database.lastError()));
    const QStringList schema = versionZeroStatements();
    QVERIFY(!schema.isEmpty());
    for (const QString &statement : schema + orphans)
        QVERIFY2(m_database.exec(statement), qPrintable(m_database.lastError()));
    QVERIFY(insertRows(m_database.db(), DemoData::rows()));
    // The statuses patients held as bare numbers become the entries of
    // their new list.
    // The settings' defaults are stored too.
    const QStringList madeLists = {"statuts_patient", DatabaseSettings::tableName};
    QHash<QString, QStringList> shape;
    QStringList statuses;
    {
        QSqlQuery query(m_database.db());
        QVERIFY_SQL(query, exec("SELECT DISTINCT status FROM patients WHERE status IS NOT NULL ORDER BY status"));
        while (query.next())
            statuses << QString("%1 | statut %1").arg(query.value(0).toInt());
    }
    QVERIFY(statuses.size() > 1);
    // Values an SQLite table copy must keep as they are.
    if (TestDatabase::isSqlite())
        QVERIFY(m_database.exec("UPDATE protocoles SET duree_total = 9007199254740993, "
                                "code = '0042' WHERE id = 1"));
    const QStringList arguments = databaseArguments(m_database);
    const QByteArray input = passwordInput();

    Run run = runTool(QStringList{"check"} + arguments, input);
    QVERIFY2(run.finished && run.exitCode == 1, qPrintable(describe(run)));
    QVERIFY2(run.out.contains(
                 QString("needs cardine-db upgrade (schema version 0, current %1)").arg(Schema::currentVersion)),
             qPrintable(describe(run)));

    QStringList before = contents(m_database.db(), madeLists, &shape);
    run = runTool(QStringList{"upgrade"} + arguments, input);
    QVERIFY(run.finished);
    QVERIFY2(run.out.contains("Made the list statuts_patient"), qPrintable(describe(run)));
    if (!report.isEmpty()) {
        // Orphans are reported and kept; the rest of the upgrade is done.
        QVERIFY2(run.exitCode == 1, qPrintable(describe(run)));
        for (const QString &line : report)
            QVERIFY2(run.err.contains(line), qPrintable(describe(run)));
        QCOMPARE(contents(m_database.db(), madeLists, &shape), before);
        QCOMPARE(Schema::version(m_database.db()), 0);
        {
            const QSqlDatabase other = TestDatabase::openOther("cardinedb-other");
            const qlonglong phase = scalar(other, "SELECT MIN(phase_id) FROM protocoles");
            QVERIFY(deleteIsRefused(other, "phases", phase));
        }
        TestDatabase::closeOther("cardinedb-other");

        for (const QString &statement : fix)
            QVERIFY2(m_database.exec(statement), qPrintable(m_database.lastError()));
        before = contents(m_database.db(), madeLists, &shape);
        run = runTool(QStringList{"upgrade"} + arguments, input);
    }
    QVERIFY2(run.exitCode == 0 && run.out.contains(QString("Recorded schema version %1").arg(Schema::currentVersion)),
             qPrintable(describe(run)));
    QCOMPARE(contents(m_database.db(), madeLists, &shape), before);
    QCOMPARE(Schema::version(m_database.db()), Schema::currentVersion);
    QCOMPARE(listEntries(m_database.db(), "statuts_patient"), statuses);

    run = runTool(QStringList{"upgrade"} + arguments, input);
    QVERIFY2(run.exitCode == 0 && run.out.contains("already up to date"), qPrintable(describe(run)));
    QVERIFY2(!run.out.contains("Created") && !run.out.contains("Added"), qPrintable(describe(run)));
    QCOMPARE(contents(m_database.db(), madeLists, &shape), before);
    run = runTool(QStringList{"check"} + arguments, input);
    QVERIFY2(run.exitCode == 0 && !run.out.contains("upgrade"), qPrintable(describe(run)));

    if (TestDatabase::driver() == "QMYSQL") {
        for (const Schema::Table &table : Schema::tables()) {
            for (const Schema::Column &column : table.columns) {
                if (column.kind != Schema::Kind::Text)
                    continue;
                QSqlQuery query(m_database.db());
                query.prepare("SELECT DATA_TYPE FROM information_schema.COLUMNS WHERE "
                              "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? AND COLUMN_NAME = ?");
                query.bindValue(0, table.name);
                query.bindValue(1, column.name);
                QVERIFY_SQL(query, exec());
                QVERIFY(query.next());
                QVERIFY2(query.value(0).toString() == "longtext", qPrintable(table.name + "." + column.name));
            }
        }
    }

    // A megabyte of multi-byte text, past what MySQL's TEXT holds.
    QString comment;
    while (comment.toUtf8().size() < 1 << 20)
        comment += QString::fromUtf8("Évolution du protocole « révisé » n° %1.\n").arg(comment.size());
    {
        const QSqlDatabase other = TestDatabase::openOther("cardinedb-other");
        const qlonglong sponsor = scalar(other, "SELECT MIN(promoteur_id) FROM protocoles");
        QVERIFY(sponsor > 0);
        QVERIFY(deleteIsRefused(other, "promoteurs", sponsor));
        QSqlQuery query(other);
        QVERIFY_SQL(query, prepare("UPDATE protocoles SET commentaire = ? WHERE id = 1"));
        query.bindValue(0, comment);
        QVERIFY_SQL(query, exec());
    }
    TestDatabase::closeOther("cardinedb-other");
    QSqlQuery query(m_database.db());
    QVERIFY_SQL(query, exec("SELECT commentaire FROM protocoles WHERE id = 1"));
    QVERIFY(query.next());
    QVERIFY(query.value(0).toString() == comment);
}

void TestCardineDb::upgradeFillsOnlyEmptyListsNothingRefersTo()
{
    QVERIFY2(m_database.open(false), qPrintable(m_database.lastError()));
    const QStringList schema = versionZeroStatements();
    QVERIFY(!schema.isEmpty());
    for (const QString &statement : schema)
        QVERIFY2(m_database.exec(statement), qPrintable(m_database.lastError()));
    // A list of the team's own, an empty one a protocol already names, and
    // one the upgrade has to make.
    for (const QString &statement :
         QStringList{"INSERT INTO phases (id, nom) VALUES (1, 'Phase pilote')",
                     "INSERT INTO protocoles (id, nom, phase_id, type_essaie_id) VALUES (1, 'ANCIEN', 1, 3)",
                     "DROP TABLE thematiques"})
        QVERIFY2(m_database.exec(statement), qPrintable(m_database.lastError()));
    const QSqlDatabase db = m_database.db();

    DatabaseTool tool(db);
    DatabaseTool::UpgradeReport report;
    QVERIFY(!tool.upgrade(&report));
    QVERIFY2(tool.lastError().isEmpty(), qPrintable(tool.lastError()));
    QCOMPARE(report.leftUndone, QStringList{"protocoles.type_essaie_id: 1 row refers to missing type_essaies (id 3)"});
    QCOMPARE(listEntries(db, "phases"), QStringList{"1 | Phase pilote"});
    QCOMPARE(listEntries(db, "type_essaies"), QStringList());
    QCOMPARE(listEntries(db, "reseaux"), QStringList());
    for (const QString &table : QStringList{"promoteur_types", "thematiques", "statuts_patient"}) {
        QCOMPARE(listEntries(db, table), entriesOf(LookupData::rows(), table));
        QVERIFY2(report.done.join('\n').contains("Filled the empty list " + table), qPrintable(report.done.join('\n')));
    }

    // Once nothing names it, the still older database's empty list is filled.
    QVERIFY2(m_database.exec("UPDATE protocoles SET type_essaie_id = NULL"), qPrintable(m_database.lastError()));
    QVERIFY2(tool.upgrade(&report), qPrintable(tool.lastError() + report.leftUndone.join('\n')));
    QCOMPARE(listEntries(db, "type_essaies"), entriesOf(LookupData::rows(), "type_essaies"));
    QCOMPARE(listEntries(db, "phases"), QStringList{"1 | Phase pilote"});
    QCOMPARE(Schema::version(db), Schema::currentVersion);

    // On an up-to-date database an emptied list is the team's choice.
    QVERIFY2(m_database.exec("DELETE FROM thematiques"), qPrintable(m_database.lastError()));
    QVERIFY2(tool.upgrade(&report), qPrintable(tool.lastError()));
    QCOMPARE(listEntries(db, "thematiques"), QStringList());
    QVERIFY2(!report.done.join('\n').contains("Filled"), qPrintable(report.done.join('\n')));
}

void TestCardineDb::toolRemembersTheServerOnlyWhenNoneIsSet()
{
#ifndef Q_OS_UNIX
    QSKIP("the settings store is redirected through XDG_CONFIG_HOME");
#endif
    QTemporaryDir config;
    QVERIFY(config.isValid());
    // The changed folder goes to the tool alone, in a copy of the environment, so neither this
    // process nor the user's own settings are touched.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", config.path());
    const QString file = config.filePath("Velmar/Cardine.conf");

    Run run = runTool({"remember", "--database", "/data/demo.sqlite"}, {}, false, environment);
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(describe(run)));
    {
        // Opened by its path and in INI format, because this process does not look for settings in
        // the redirected folder.
        QSettings stored(file, QSettings::IniFormat);
        QCOMPARE(stored.value("server/driver").toString(), QString("QSQLITE"));
        QCOMPARE(stored.value("server/databaseName").toString(), QString("/data/demo.sqlite"));
        QCOMPARE(stored.value("server/host").toString(), QString());
    }
    // A server chosen since is kept.
    run = runTool({"remember", "--database", "/elsewhere.sqlite"}, {}, false, environment);
    // Having a server already is no failure, so the tool ends with 0 although it stores nothing.
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(describe(run)));
    QSettings stored(file, QSettings::IniFormat);
    QCOMPARE(stored.value("server/databaseName").toString(), QString("/data/demo.sqlite"));
}

void TestCardineDb::toolRemembersWhatTheLoginCanReach_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("database"); // {dir} is the tool's working folder

    QTest::newRow("absolute SQLite path") << QStringList{"--database", "/data/demo.sqlite"} << ""
                                          << "/data/demo.sqlite";
    QTest::newRow("relative SQLite path made absolute") << QStringList{"--database", "etudes/demo.sqlite"} << ""
                                                        << "{dir}/etudes/demo.sqlite";
    QTest::newRow("SQLite ignores a port") << QStringList{"--database", "demo.sqlite", "--port", "5433"} << ""
                                           << "{dir}/demo.sqlite";
    QTest::newRow("host and port") << QStringList{"--driver", "QPSQL", "--host",     "db.velmar.example",
                                                  "--port",   "5433",  "--database", "cardine"}
                                   << "db.velmar.example:5433"
                                   << "cardine";
    QTest::newRow("IPv6 address and port")
        << QStringList{"--driver", "QMYSQL", "--host", "fd00::17", "--port", "3307", "--database", "cardine"}
        << "[fd00::17]:3307"
        << "cardine";
    QTest::newRow("port without host") << QStringList{"--driver", "QPSQL", "--port", "5433", "--database", "cardine"}
                                       << "localhost:5433"
                                       << "cardine";
    QTest::newRow("host without port kept as given")
        << QStringList{"--driver", "QPSQL", "--host", "db.velmar.example", "--database", "cardine"}
        << "db.velmar.example"
        << "cardine";
}

void TestCardineDb::toolRemembersWhatTheLoginCanReach()
{
#ifndef Q_OS_UNIX
    QSKIP("the settings store is redirected through XDG_CONFIG_HOME");
#endif
    QFETCH(QStringList, arguments);
    QFETCH(QString, host);
    QFETCH(QString, database);
    // The value after --driver is the one to look up. Rows without the option use SQLite and are
    // not skipped here.
    const int driver = arguments.indexOf("--driver");
    if (driver >= 0 && !QSqlDatabase::drivers().contains(arguments.at(driver + 1)))
        QSKIP("the driver of this row is not installed");
    QTemporaryDir config;
    QVERIFY(config.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", config.path());
    // The canonical form: QFileInfo does not resolve links in the folder.
    const QString work = QDir(config.path()).canonicalPath();
    database.replace("{dir}", work);

    // The tool starts in the temporary folder, which gives the relative paths of the rows a known
    // place to resolve to.
    const Run run = runTool(QStringList{"remember"} + arguments, {}, false, environment, work);
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(describe(run)));
    QVERIFY2(run.out.contains(database), qPrintable(describe(run)));
    QSettings stored(config.filePath("Velmar/Cardine.conf"), QSettings::IniFormat);
    QCOMPARE(stored.value("server/host").toString(), host);
    QCOMPARE(stored.value("server/databaseName").toString(), database);
}

void TestCardineDb::toolGivesUpOnASilentServer_data()
{
    onlyOn(Servers, "SQLite has no server to wait for");
}

void TestCardineDb::toolGivesUpOnASilentServer()
{
#if !defined(Q_OS_UNIX)
    QSKIP("the silent server is made of POSIX sockets");
#else
    const SilentServer silent;
    QVERIFY(silent.port() > 0);
    // Given up within its bound, long before the tool would be stopped.
    const Run run = runTool({"check", "--driver", TestDatabase::driver(), "--host", "127.0.0.1", "--port",
                             QString::number(silent.port()), "--database", "cardine", "--password-stdin"},
                            "pw\n", false, QProcessEnvironment::systemEnvironment(), QString(), 15000);
    QVERIFY2(run.finished && run.exitCode == 1, qPrintable(describe(run)));
    QVERIFY2(run.err.contains("cannot open cardine on 127.0.0.1"), qPrintable(describe(run)));
#endif
}

void TestCardineDb::toolRejectsBadInvocations_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    // {file} stands for a database file that must not come into being.
    QTest::newRow("unknown driver lists the available ones")
        << QStringList{"init", "--driver", "QNOPE", "--database", "{file}"} << QByteArray() << 2 << "QSQLITE";
    QTest::newRow("unknown command") << QStringList{"create", "--database", "{file}"} << QByteArray() << 2 << "create";
    QTest::newRow("no command") << QStringList{"--database", "{file}"} << QByteArray() << 2 << "no command";
    QTest::newRow("two commands") << QStringList{"init", "demo", "--database", "{file}"} << QByteArray() << 2
                                  << "one command";
    QTest::newRow("unknown option") << QStringList{"init", "--database", "{file}", "--force"} << QByteArray() << 2
                                    << "force";
    QTest::newRow("no database") << QStringList{"init"} << QByteArray() << 2 << "--database";
    QTest::newRow("port not a number") << QStringList{"init", "--port", "cinq", "--database", "{file}"} << QByteArray()
                                       << 2 << "cinq";
    QTest::newRow("check of a missing file")
        << QStringList{"check", "--database", "{file}"} << QByteArray() << 1 << "no such";
    QTest::newRow("password-stdin with empty input")
        << QStringList{"init", "--password-stdin", "--database", "{file}"} << QByteArray() << 1 << "standard input";
}

void TestCardineDb::toolRejectsBadInvocations()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath("jamais.sqlite");
    // Changes the fetched copy of the arguments, so each row gets a path in its own temporary
    // folder.
    arguments.replaceInStrings("{file}", file);

    const Run run = runTool(arguments, input);
    QVERIFY2(run.finished && run.exitCode == exitCode, qPrintable(describe(run)));
    QVERIFY2(run.err.contains(message), qPrintable(describe(run)));
    // Matters most for check: SQLite's usual way of opening creates a missing file, which would
    // leave an empty database behind a mistyped name.
    QVERIFY2(!QFile::exists(file), qPrintable(describe(run)));
}

void TestCardineDb::toolReadsThePasswordLineFromStdin_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("keepInputOpen");

    QTest::newRow("one line") << QStringList{"--password-stdin"} << QByteArray("s3cret\n") << false;
    QTest::newRow("line without newline") << QStringList{"--password-stdin"} << QByteArray("s3cret") << false;
    QTest::newRow("windows line end") << QStringList{"--password-stdin"} << QByteArray("s3cret\r\n") << false;
    // With no password option and no terminal, nothing is read at all.
    QTest::newRow("no option, input left open") << QStringList() << QByteArray("s3cret\n") << true;
}

void TestCardineDb::toolReadsThePasswordLineFromStdin()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, input);
    QFETCH(bool, keepInputOpen);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath("etude.sqlite");

    const Run run = runTool(QStringList{"init", "--database", file} + options, input, keepInputOpen);
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(describe(run)));
    QVERIFY2(!run.out.contains("s3cret") && !run.err.contains("s3cret"), qPrintable(describe(run)));
    QVERIFY2(!run.err.contains("Password"), qPrintable(describe(run)));
    QVERIFY(QFile::exists(file));
}

void TestCardineDb::toolLogsInToTheServerWithThePasswordFromStdin_data()
{
    QTest::addColumn<bool>("rightPassword");
    QTest::addColumn<bool>("passwordStdin");

    EngineRows rows("needs a server that checks passwords");
    rows.add(Servers, "right password") << true << true;
    rows.add(Servers, "wrong password") << false << true;
    rows.add(Servers, "no password option and no terminal") << false << false;
}

void TestCardineDb::toolLogsInToTheServerWithThePasswordFromStdin()
{
    QFETCH(bool, rightPassword);
    QFETCH(bool, passwordStdin);
    QVERIFY2(m_database.open(), qPrintable(m_database.lastError()));
    const QString password = rightPassword ? TestDatabase::password()
        : passwordStdin                    ? "faux-" + TestDatabase::password()
                                           : QString();

    if (!rightPassword) {
        // Only a server that refuses this password can tell it was used.
        QSqlDatabase probe = QSqlDatabase::cloneDatabase(m_database.db(), "cardinedb-probe");
        probe.setPassword(password);
        const bool accepted = probe.open();
        probe.close();
        probe = QSqlDatabase();
        QSqlDatabase::removeDatabase("cardinedb-probe");
        if (accepted)
            QSKIP("the server accepts this password");
    }

    // As init leaves a server's database: check finds nothing missing.
    QString guardError;
    QVERIFY2(TrailGuard::install(m_database.db(), &guardError), qPrintable(guardError));
    QStringList arguments = QStringList{"check"} + serverArguments(m_database.databaseName());
    if (passwordStdin)
        arguments << "--password-stdin";
    const Run run = runTool(arguments, passwordStdin ? (password + "\n").toUtf8() : QByteArray(), !passwordStdin);
    QVERIFY2(run.finished, qPrintable(describe(run)));
    QCOMPARE(run.exitCode, rightPassword ? 0 : 1);
    if (!rightPassword)
        QVERIFY2(run.err.contains("cannot open"), qPrintable(describe(run)));
    if (!TestDatabase::password().isEmpty()) {
        QVERIFY(!run.out.contains(TestDatabase::password()));
        QVERIFY(!run.err.contains(TestDatabase::password()));
    }
}

void TestCardineDb::upgradeAddsTheAuditTrailToAVersionOneDatabase()
{
    // A database as the previous version left it: no trail, version 1.
    QVERIFY2(m_database.open(false), qPrintable(m_database.lastError()));
    {
        DatabaseTool tool(m_database.db());
        QVERIFY2(tool.demo(), qPrintable(tool.lastError()));
    }
    QVERIFY2(m_database.exec("DROP TABLE audit_trail") && m_database.exec("UPDATE cardine_schema SET version = 1"),
             qPrintable(m_database.lastError()));
    const QStringList before = contents(m_database.db());
    const QStringList arguments = databaseArguments(m_database);
    const QByteArray input = passwordInput();

    Run run = runTool(QStringList{"check"} + arguments, input);
    QVERIFY2(run.exitCode == 1 && run.out.contains("audit_trail"), qPrintable(describe(run)));
    run = runTool(QStringList{"upgrade"} + arguments, input);
    QVERIFY2(run.exitCode == 0 && run.out.contains("Created table audit_trail"), qPrintable(describe(run)));
    QVERIFY(DatabaseTool(m_database.db()).missing().isEmpty());
    QCOMPARE(Schema::version(m_database.db()), Schema::currentVersion);
    QCOMPARE(contents(m_database.db()), before);

    // The server writes the trail's rows of a change by any client, and
    // numbers them one after the other.
    for (const char *name : {"avant", "après"})
        QVERIFY2(m_database.exec(QString("UPDATE protocoles SET nom = '%1' WHERE id = (SELECT MIN(id) FROM protocoles)")
                                     .arg(QString::fromUtf8(name))),
                 qPrintable(m_database.lastError()));
    QSqlQuery query(m_database.db());
    QVERIFY_SQL(query, exec("SELECT id, new_value, user_login, changed_at FROM audit_trail ORDER BY id"));
    QList<qlonglong> ids;
    QStringList values;
    while (query.next()) {
        ids << query.value(0).toLongLong();
        values << query.value(1).toString();
        // The session's account on a server; the file's local user.
        if (!TestDatabase::isSqlite())
            QCOMPARE(query.value(2).toString(), TestDatabase::user());
        QVERIFY(!query.value(2).toString().isEmpty());
        QVERIFY(ValueText::utcTime(query.value(3)).isValid());
    }
    QCOMPARE(values, QStringList({"avant", QString::fromUtf8("après")}));
    QCOMPARE(ids.size(), 2);
    QCOMPARE(ids.at(1), ids.at(0) + 1);
}

void TestCardineDb::theServerVouchesForTheTrail_data()
{
    QTest::addColumn<bool>("guarded");
    EngineRows rows;
    rows.add(Servers, "a server's database") << true;
    // An SQLite file is its writer's: it has no guard.
    rows.add(Sqlite, "a file") << false;
}

void TestCardineDb::theServerVouchesForTheTrail()
{
    QFETCH(bool, guarded);
    // As version 3 left a database: the upgrade makes the guard on a
    // server, and on a file records the version alone.
    QVERIFY2(m_database.open(), qPrintable(m_database.lastError()));
    QVERIFY(m_database.exec("UPDATE cardine_schema SET version = 3"));
    const QStringList arguments = databaseArguments(m_database);
    Run run = runTool(QStringList{"upgrade"} + arguments, passwordInput());
    QCOMPARE(Schema::version(m_database.db()), Schema::currentVersion);
    if (!guarded) {
        QVERIFY2(run.exitCode == 0 && !run.out.contains("guard"), qPrintable(describe(run)));
        return;
    }
    QVERIFY2(run.exitCode == 0 && run.out.contains("Made the audit trail's guard"), qPrintable(describe(run)));

    // Grants on the trail wider than they should be, as hand-made ones may.
    ServerAccount member(m_database.db(), m_database.databaseName(), "m",
                         {{"audit_trail", "SELECT, INSERT, UPDATE, DELETE"}});
    QVERIFY2(member.isMade(), qPrintable(member.error()));
    // A forged login and time give way to the session's and the server's.
    QSqlQuery forged(member.db());
    QVERIFY_SQL(forged,
                exec("INSERT INTO audit_trail (table_name, record_id, field_name, action, user_id, "
                     "user_login, changed_at) VALUES ('protocoles', '1', 'nom', 'update', 1, 'cmartel', "
                     "'2001-01-01 00:00:00')"));
    QSqlQuery stored(m_database.db());
    QVERIFY_SQL(stored, exec("SELECT user_login, changed_at FROM audit_trail WHERE table_name = 'protocoles'"));
    QVERIFY(stored.next());
    QCOMPARE(stored.value(0).toString(), member.name());
    const QDateTime at = ValueText::utcTime(stored.value(1));
    QVERIFY2(qAbs(at.secsTo(QDateTime::currentDateTimeUtc())) < 300, qPrintable(at.toString(Qt::ISODate)));
    stored.finish();

    // Neither the member nor the owner changes or removes a row.
    const QStringList changes = {"UPDATE audit_trail SET user_login = 'cmartel'", "DELETE FROM audit_trail"};
    for (const QSqlDatabase &db : {member.db(), m_database.db()}) {
        for (const QString &change : changes) {
            QSqlQuery query(db);
            QVERIFY2(!query.exec(change), qPrintable(db.userName() + ": " + change));
        }
    }
    const bool postgresql = TestDatabase::driver() == "QPSQL";
    if (postgresql) {
        QSqlQuery query(m_database.db());
        QVERIFY(!query.exec("TRUNCATE audit_trail"));
    }
    QCOMPARE(scalar(m_database.db(), "SELECT COUNT(*) FROM audit_trail WHERE table_name = 'protocoles'"), 1LL);

    // An administrator lifts the guard on purpose; check says so, and
    // upgrade puts it back.
    QVERIFY(m_database.exec(postgresql ? "ALTER TABLE audit_trail DISABLE TRIGGER audit_trail_kept"
                                       : "DROP TRIGGER audit_trail_kept_delete"));
    QVERIFY(m_database.exec("DELETE FROM audit_trail WHERE table_name = 'protocoles'"));
    run = runTool(QStringList{"check"} + arguments, passwordInput());
    QVERIFY2(run.exitCode == 1 && run.out.contains(postgresql ? "audit_trail_kept" : "audit_trail_kept_delete"),
             qPrintable(describe(run)));
    run = runTool(QStringList{"upgrade"} + arguments, passwordInput());
    QVERIFY2(run.exitCode == 0 && run.out.contains("Made the audit trail's guard"), qPrintable(describe(run)));
    run = runTool(QStringList{"check"} + arguments, passwordInput());
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
    QSqlQuery again(member.db());
    QVERIFY(again.exec("INSERT INTO audit_trail (table_name, record_id, field_name, action) "
                       "VALUES ('protocoles', '2', 'nom', 'update')"));
    QVERIFY(!again.exec("DELETE FROM audit_trail"));
}

void TestCardineDb::teamRolesGiveWhatCardineNeedsAndNoMore_data()
{
    onlyOn(Servers, "an SQLite file has no accounts");
}

void TestCardineDb::teamRolesGiveWhatCardineNeedsAndNoMore()
{
    QVERIFY2(m_database.open(), qPrintable(m_database.lastError()));
    const bool postgresql = TestDatabase::driver() == "QPSQL";
    const QString role = QString("cardine_t%1").arg(QCoreApplication::applicationPid());
    const QStringList arguments = databaseArguments(m_database) + QStringList{"--team-role", role};
    const auto dropRoles = qScopeGuard([&] { dropTeamRoles(m_database.db(), role); });
    // As init leaves it.
    QString guardError;
    QVERIFY2(TrailGuard::install(m_database.db(), &guardError), qPrintable(guardError));
    Run run = runTool(QStringList{"team", "create", "--readers"} + arguments, passwordInput());
    QVERIFY2(run.exitCode == 0 && run.out.contains("Created the role " + role + "_readers"), qPrintable(describe(run)));

    // Accounts with no grant of their own: the roles give them all.
    ServerAccount member(m_database.db(), m_database.databaseName(), "w", {});
    ServerAccount reader(m_database.db(), m_database.databaseName(), "r", {});
    QVERIFY2(member.isMade() && reader.isMade(), qPrintable(member.error() + reader.error()));
    const QString host = postgresql ? QString() : QStringLiteral("@127.0.0.1");
    run = runTool(QStringList{"team", "add", member.name() + host} + arguments, passwordInput());
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
    run = runTool(QStringList{"team", "add", reader.name() + host, "--reader"} + arguments, passwordInput());
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));

    QStringList missing;
    QString error;
    QVERIFY2(AccountRights::missing(member.db(), &missing, &error), qPrintable(error));
    QCOMPARE(missing, QStringList());
    QVERIFY(QSqlQuery(member.db()).exec("INSERT INTO annuaires (id, nom) VALUES (7, 'Roux')"));
    QVERIFY(!QSqlQuery(member.db()).exec("DELETE FROM audit_trail"));
    QVERIFY2(AccountRights::missing(reader.db(), &missing, &error), qPrintable(error));
    QVERIFY(missing.contains("annuaires: INSERT, UPDATE, DELETE"));
    QVERIFY(QSqlQuery(reader.db()).exec("SELECT nom FROM annuaires"));
    QVERIFY(!QSqlQuery(reader.db()).exec("INSERT INTO annuaires (id, nom) VALUES (8, 'Blanc')"));
    run = runTool(QStringList{"check"} + arguments, passwordInput());
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));

    // A grant wider than the need is reported, and create takes it back.
    const QString trail =
        postgresql ? QString("audit_trail") : QString("`%1`.audit_trail").arg(m_database.databaseName());
    QVERIFY(m_database.exec(QString("GRANT DELETE ON %1 TO %2").arg(trail, role)));
    run = runTool(QStringList{"check"} + arguments, passwordInput());
    QVERIFY2(run.exitCode == 1 && run.out.contains(role + " has more than it needs on audit_trail: DELETE"),
             qPrintable(describe(run)));
    run = runTool(QStringList{"team", "create"} + arguments, passwordInput());
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
    run = runTool(QStringList{"check"} + arguments, passwordInput());
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));

    // Out of the team, the account's next session may write nothing (on
    // MariaDB it may not even open the database).
    run = runTool(QStringList{"team", "remove", member.name() + host} + arguments, passwordInput());
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
    QSqlDatabase again = member.db();
    again.close();
    QVERIFY(!again.open() || !QSqlQuery(again).exec("INSERT INTO annuaires (id, nom) VALUES (9, 'Noir')"));
}

void TestCardineDb::upgradeGivesTheTeamTheListsItMakes_data()
{
    onlyOn(Servers, "an SQLite file has no accounts");
}

void TestCardineDb::upgradeGivesTheTeamTheListsItMakes()
{
    QVERIFY2(m_database.open(), qPrintable(m_database.lastError()));
    const bool postgresql = TestDatabase::driver() == "QPSQL";
    const QString role = QString("cardine_u%1").arg(QCoreApplication::applicationPid());
    const QStringList arguments = databaseArguments(m_database) + QStringList{"--team-role", role};
    const auto dropRoles = qScopeGuard([&] { dropTeamRoles(m_database.db(), role); });
    QString guardError;
    QVERIFY2(TrailGuard::install(m_database.db(), &guardError), qPrintable(guardError));
    Run run = runTool(QStringList{"team", "create", "--readers"} + arguments, passwordInput());
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
    ServerAccount member(m_database.db(), m_database.databaseName(), "w", {});
    QVERIFY2(member.isMade(), qPrintable(member.error()));
    const QString host = postgresql ? QString() : QStringLiteral("@127.0.0.1");
    run = runTool(QStringList{"team", "add", member.name() + host} + arguments, passwordInput());
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));

    // As version 4 left it: statuses were bare numbers, the team had no
    // right on a list that did not exist (MariaDB keeps a dropped table's
    // grants, so they go first).
    const auto qualified = [&](const QString &table) {
        return postgresql ? table : QString("`%1`.%2").arg(m_database.databaseName(), table);
    };
    // Nor had it the tables of version 6, nor the server's record of writes.
    QVERIFY2(m_database.dropRecordGuard(), qPrintable(m_database.lastError()));
    const QStringList madeBySix = {"question_messages", "questions", "record_reviews", "cardine_settings"};
    for (const QString &table : madeBySix) {
        for (const QString &grantee : {role, role + "_readers"})
            QVERIFY2(m_database.exec(QString("REVOKE ALL PRIVILEGES ON %1 FROM %2").arg(qualified(table), grantee)),
                     qPrintable(m_database.lastError()));
        QVERIFY2(m_database.exec("DROP TABLE " + table), qPrintable(m_database.lastError()));
    }
    const QString list = qualified("statuts_patient");
    for (const QString &statement :
         {QString("REVOKE ALL PRIVILEGES ON %1 FROM %2").arg(list, role),
          QString("REVOKE ALL PRIVILEGES ON %1 FROM %2_readers").arg(list, role),
          QString(postgresql ? "ALTER TABLE patients DROP CONSTRAINT fk_patients_status"
                             : "ALTER TABLE patients DROP FOREIGN KEY fk_patients_status"),
          QString("DROP TABLE statuts_patient"), QString("UPDATE cardine_schema SET version = 4"),
          QString("INSERT INTO protocoles (id, nom) VALUES (1, 'ORVELIA')"),
          QString("INSERT INTO etablissements (id, nom) VALUES (1, 'CHU de Valbreuse')"),
          QString("INSERT INTO centres (id, numero, protocole_id, etablissement_id) VALUES (1, 'C-01', 1, 1)"),
          QString("INSERT INTO patients (id, centre_id, numero, status) VALUES (1, 1, 'P-1', 5), (2, 1, 'P-2', 2), "
                  "(3, 1, 'P-3', NULL), (4, 1, 'P-4', 5)")})
        QVERIFY2(m_database.exec(statement), qPrintable(statement + ": " + m_database.lastError()));

    run = runTool(QStringList{"upgrade"} + arguments, passwordInput());
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
    for (const QString &granted : {role, role + "_readers"})
        QVERIFY2(run.out.contains(QString("Granted %1 its rights on the 7 tables").arg(granted)),
                 qPrintable(describe(run)));
    QCOMPARE(listEntries(m_database.db(), "statuts_patient"), QStringList({"2 | statut 2", "5 | statut 5"}));
    run = runTool(QStringList{"check"} + arguments, passwordInput());
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));

    // The team names the statuses; a status in use stays.
    QStringList missing;
    QString error;
    QVERIFY2(AccountRights::missing(member.db(), &missing, &error), qPrintable(error));
    QCOMPARE(missing, QStringList());
    QVERIFY(QSqlQuery(member.db()).exec("UPDATE statuts_patient SET nom = 'Inclus' WHERE id = 2"));
    QVERIFY(deleteIsRefused(member.db(), "statuts_patient", 5));
    // Who may lock is the administrator's to say; a question's messages are
    // only ever added.
    QVERIFY(QSqlQuery(member.db()).exec("SELECT value FROM cardine_settings"));
    QVERIFY(!QSqlQuery(member.db()).exec("UPDATE cardine_settings SET value = 'cardine_team'"));
    QVERIFY(!QSqlQuery(member.db()).exec("DELETE FROM question_messages"));
    QVERIFY(QSqlQuery(member.db()).exec("UPDATE questions SET status = 2 WHERE 1 = 0"));
    QCOMPARE(scalar(m_database.db(), "SELECT COUNT(*) FROM patients WHERE status = 5"), 2LL);
}

void TestCardineDb::toolConnectsAsEncryptionIsChosen_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("refusal"); // empty: check runs
    const QString ours = qEnvironmentVariable("CARDINE_TEST_CA_FILE");
    const QString other = qEnvironmentVariable("CARDINE_TEST_OTHER_CA_FILE");
    // The test command's PostgreSQL offers TLS with its certificates.
    EngineRows rows("needs the test command's PostgreSQL");
    rows.add(PostgreSql, "required") << QStringList{"--tls", "required"} << "";
    rows.add(PostgreSql, "the server's authority") << QStringList{"--ca-file", ours} << "";
    rows.add(PostgreSql, "another authority")
        << QStringList{"--tls", "verified", "--ca-file", other} << "n'est pas signé par l'autorité choisie";
    rows.add(PostgreSql, "no such choice") << QStringList{"--tls", "maybe"} << "--tls takes off, required or verified";
}

void TestCardineDb::toolConnectsAsEncryptionIsChosen()
{
    QFETCH(QStringList, options);
    QFETCH(QString, refusal);
    if (qEnvironmentVariableIsEmpty("CARDINE_TEST_CA_FILE"))
        QSKIP("needs the test command's certificates");
    QVERIFY2(m_database.open(), qPrintable(m_database.lastError()));
    QString guardError;
    QVERIFY2(TrailGuard::install(m_database.db(), &guardError), qPrintable(guardError));
    const Run run = runTool(QStringList{"check"} + databaseArguments(m_database) + options, passwordInput());
    if (refusal.isEmpty()) {
        QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
    } else {
        QVERIFY2(run.exitCode != 0 && (run.err + run.out).contains(refusal), qPrintable(describe(run)));
    }
}

void TestCardineDb::upgradeFromFiveAddsTheQuestions()
{
    // As version 5 left a database, with its records and their states.
    QVERIFY2(m_database.open(), qPrintable(m_database.lastError()));
    QVERIFY2(m_database.dropRecordGuard(), qPrintable(m_database.lastError()));
    for (const QString &statement :
         {QString("DROP TABLE question_messages"), QString("DROP TABLE questions"),
          QString("DROP TABLE record_reviews"), QString("DROP TABLE cardine_settings"),
          QString("UPDATE cardine_schema SET version = 5"),
          QString("INSERT INTO protocoles (id, nom) VALUES (1, 'ORVELIA')"),
          QString("INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('protocoles', 'nom', '1', 1)")})
        QVERIFY2(m_database.exec(statement), qPrintable(m_database.lastError()));
    const QStringList arguments = databaseArguments(m_database);
    Run run = runTool(QStringList{"upgrade"} + arguments, passwordInput());
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
    for (const char *line :
         {"Created table questions.", "Created table question_messages.", "Created table record_reviews.",
          "Created table cardine_settings.", "Set lock_group to its default, cardine_monitors."})
        QVERIFY2(run.out.contains(line), qPrintable(describe(run)));
    QCOMPARE(Schema::version(m_database.db()), Schema::currentVersion);
    QCOMPARE(scalar(m_database.db(), "SELECT COUNT(*) FROM protocoles"), 1LL);
    QCOMPARE(scalar(m_database.db(), "SELECT state FROM fields"), 1LL);
    run = runTool(QStringList{"check"} + arguments, passwordInput());
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
    // Run again, it changes nothing, and keeps a setting made since.
    run = runTool(QStringList{"setting", "lock_group", "arc_moniteurs"} + arguments, passwordInput());
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
    run = runTool(QStringList{"upgrade"} + arguments, passwordInput());
    QVERIFY2(run.exitCode == 0 && run.out.contains("already up to date"), qPrintable(describe(run)));
    run = runTool(QStringList{"setting", "lock_group"} + arguments, passwordInput());
    QVERIFY2(run.exitCode == 0 && run.out.contains("lock_group = arc_moniteurs"), qPrintable(describe(run)));
    run = runTool(QStringList{"setting", "who_knows", "x"} + arguments, passwordInput());
    QVERIFY2(run.exitCode != 0 && run.err.contains("setting takes a name (lock_group)"), qPrintable(describe(run)));
}

void TestCardineDb::upgradeMakesTheServersRecordOfWritesAgain()
{
    // As version 6 left a database (the program wrote its own trail), and
    // then a trigger an administrator dropped from a version-7 one.
    QVERIFY2(m_database.open(), qPrintable(m_database.lastError()));
    const QStringList arguments = databaseArguments(m_database);
    QVERIFY2(m_database.dropRecordGuard() && m_database.exec("UPDATE cardine_schema SET version = 6"),
             qPrintable(m_database.lastError()));
    Run run = runTool(QStringList{"check"} + arguments, passwordInput());
    QVERIFY2(run.exitCode == 1 && run.out.contains("trigger cardine_protocoles_changed on protocoles")
                 && run.out.contains("needs cardine-db upgrade"),
             qPrintable(describe(run)));
    run = runTool(QStringList{"upgrade"} + arguments, passwordInput());
    QVERIFY2(run.exitCode == 0 && run.out.contains("Made the server's record of writes"), qPrintable(describe(run)));
    run = runTool(QStringList{"check"} + arguments, passwordInput());
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
    // A write of another client is recorded again.
    QVERIFY(m_database.exec("INSERT INTO protocoles (id, nom) VALUES (1, 'ORVELIA')"));
    QCOMPARE(
        scalar(m_database.db(), "SELECT COUNT(*) FROM audit_trail WHERE table_name = 'protocoles' AND record_id = '1'"),
        1LL);

    const bool postgresql = TestDatabase::driver() == "QPSQL";
    QVERIFY(m_database.exec(postgresql ? "DROP TRIGGER cardine_protocoles_changed ON protocoles"
                                       : "DROP TRIGGER cardine_protocoles_changed"));
    run = runTool(QStringList{"check"} + arguments, passwordInput());
    QVERIFY2(run.exitCode == 1 && run.out.contains("cardine_protocoles_changed"), qPrintable(describe(run)));
    run = runTool(QStringList{"upgrade"} + arguments, passwordInput());
    QVERIFY2(run.exitCode == 0 && run.out.contains("Made the server's record of writes"), qPrintable(describe(run)));
    QVERIFY(m_database.exec("UPDATE protocoles SET nom = 'ORVELIA 2' WHERE id = 1"));
    QCOMPARE(scalar(m_database.db(), "SELECT COUNT(*) FROM audit_trail WHERE action = 'update'"), 1LL);

    // The trail's index as earlier versions made it gives way to the one
    // that leads a save to its own rows.
    const bool mysql = TestDatabase::driver() == "QMYSQL";
    QVERIFY(m_database.exec(mysql ? "DROP INDEX audit_trail_record_order_idx ON audit_trail"
                                  : "DROP INDEX audit_trail_record_order_idx"));
    QVERIFY(m_database.exec("CREATE INDEX audit_trail_record_idx ON audit_trail (table_name, record_id)"));
    run = runTool(QStringList{"upgrade"} + arguments, passwordInput());
    QVERIFY2(run.exitCode == 0 && run.out.contains("Created index audit_trail_record_order_idx")
                 && run.out.contains("Dropped index audit_trail_record_idx"),
             qPrintable(describe(run)));
    const QString indexes = postgresql
        ? "SELECT COUNT(*) FROM pg_indexes WHERE tablename = 'audit_trail' AND indexname = '%1'"
        : mysql ? "SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() "
                  "AND TABLE_NAME = 'audit_trail' AND INDEX_NAME = '%1'"
                : "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = '%1'";
    QCOMPARE(scalar(m_database.db(), indexes.arg("audit_trail_record_idx")), 0LL);
    QVERIFY(scalar(m_database.db(), indexes.arg("audit_trail_record_order_idx")) > 0);
    run = runTool(QStringList{"upgrade"} + arguments, passwordInput());
    QVERIFY2(run.exitCode == 0 && !run.out.contains("index"), qPrintable(describe(run)));
}

void TestCardineDb::upgradeFromSevenVerifiesFieldsNotApplicable()
{
    // As version 7 left a database: a server's verification takes valid
    // fields only. A record with a field not applicable, stored since by a
    // newer program.
    QVERIFY2(m_database.open(), qPrintable(m_database.lastError()));
    const QString engine = Schema::engineForDriver(TestDatabase::driver());
    if (engine != "sqlite") {
        QSqlQuery current(m_database.db());
        QString name = QStringLiteral("public");
        if (engine == "postgresql" && current.exec("SELECT current_schema()") && current.next())
            name = current.value(0).toString();
        current.finish();
        bool replaced = false;
        for (QString statement : RecordGuard::statements(engine, name)) {
            if (!statement.contains("cardine_verify") || statement.startsWith("REVOKE"))
                continue;
            replaced = statement.contains("s.state IN (1, 2)") || replaced;
            statement.replace("s.state IN (1, 2)", "s.state = 1");
            QVERIFY2(m_database.exec(statement), qPrintable(m_database.lastError()));
        }
        QVERIFY(replaced);
    }
    for (const QString &statement :
         {QString("UPDATE cardine_schema SET version = 7"),
          QString("INSERT INTO protocoles (id, nom) VALUES (1, 'ORVELIA')"),
          QString("INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('protocoles', 'nom', '1', 1), "
                  "('protocoles', 'lien', '1', 2)")})
        QVERIFY2(m_database.exec(statement), qPrintable(m_database.lastError()));
    const QMap<QString, QString> fields{{"nom", "nom"}, {"lien", "lien"}};
    if (engine != "sqlite") {
        RecordReviews before("protocoles", 1, "mdurand");
        QCOMPARE(before.verify(1, fields), RecordReviews::Outcome::Refused);
        QVERIFY2(before.refusal().contains("lien"), qPrintable(before.refusal()));
    }
    const QStringList arguments = databaseArguments(m_database);
    Run run = runTool(QStringList{"check"} + arguments, passwordInput());
    QVERIFY2(run.exitCode == 1 && run.out.contains("needs cardine-db upgrade"), qPrintable(describe(run)));
    run = runTool(QStringList{"upgrade"} + arguments, passwordInput());
    QVERIFY2(run.exitCode == 0 && run.out.contains("Recorded schema version 8."), qPrintable(describe(run)));
    if (engine != "sqlite")
        QVERIFY2(run.out.contains("Made the server's record of writes"), qPrintable(describe(run)));
    QCOMPARE(Schema::version(m_database.db()), Schema::currentVersion);
    QCOMPARE(scalar(m_database.db(), "SELECT state FROM fields WHERE field_name = 'lien'"), 2LL);

    RecordReviews after("protocoles", 1, "mdurand");
    QCOMPARE(after.verify(1, fields), RecordReviews::Outcome::Done);
    QVERIFY(after.review().verified());
    // The server itself refuses what is neither, whoever calls it.
    if (engine != "sqlite") {
        QVERIFY(m_database.exec("UPDATE record_reviews SET verified_login = NULL, verified_at = NULL"));
        QVERIFY(m_database.exec("UPDATE fields SET state = 0 WHERE field_name = 'lien'"));
        QSqlQuery call(m_database.db());
        QVERIFY(!call.exec(
            QString("%1 cardine_verify('protocoles', 1, 'nom,lien')").arg(engine == "postgresql" ? "SELECT" : "CALL")));
        QVERIFY2(call.lastError().text().contains("lien"), qPrintable(call.lastError().text()));
    }
}

void TestCardineDb::upgradeKeepsTheIdsOfDeletedRecordsTaken()
{
    // As version 2 left a database: no id counters, and a trail that names
    // records deleted since, the highest ones among them.
    QVERIFY2(m_database.open(), qPrintable(m_database.lastError()));
    QStringList statements = {"DROP TABLE cardine_ids", "UPDATE cardine_schema SET version = 2"};
    for (int id = 1; id <= 5; ++id)
        statements << QString("INSERT INTO protocoles (id, nom) VALUES (%1, 'P-%1')").arg(id);
    for (const auto &[table, id] : QList<QPair<QString, int>>{{"protocoles", 7}, {"protocoles", 9}, {"annuaires", 40}})
        statements << QString("INSERT INTO audit_trail (table_name, record_id, field_name, action, user_login, "
                              "changed_at) VALUES ('%1', '%2', 'nom', 'delete', 'cmartel', '2026-03-01 10:00:00')")
                          .arg(table)
                          .arg(id);
    for (const QString &statement : statements)
        QVERIFY2(m_database.exec(statement), qPrintable(m_database.lastError()));

    const Run run = runTool(QStringList{"upgrade"} + databaseArguments(m_database), passwordInput());
    QVERIFY2(run.exitCode == 0 && run.out.contains("Created table cardine_ids") && run.out.contains("id counters"),
             qPrintable(describe(run)));
    QCOMPARE(Schema::version(m_database.db()), Schema::currentVersion);

    QCOMPARE(nextInsertedId(m_database.db(), "protocoles"), 10);
    QCOMPARE(nextInsertedId(m_database.db(), "annuaires"), 41);
    QCOMPARE(nextInsertedId(m_database.db(), "etablissements"), 1);
    // A file's single user has its row, as init makes it.
    if (TestDatabase::isSqlite())
        QCOMPARE(scalar(m_database.db(), "SELECT COUNT(*) FROM utilisateurs WHERE id = 1"), 1LL);
}

void TestCardineDb::toolListsAndAddsUsers()
{
    QVERIFY2(m_database.open(), qPrintable(m_database.lastError()));
    QVERIFY(m_database.exec("INSERT INTO utilisateurs (id, pseudo) VALUES (1, 'cmartel')")
            && m_database.exec("DELETE FROM audit_trail"));
    const QStringList arguments = databaseArguments(m_database);
    const QByteArray input = passwordInput();

    Run run = runTool(QStringList{"user", "add", "Pnouveau"} + arguments, input);
    QVERIFY2(run.exitCode == 0 && run.out.contains("Added user 2"), qPrintable(describe(run)));
    // A name taken whatever its case stays one user.
    run = runTool(QStringList{"user", "add", "pNOUVEAU"} + arguments, input);
    QVERIFY2(run.exitCode == 0 && run.out.contains("nothing was changed"), qPrintable(describe(run)));
    run = runTool(QStringList{"user", "list"} + arguments, input);
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
    QCOMPARE(run.out.split('\n', Qt::SkipEmptyParts), QStringList({"1\tcmartel", "2\tPnouveau"}));

    const QString account = TestDatabase::isSqlite() ? QString("cardine-db") : TestDatabase::user();
    QSqlQuery query(m_database.db());
    QVERIFY_SQL(query,
                exec("SELECT table_name, record_id, field_name, new_value, action, user_id, user_login "
                     "FROM audit_trail"));
    QVERIFY(query.next());
    QStringList row;
    for (int i = 0; i < 7; ++i)
        row << (query.value(i).isNull() ? QString("NULL") : query.value(i).toString());
    QCOMPARE(row, QStringList({"utilisateurs", "2", "pseudo", "Pnouveau", "insert", "NULL", account}));
    QVERIFY(!query.next());

    run = runTool(QStringList{"user", "remove", "x"} + arguments, input);
    QVERIFY2(run.exitCode == 2, qPrintable(describe(run)));
}

// Runs with a QCoreApplication, so no display is needed. The include after it brings in the
// generated meta-object code, necessary because the class with Q_OBJECT is declared in a .cpp.
QTEST_GUILESS_MAIN(TestCardineDb)
#include "tst_cardinedb.moc"
