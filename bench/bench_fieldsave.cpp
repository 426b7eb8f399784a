// Saving a protocol form: FieldListWidget::save, which writes the record and
// its thirteen field states in one transaction, against the same statements
// each committed on its own, as saves ran before they were atomic. Then the
// audited save of three changed values (FieldListWidget::save, with its
// audit rows) against the plain save of the same change (the statements the
// save ran before the audit trail), and the opening of a record history of
// 1,000 entries. Then the update of one field and the save of a new protocol
// with its thirteen states, each against its floor: the fewest statements
// such a save needs, run bare with literal values; and the round trips each
// save costs, as the server counts them (PostgreSQL: the session's lines in
// the statement log, CARDINE_BENCH_PG_LOG; MariaDB: the session's commands
// in the general log, turned on from a second connection while counted). On a
// SQLite file and on the servers named by CARDINE_BENCH_HOST (PostgreSQL)
// and CARDINE_BENCH_MYSQL_HOST (MariaDB), each with _PORT, _USER and
// _PASSWORD. Own options, besides benchmark's: --saves=200 --protocols=1000
// --engines=sqlite,postgresql,mariadb. Prints a summary table and PASS/FAIL
// for the targets; exits 0 whatever the figures, 2 when a save fails
// or leaves other states behind than the form shows.

#include "benchdata.h"
#include "benchreporter.h"

#include "fields/commentfieldwidget.h"
#include "fields/fieldlistwidget.h"
#include "fields/intfieldwidget.h"
#include "fields/modelfieldwidget.h"
#include "fields/stringfieldwidget.h"
#include "forms/audithistorymodel.h"
#include "forms/recordhistorydialog.h"
#include "store/currentuser.h"
#include "store/recordids.h"
#include "store/sqlhelper.h"
#include "store/sqlsession.h"
#include "store/sqlstatement.h"
#include "store/sqltransaction.h"
#include "study/audittrail.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

const char protocolTable[] = "protocoles";
const int repetitions = 7;

// --- The form --------------------------------------------------------------

// Reads its choices once, when made: a save's own reload skips them too, so
// that the plain save's reload below costs what the save's does.
class ChoiceFieldWidget : public ModelFieldWidget
{
public:
    using ModelFieldWidget::ModelFieldWidget;
    void readChoices() override { }
    void applyChoices() override { }
};

// The fields of the protocol form, in its order.
class ProtocolFieldList : public FieldListWidget
{
public:
    ProtocolFieldList() : FieldListWidget(protocolTable)
    {
        addSection("protocole");
        addField("nom", "nom", new StringFieldWidget(this));
        addField("code", "code", new StringFieldWidget(this));
        addField("titre", "titre", new StringFieldWidget(this));
        addField("numero EudraCT", "numero_eudract", new StringFieldWidget(this));
        addField("numero CHU", "numero_chu", new StringFieldWidget(this));
        addField("etat", "etat", new StringFieldWidget(this));
        addSection("promoteur");
        addField("promoteur", "promoteur_id", new ChoiceFieldWidget("promoteurs", "nom", this));
        addField("phase", "phase_id", new ChoiceFieldWidget("phases", "nom", this));
        addField("type d'essai", "type_essaie_id", new ChoiceFieldWidget("type_essaies", "nom", this));
        addField("commentaire", "commentaire", new CommentFieldWidget(this));
        addSection("durees");
        addField("duree d'inclusion", "duree_inclusion", new IntFieldWidget(this));
        addField("duree de suivi", "duree_suivi", new IntFieldWidget(this));
        addField("duree totale", "duree_total", new IntFieldWidget(this));
    }

    // In the order save() writes their states: by column name.
    QStringList stateNames() const
    {
        QStringList names = fieldNames();
        names.removeAll(QString()); // section rows
        std::sort(names.begin(), names.end());
        return names;
    }

    // A value and a state move on before every save, so that no save
    // stores what is stored already.
    void edit(int round)
    {
        setFieldValue("duree_suivi", round);
        const QStringList names = stateNames();
        fieldWidget(names.at(round % names.size()))->toogleState();
    }

    // One value and its state change: the smallest save that writes a
    // record, a state and a trail row.
    void editOne(int round)
    {
        setFieldValue("duree_suivi", round);
        fieldWidget("duree_suivi")->toogleState();
    }

    // A new protocol: a few values, every state set, so that each field
    // leaves a trail row.
    void fillNew(int round)
    {
        load(SqlHelper::emptyRecord(protocolTable));
        setFieldValue("nom", QString("nouveau %1").arg(round));
        setFieldValue("code", QString("N%1").arg(round));
        setFieldValue("titre", QString("essai %1").arg(round));
        setFieldValue("duree_inclusion", round % 48);
        setFieldValue("duree_suivi", round % 60);
        const QStringList names = stateNames();
        for (int i = 0; i < names.size(); ++i)
            fieldWidget(names.at(i))->setState((round + i) % 2 ? 1 : -1);
    }

    // Three of the thirteen values change, no state.
    static QStringList threeChanged() { return {"duree_inclusion", "duree_suivi", "duree_total"}; }
    void editThree(int round)
    {
        for (int i = 0; i < 3; ++i)
            setFieldValue(threeChanged().at(i), round * 3 + i);
    }
};

// --- The statements one by one ---------------------------------------------

QString quotedId(int id)
{
    return "'" + QString::number(id) + "'";
}

QString stateCondition(int id)
{
    return "table_name='" + QString(protocolTable) + "' AND field_id=" + quotedId(id);
}

// Its own scope, as in SqlHelper: on SQLite a SELECT left open would hold
// the following writes in one transaction.
bool rowExists(int id, QString *error)
{
    QSqlQuery query;
    query.setForwardOnly(true);
    if (!query.exec("SELECT id from " + QString(protocolTable) + " where id=" + quotedId(id))) {
        *error = query.lastError().text();
        return false;
    }
    if (!query.next()) {
        *error = QString("%1 %2 is gone").arg(protocolTable).arg(id);
        return false;
    }
    return true;
}

// What a save of an existing record ran before it was atomic: the check,
// the UPDATE bound as SqlHelper::updateRecord binds it, the DELETE and one
// INSERT per state, each committed on its own.
bool saveOneByOne(ProtocolFieldList &form, QString *error)
{
    const QSqlRecord record = form.record();
    const int id = record.value("id").toInt();
    if (!rowExists(id, error))
        return false;
    {
        QStringList assignments;
        for (int i = 0; i < record.count(); ++i)
            assignments << record.fieldName(i) + "=:" + record.fieldName(i);
        QSqlQuery update;
        update.prepare("UPDATE " + QString(protocolTable) + " SET " + assignments.join(",")
                       + " WHERE id=" + quotedId(id));
        for (int i = 0; i < record.count(); ++i)
            update.bindValue(i, record.value(i));
        if (!update.exec()) {
            *error = "UPDATE: " + update.lastError().text();
            return false;
        }
    }
    QSqlQuery states;
    if (!states.exec("DELETE FROM fields WHERE " + stateCondition(id))) {
        *error = "DELETE: " + states.lastError().text();
        return false;
    }
    const QString prefix =
        "INSERT INTO fields (table_name,field_name,field_id,state) VALUES ('" + QString(protocolTable) + "','";
    for (const QString &name : form.stateNames()) {
        const QString statement = prefix + name + "','" + QString::number(id) + "','"
            + QString::number(form.fieldWidget(name)->state()) + "')";
        if (!states.exec(statement)) {
            *error = "INSERT: " + states.lastError().text();
            return false;
        }
    }
    return true;
}

// What FieldListWidget::save ran for a change of values before the audit
// trail: the locked read, the UPDATE of the changed columns, the commit and
// the reload of the form.
bool savePlain(ProtocolFieldList &form, QString *error)
{
    const QSqlRecord full = form.record();
    const int id = full.value("id").toInt();
    {
        SqlTransaction transaction;
        QSqlRecord current;
        bool found = false;
        if (!transaction.isOpen() || !SqlHelper::lockRecord(protocolTable, id, &current, &found) || !found) {
            *error = "plain: cannot lock " + SqlHelper::lastError().text();
            return false;
        }
        QSqlRecord changes;
        changes.append(full.field("id"));
        for (const QString &name : ProtocolFieldList::threeChanged())
            changes.append(full.field(name));
        if (!SqlHelper::updateRecord(protocolTable, changes)) {
            *error = "plain: UPDATE " + SqlHelper::lastError().text();
            return false;
        }
        if (!transaction.commit()) {
            *error = "plain: COMMIT " + transaction.lastError().text();
            return false;
        }
    }
    form.load(protocolTable, id);
    return true;
}

// --- Engines ---------------------------------------------------------------

// Round trips per save of one kind, as the server counted them.
struct Trips {
    double perSave = NAN;
    double prepared = 0; // PREPARE and DEALLOCATE statements per save (PostgreSQL)
    QString detail;      // the same by kind of statement
};

struct Engine {
    QString driver;
    benchdata::Server server;
    benchdata::Target target;
    bool created = false;
    std::unique_ptr<ProtocolFieldList> form;
    int id = 0;
    qint64 fieldRowsBefore = -1;
    QString failure;                            // why a save or the check after the runs failed
    std::unique_ptr<ProtocolFieldList> newForm; // saves new protocols
    // The one-field update, on a record of its own: not the one whose
    // history the runs above made long.
    std::unique_ptr<ProtocolFieldList> oneForm;
    int floorId = 0;            // the record the floor of the one-field update writes
    int floorRound = 0;         // the floor's own value and state, apart from the form's
    QMap<QString, Trips> trips; // by kind of save

    QString label() const { return benchdata::engineLabel(driver); }
    std::string key(const char *kind) const { return QString("%1/%2").arg(kind, label()).toStdString(); }
};

std::unique_ptr<QTemporaryDir> sqliteDir;
std::vector<std::unique_ptr<Engine>> engines;
std::map<std::string, double> medians; // ms, by benchmark name
int rounds = 0;
QString lastDebug;

// The program explains a refused statement through qDebug only; keep the
// latest line for the report instead of one line per save on the console.
QtMessageHandler defaultHandler = nullptr;
void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg)
        lastDebug = message;
    else
        defaultHandler(type, context, message);
}

// A refused save opens a modal box: closing it lets the run report the
// failure instead of waiting for a click that never comes.
class ModalCloser : public QObject
{
public:
    explicit ModalCloser(QObject *parent = nullptr) : QObject(parent)
    {
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        timer->start(100);
    }
};

qint64 scalar(const QString &statement, QString *error)
{
    QSqlQuery query;
    query.setForwardOnly(true);
    if (!query.exec(statement) || !query.next()) {
        *error = statement + ": " + query.lastError().text();
        return -1;
    }
    return query.value(0).toLongLong();
}

// A filled database as the default connection, and the form on one of its
// protocols.
bool prepare(Engine &engine, int rows, QString *error)
{
    if (engine.driver == "QSQLITE") {
        engine.target.database = sqliteDir->filePath("fieldsave.sqlite");
        QFile::remove(engine.target.database);
    } else {
        engine.target.database = QString("cardine_fieldsave_%1").arg(QCoreApplication::applicationPid());
        if (!benchdata::createServerDatabase(engine.server, engine.target.database, error))
            return false;
    }
    engine.created = true;
    engine.target.driver = engine.driver;
    if (!benchdata::openDefault(engine.target, engine.server, error)
        || !benchdata::fill(QSqlDatabase::database(), rows, error))
        return false;
    engine.form = std::make_unique<ProtocolFieldList>();
    if (engine.form->stateNames().size() != 13) {
        *error = QString("the form has %1 fields, not 13").arg(engine.form->stateNames().size());
        return false;
    }
    engine.id = rows / 2;
    engine.form->load(protocolTable, engine.id);
    if (engine.form->record().value("id").toInt() != engine.id) {
        *error = QString("%1 %2 did not load").arg(protocolTable).arg(engine.id);
        return false;
    }
    engine.fieldRowsBefore = scalar("SELECT COUNT(*) FROM fields", error);
    return engine.fieldRowsBefore >= 0;
}

// After the runs: exactly the form's thirteen states under the record's id,
// nothing added or lost elsewhere, and the last edit in the record.
QString checkStored(const Engine &engine)
{
    ProtocolFieldList &form = *engine.form;
    QString error;
    const qint64 rows = scalar("SELECT COUNT(*) FROM fields WHERE " + stateCondition(engine.id), &error);
    if (rows != 13)
        return error.isEmpty() ? QString("%1 field rows for id %2, not 13").arg(rows).arg(engine.id) : error;
    QSqlQuery query;
    query.setForwardOnly(true);
    if (!query.exec("SELECT field_name, state FROM fields WHERE " + stateCondition(engine.id) + " ORDER BY field_name"))
        return query.lastError().text();
    QStringList stored;
    while (query.next())
        stored << query.value(0).toString() + "=" + QString::number(query.value(1).toInt());
    query.finish();
    std::sort(stored.begin(), stored.end()); // the engines' collations differ
    QStringList shown;
    for (const QString &name : form.stateNames())
        shown << name + "=" + QString::number(form.fieldWidget(name)->state());
    if (stored != shown)
        return QString("stored states %1, the form shows %2").arg(stored.join(' '), shown.join(' '));
    const qint64 total = scalar("SELECT COUNT(*) FROM fields", &error);
    if (total != engine.fieldRowsBefore)
        return QString("fields holds %1 rows, %2 before the runs").arg(total).arg(engine.fieldRowsBefore);
    const qint64 followUp =
        scalar(QString("SELECT duree_suivi FROM %1 WHERE id=%2").arg(protocolTable).arg(engine.id), &error);
    if (followUp != form.fieldValue("duree_suivi").toLongLong())
        return QString("duree_suivi is %1, the form shows %2")
            .arg(followUp)
            .arg(form.fieldValue("duree_suivi").toInt());
    return QString();
}

// The last new protocol holds its thirteen states.
QString checkNewProtocol(const Engine &engine)
{
    const int id = engine.newForm->record().value("id").toInt();
    QString error;
    const qint64 rows = scalar("SELECT COUNT(*) FROM fields WHERE " + stateCondition(id), &error);
    if (rows != 13)
        return error.isEmpty() ? QString("%1 field rows for the new %2 %3, not 13").arg(rows).arg(protocolTable).arg(id)
                               : error;
    return QString();
}

void release(Engine &engine)
{
    engine.newForm.reset();
    engine.oneForm.reset();
    engine.form.reset();
    benchdata::closeDefault();
    if (engine.created && engine.driver != "QSQLITE")
        benchdata::dropServerDatabase(engine.server, engine.target.database);
    engine.created = false;
}

// --- The floors: the fewest statements each save needs -----------------------

bool run(QSqlQuery &query, const QString &statement, QString *error)
{
    if (query.exec(statement))
        return true;
    *error = statement.left(60) + ": " + query.lastError().text();
    return false;
}

QString beginStatement(const Engine &engine)
{
    // SQLite's write lock from the start, as SqlTransaction takes it.
    return engine.driver == "QSQLITE" ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
}

// What the server's triggers wrote of the states, as the save reads it back
// for the form: who set each state, and when; the rows after the highest
// one of the trail before the writes. Read to the end.
QString notesSince(const Engine &engine, int id, qint64 mark)
{
    return QString("SELECT field_name, new_state, user_login, CAST(changed_at AS %1) FROM audit_trail WHERE id > %2 "
                   "AND table_name = '%3' AND record_id = '%4' AND action = 'state' ORDER BY id")
        .arg(engine.driver == "QMYSQL" ? "CHAR" : "TEXT")
        .arg(mark)
        .arg(protocolTable)
        .arg(id);
}

// True, to chain with the runs around it.
bool readAll(QSqlQuery &query)
{
    while (query.next()) { }
    return true;
}

// The record the one-field floor writes has a state row for each of the
// form's fields, as the record the save writes has: its locked read brings
// as many. The id counter stands at the highest id, which the floor's
// counter step then keeps above every record.
bool prepareFloors(Engine &engine, QString *error)
{
    engine.floorId = engine.id + 2;
    QSqlQuery query;
    QStringList rows;
    for (const QString &name : engine.newForm->stateNames())
        rows << QString("('%1','%2','%3',0)").arg(protocolTable, name).arg(engine.floorId);
    if (!run(query, "DELETE FROM fields WHERE " + stateCondition(engine.floorId), error)
        || !run(query, "INSERT INTO fields (table_name,field_name,field_id,state) VALUES " + rows.join(','), error))
        return false;
    const qint64 highest = scalar(QString("SELECT MAX(id) FROM %1").arg(protocolTable), error);
    QSqlError why;
    if (highest < 0 || !RecordIds::record(QSqlDatabase::database(), protocolTable, highest, &why)) {
        if (why.isValid())
            *error = "id counter: " + why.text();
        return false;
    }
    return true;
}

// BEGIN, the record locked and read with its states and its review in one
// statement (on PostgreSQL locked by one of its own first: a joined read
// that waited for the lock would give the states from before the wait),
// the one column, the one state, the trail row with what the form shows of
// it returned, COMMIT.
bool floorUpdate(Engine &engine, QString *error)
{
    const int id = engine.floorId;
    const int round = ++engine.floorRound;
    QSqlQuery query;
    query.setForwardOnly(true);
    if (!run(query, beginStatement(engine), error))
        return false;
    const bool postgresql = engine.driver == "QPSQL";
    bool ok =
        !postgresql || run(query, QString("SELECT 1 FROM %1 WHERE id=%2 FOR UPDATE").arg(protocolTable).arg(id), error);
    while (ok && postgresql && query.next()) { }
    const QString lock = engine.driver == "QMYSQL" ? " FOR UPDATE" : "";
    ok = ok
        && run(query,
               QString("SELECT p.*, f.field_name, f.state, r.locked_at, (SELECT MAX(id) FROM audit_trail) "
                       "FROM %1 p LEFT JOIN fields f ON f.table_name='%1' AND f.field_id='%2' "
                       "LEFT JOIN record_reviews r ON r.table_name='%1' AND r.record_id=%2 WHERE p.id=%2%3")
                   .arg(protocolTable)
                   .arg(id)
                   .arg(lock),
               error);
    int rows = 0;
    qint64 mark = 0;
    while (ok && query.next()) {
        mark = query.value(query.record().count() - 1).toLongLong();
        ++rows;
    }
    if (ok && rows == 0) {
        *error = QString("%1 %2 is gone").arg(protocolTable).arg(id);
        ok = false;
    }
    const QString oldState = QString::number((round - 1) % 3 - 1);
    const QString newState = QString::number(round % 3 - 1);
    Q_UNUSED(oldState);
    ok = ok
        && run(query, QString("UPDATE %1 SET duree_suivi=%2 WHERE id=%3").arg(protocolTable).arg(round).arg(id), error)
        && run(query,
               QString("UPDATE fields SET state=%1 WHERE %2 AND field_name='duree_suivi'")
                   .arg(newState, stateCondition(id)),
               error)
        && run(query, notesSince(engine, id, mark), error) && readAll(query) && run(query, "COMMIT", error);
    if (!ok)
        QSqlQuery().exec("ROLLBACK");
    return ok;
}

// BEGIN, the id counter's row locked and read with the highest id (the
// save writes the counter only when a record is deleted), the record, its
// thirteen states in one INSERT, its trail rows in one INSERT with what the
// form shows of them returned, COMMIT.
bool floorInsert(Engine &engine, int round, QString *error)
{
    QSqlQuery query;
    query.setForwardOnly(true);
    if (!run(query, beginStatement(engine), error))
        return false;
    const bool sqlite = engine.driver == "QSQLITE";
    const QString counter = QString("SELECT %1(COALESCE(last_id, 0), COALESCE((SELECT MAX(id) FROM %2), 0)) + 1, "
                                    "(SELECT MAX(id) FROM audit_trail) FROM cardine_ids WHERE table_name='%2'%3")
                                .arg(sqlite ? "MAX" : "GREATEST", protocolTable, sqlite ? "" : " FOR UPDATE");
    bool ok = run(query, counter, error);
    int id = 0;
    qint64 mark = 0;
    if (ok) {
        id = query.next() ? query.value(0).toInt() : 0;
        mark = query.value(1).toLongLong();
        query.finish();
        if (id <= 0) {
            *error = "the id counter has no row";
            ok = false;
        }
    }
    const QStringList names = engine.newForm->stateNames();
    const QMap<QString, QString> values = {{"nom", QString("'plancher %1'").arg(round)},
                                           {"code", QString("'P%1'").arg(round)},
                                           {"titre", QString("'essai %1'").arg(round)},
                                           {"duree_inclusion", QString::number(round % 48)},
                                           {"duree_suivi", QString::number(round % 60)}};
    QStringList states;
    for (int i = 0; i < names.size(); ++i) {
        const QString state = (round + i) % 2 ? "1" : "-1";
        states << QString("('%1','%2','%3',%4)").arg(protocolTable, names.at(i)).arg(id).arg(state);
    }
    ok = ok
        && run(query,
               QString("INSERT INTO %1 (id,%2) VALUES (%3,%4)")
                   .arg(protocolTable, values.keys().join(','))
                   .arg(id)
                   .arg(values.values().join(',')),
               error)
        && run(query, "INSERT INTO fields (table_name,field_name,field_id,state) VALUES " + states.join(','), error)
        && run(query, notesSince(engine, id, mark), error) && readAll(query) && run(query, "COMMIT", error);
    if (!ok)
        QSqlQuery().exec("ROLLBACK");
    return ok;
}

// --- Round trips, as the server counts them ----------------------------------

QStringList countingNotes; // what the counters found out about themselves

class TripCounter
{
public:
    virtual ~TripCounter() = default;
    virtual bool begin(QString *error) = 0;
    virtual bool end(int saves, Trips *trips, QString *error) = 0;
};

// PostgreSQL: the statement log holds a line per Query message (a whole
// string, however many statements it holds) and per Execute message of the
// extended protocol: a round trip each. The default connection logs its own
// statements only while counted; the lines are told apart by its backend's
// PID (the log's default prefix, "%m [%p] "). pg_stat_statements would not
// do: it counts neither PREPARE nor, before PostgreSQL 17, DEALLOCATE.
class StatementLogCounter : public TripCounter
{
public:
    explicit StatementLogCounter(const QString &path) : m_path(path) { }

    bool begin(QString *error) override
    {
        if (m_path.isEmpty()) {
            *error = "no statement log (CARDINE_BENCH_PG_LOG names the server's log file)";
            return false;
        }
        QSqlQuery query;
        if (!query.exec("SELECT pg_backend_pid()") || !query.next()) {
            *error = query.lastError().text();
            return false;
        }
        m_pid = query.value(0).toString();
        // Logged as it was before this statement: not itself.
        if (!query.exec("SET log_statement = 'all'")) {
            *error = "SET log_statement: " + query.lastError().text();
            return false;
        }
        m_offset = QFileInfo(m_path).size();
        return true;
    }

    bool end(int saves, Trips *trips, QString *error) override
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(m_offset)) {
            *error = m_path + ": " + file.errorString();
            return false;
        }
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        QSqlQuery().exec("SET log_statement = 'none'");
        static const QRegularExpression logged("\\[(\\d+)\\] LOG:  (statement|execute [^:]*): (\\S*)");
        QMap<QString, int> kinds;
        int total = 0;
        for (const QString &line : lines) {
            const QRegularExpressionMatch match = logged.match(line);
            if (!match.hasMatch() || match.captured(1) != m_pid)
                continue;
            ++total;
            const QString word = match.captured(2) == "statement" ? match.captured(3).toUpper() : "extended";
            ++kinds[word.isEmpty() ? QString("?") : word];
        }
        trips->perSave = double(total) / saves;
        trips->prepared = double(kinds.value("PREPARE") + kinds.value("DEALLOCATE")) / saves;
        QStringList parts;
        for (auto it = kinds.cbegin(); it != kinds.cend(); ++it)
            parts << QString("%1 %2").arg(it.value() / double(saves), 0, 'g', 3).arg(it.key());
        trips->detail = parts.join(" + ");
        return true;
    }

private:
    QString m_path;
    QString m_pid;
    qint64 m_offset = 0;
};

// MariaDB's counters are read on a second connection of their own, so that
// the reading never mixes with the saving connection's commands.
class SecondConnectionCounter : public TripCounter
{
public:
    SecondConnectionCounter(const benchdata::Server &server, const QString &database, const char *connectionName)
        : m_server(server), m_database(database), m_connectionName(connectionName)
    { }
    ~SecondConnectionCounter() override
    {
        QSqlDatabase::database(m_connectionName, false).close();
        QSqlDatabase::removeDatabase(m_connectionName);
    }

protected:
    bool open(QString *error)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QMYSQL", m_connectionName);
        db.setHostName(m_server.host);
        db.setPort(m_server.port);
        db.setUserName(m_server.user);
        db.setPassword(m_server.password);
        db.setDatabaseName(m_database);
        if (!db.open()) {
            *error = "second connection: " + db.lastError().text();
            return false;
        }
        return true;
    }

    QSqlDatabase second() const { return QSqlDatabase::database(m_connectionName, false); }

private:
    benchdata::Server m_server;
    QString m_database;
    QString m_connectionName;
};

// MariaDB: the global counters of the throw-away server, read from a second
// connection, less what the reading itself adds. Questions counts COM_QUERY
// and, as the probe below finds, COM_STMT_EXECUTE or not; the binary
// protocol's other commands (prepare, reset, close, fetch) have counters of
// their own. COM_STMT_CLOSE gets no answer but is a message all the same.
class StatusCounter : public SecondConnectionCounter
{
public:
    StatusCounter(const benchdata::Server &server, const QString &database)
        : SecondConnectionCounter(server, database, "cardine-bench-counter")
    { }

    bool begin(QString *error) override
    {
        if (!m_ready && !calibrate(error))
            return false;
        return read(&m_before, error);
    }

    bool end(int saves, Trips *trips, QString *error) override
    {
        Counts after;
        if (!read(&after, error))
            return false;
        QMap<QString, double> delta;
        for (const QString &name : names)
            delta[name] = double(after.value(name) - m_before.value(name) - m_selfCost.value(name)) / saves;
        const double execute = delta.value("Com_stmt_execute");
        const double queries = delta.value("Questions") - (m_executeInQuestions ? execute : 0);
        const double reset = delta.value("Com_stmt_reset");
        const double others = delta.value("Com_stmt_fetch") + delta.value("Com_stmt_send_long_data");
        trips->perSave =
            queries + delta.value("Com_stmt_prepare") + execute + delta.value("Com_stmt_close") + reset + others;
        trips->prepared = delta.value("Com_stmt_prepare") + delta.value("Com_stmt_close");
        trips->detail = QString("%1 queries + %2 stmt_prepare + %3 stmt_execute + %4 stmt_close + %5 stmt_reset%6")
                            .arg(queries, 0, 'g', 3)
                            .arg(delta.value("Com_stmt_prepare"), 0, 'g', 3)
                            .arg(execute, 0, 'g', 3)
                            .arg(delta.value("Com_stmt_close"), 0, 'g', 3)
                            .arg(reset, 0, 'g', 3)
                            .arg(others > 0 ? QString(" + %1 fetch/long data").arg(others, 0, 'g', 3) : QString());
        return true;
    }

private:
    using Counts = QMap<QString, qint64>;
    inline static const QStringList names = {
        "Questions",      "Com_stmt_prepare", "Com_stmt_execute",       "Com_stmt_close",
        "Com_stmt_reset", "Com_stmt_fetch",   "Com_stmt_send_long_data"};

    bool read(Counts *counts, QString *error)
    {
        QSqlQuery query(second());
        if (!query.exec("SHOW GLOBAL STATUS WHERE Variable_name IN ('" + names.join("','") + "')")) {
            *error = "SHOW GLOBAL STATUS: " + query.lastError().text();
            return false;
        }
        counts->clear();
        while (query.next())
            counts->insert(query.value(0).toString(), query.value(1).toLongLong());
        return true;
    }

    // What a read adds to the counters, and whether Questions counts an
    // execution of a prepared statement.
    bool calibrate(QString *error)
    {
        if (!open(error))
            return false;
        Counts first, second, third;
        if (!read(&first, error) || !read(&second, error))
            return false;
        for (const QString &name : names)
            m_selfCost[name] = second.value(name) - first.value(name);
        {
            QSqlQuery probe;
            if (!probe.prepare("SELECT ?")) {
                *error = "probe: " + probe.lastError().text();
                return false;
            }
            probe.addBindValue(1);
            if (!probe.exec()) {
                *error = "probe: " + probe.lastError().text();
                return false;
            }
            probe.next();
        }
        if (!read(&third, error))
            return false;
        const qint64 questions = third.value("Questions") - second.value("Questions") - m_selfCost.value("Questions");
        const qint64 executed =
            third.value("Com_stmt_execute") - second.value("Com_stmt_execute") - m_selfCost.value("Com_stmt_execute");
        if (executed != 1) {
            *error = QString("the probe's one execution counted %1 times").arg(executed);
            return false;
        }
        m_executeInQuestions = questions >= 1;
        countingNotes << QString("MariaDB: Questions counted the probe's one COM_STMT_EXECUTE %1")
                             .arg(m_executeInQuestions ? "(so it is not added again)" : "not (so it is added)");
        m_ready = true;
        return true;
    }

    bool m_ready = false;
    bool m_executeInQuestions = true;
    Counts m_selfCost;
    Counts m_before;
};

// MariaDB: the general log, as a table, holds a row per command the server
// received (a query string, however many statements it holds; a prepare,
// an execution, a close): a round trip each, where the status counters
// count the statements of a string one by one. The rows of the saving
// connection only, told apart by its thread id; the log is on only while
// counted, and set back as it was. Takes the SUPER privilege: without it,
// the status counters above count instead.
class GeneralLogCounter : public SecondConnectionCounter
{
public:
    GeneralLogCounter(const benchdata::Server &server, const QString &database)
        : SecondConnectionCounter(server, database, "cardine-bench-general-log")
    { }

    // Whether the log can be turned on at all; asked once, before counting.
    bool usable(QString *why)
    {
        if (!open(why))
            return false;
        QSqlQuery query(second());
        if (!query.exec("SELECT @@global.general_log, @@global.log_output") || !query.next()) {
            *why = query.lastError().text();
            return false;
        }
        m_wasOn = query.value(0).toString();
        m_output = query.value(1).toString();
        QSqlQuery own;
        if (!own.exec("SELECT CONNECTION_ID()") || !own.next()) {
            *why = own.lastError().text();
            return false;
        }
        m_thread = own.value(0).toString();
        if (!query.exec("SET GLOBAL log_output = 'TABLE'")) {
            *why = "SET GLOBAL log_output: " + query.lastError().text();
            return false;
        }
        restore();
        return true;
    }

    bool begin(QString *error) override
    {
        QSqlQuery query(second());
        if (!query.exec("SET GLOBAL log_output = 'TABLE'") || !count(&m_before, error)
            || !query.exec("SET GLOBAL general_log = 1")) {
            *error = "general log: " + query.lastError().text();
            restore();
            return false;
        }
        return true;
    }

    bool end(int saves, Trips *trips, QString *error) override
    {
        QSqlQuery query(second());
        query.exec("SET GLOBAL general_log = 0");
        QMap<QString, qint64> after;
        const bool counted = count(&after, error);
        restore();
        if (!counted)
            return false;
        QStringList parts;
        double total = 0;
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            const double perSave = double(it.value() - m_before.value(it.key())) / saves;
            if (perSave <= 0)
                continue;
            total += perSave;
            parts << QString("%1 %2").arg(perSave, 0, 'g', 3).arg(it.key());
            if (it.key() == "Prepare" || it.key() == "Close stmt")
                trips->prepared += perSave;
        }
        trips->perSave = total;
        trips->detail = parts.join(" + ") + " (commands in the general log)";
        return true;
    }

private:
    bool count(QMap<QString, qint64> *counts, QString *error)
    {
        QSqlQuery query(second());
        // The statements the server's triggers ran go into the log too:
        // they name their row as NEW or OLD, and none comes over the wire.
        if (!query.exec("SELECT command_type, COUNT(*) FROM mysql.general_log WHERE thread_id = " + m_thread
                        + " AND NOT (CAST(argument AS CHAR) LIKE '%NEW.%' OR CAST(argument AS CHAR) LIKE '%OLD.%' "
                          "OR CAST(argument AS CHAR) LIKE 'INSERT INTO audit_trail%') GROUP BY command_type")) {
            *error = "mysql.general_log: " + query.lastError().text();
            return false;
        }
        counts->clear();
        while (query.next())
            counts->insert(query.value(0).toString(), query.value(1).toLongLong());
        return true;
    }

    void restore()
    {
        QSqlQuery query(second());
        query.exec(QString("SET GLOBAL general_log = %1").arg(m_wasOn == "1" ? 1 : 0));
        query.exec(QString("SET GLOBAL log_output = '%1'").arg(m_output.isEmpty() ? QString("FILE") : m_output));
    }

    QString m_thread;
    QString m_wasOn;
    QString m_output;
    QMap<QString, qint64> m_before;
};

// The one-field update, the new protocol and their floors: what each
// changes in the form first, untimed, and the save itself.
struct SaveKind {
    const char *key;
    std::function<void(int)> prepare;
    std::function<bool(int, QString *)> save;
};

std::vector<SaveKind> saveKinds(Engine &engine)
{
    return {
        {"update_one", [&](int round) { engine.oneForm->editOne(round); },
         [&](int, QString *error) {
             if (!engine.oneForm->save())
                 *error = "one-field save refused: " + lastDebug;
             return error->isEmpty();
         }},
        {"insert", [&](int round) { engine.newForm->fillNew(round); },
         [&](int, QString *error) {
             if (!engine.newForm->save())
                 *error = "new protocol refused: " + lastDebug;
             return error->isEmpty();
         }},
        {"update_floor", [](int) {},
         [&](int, QString *error) {
             if (!floorUpdate(engine, error))
                 *error = "one-field floor: " + *error;
             return error->isEmpty();
         }},
        {"insert_floor", [](int) {},
         [&](int round, QString *error) {
             if (!floorInsert(engine, round, error))
                 *error = "new protocol floor: " + *error;
             return error->isEmpty();
         }},
    };
}

// Each of the four timed save by save, in turn, in a new order each round:
// a slow spell of the machine falls on all four alike, where runs of one
// kind after another would each meet a different spell. The median save of
// each kind, after a few untimed rounds.
void timeInTurn(Engine &engine, int rounds)
{
    std::vector<SaveKind> kinds = saveKinds(engine);
    std::vector<std::vector<double>> times(kinds.size());
    std::vector<size_t> order(kinds.size());
    std::iota(order.begin(), order.end(), 0);
    std::mt19937 shuffle(20270101);
    const int warmUp = 20;
    for (int round = 0; round < warmUp + rounds && engine.failure.isEmpty(); ++round) {
        std::shuffle(order.begin(), order.end(), shuffle);
        for (const size_t i : order) {
            QString error;
            kinds[i].prepare(++::rounds);
            QElapsedTimer timer;
            timer.start();
            const bool ok = kinds[i].save(::rounds, &error);
            const double ms = timer.nsecsElapsed() / 1e6;
            if (!ok) {
                engine.failure = error;
                break;
            }
            if (round >= warmUp)
                times[i].push_back(ms);
        }
    }
    for (size_t i = 0; i < kinds.size(); ++i) {
        std::vector<double> &kind = times[i];
        if (!engine.failure.isEmpty() || kind.empty())
            continue;
        std::nth_element(kind.begin(), kind.begin() + kind.size() / 2, kind.end());
        medians[engine.key(kinds[i].key)] = kind[kind.size() / 2];
    }
}

// Each kind of save run `saves` times between two readings of the counters.
void countTrips(Engine &engine, int saves)
{
    std::unique_ptr<TripCounter> counter;
    if (engine.driver == "QPSQL")
        counter = std::make_unique<StatementLogCounter>(qEnvironmentVariable("CARDINE_BENCH_PG_LOG"));
    else if (engine.driver == "QMYSQL") {
        auto log = std::make_unique<GeneralLogCounter>(engine.server, engine.target.database);
        QString why;
        if (log->usable(&why)) {
            counter = std::move(log);
        } else {
            countingNotes << "MariaDB: no general log (" + why
                    + "); the status counters count each statement "
                      "of a string sent together as one";
            counter = std::make_unique<StatusCounter>(engine.server, engine.target.database);
        }
    } else
        return; // SQLite: no wire
    for (const SaveKind &kind : saveKinds(engine)) {
        QString error;
        Trips trips;
        if (!counter->begin(&error)) {
            trips.detail = "not counted: " + error;
            engine.trips[kind.key] = trips;
            continue;
        }
        bool ok = true;
        for (int i = 0; ok && i < saves; ++i) {
            kind.prepare(++rounds);
            ok = kind.save(rounds, &error);
        }
        if (!ok || !counter->end(saves, &trips, &error)) {
            trips = Trips();
            trips.detail = "not counted: " + error;
            if (engine.failure.isEmpty() && !ok)
                engine.failure = error;
        }
        engine.trips[kind.key] = trips;
    }
}

// --- Benchmarks ------------------------------------------------------------

void benchTransaction(benchmark::State &state, Engine *engine)
{
    for (auto _ : state) {
        engine->form->edit(++rounds);
        if (!engine->form->save()) {
            engine->failure = "FieldListWidget::save refused: " + lastDebug;
            state.SkipWithError(qPrintable(engine->failure));
            break;
        }
    }
}

void benchAudited(benchmark::State &state, Engine *engine)
{
    for (auto _ : state) {
        engine->form->editThree(++rounds);
        if (!engine->form->save()) {
            engine->failure = "audited save refused: " + lastDebug;
            state.SkipWithError(qPrintable(engine->failure));
            break;
        }
    }
}

void benchPlain(benchmark::State &state, Engine *engine)
{
    QString error;
    for (auto _ : state) {
        engine->form->editThree(++rounds);
        if (!savePlain(*engine->form, &error)) {
            engine->failure = error;
            state.SkipWithError(qPrintable(engine->failure));
            break;
        }
    }
}

// A record with 1,000 entries in its history; the median time, in ms, from
// asking for the history to the dialog shown with its rows. NAN on failure.
double historyOpening(Engine &engine, QString *error)
{
    const int recordId = engine.id + 1;
    // The record's own history so far: its making, written by the server.
    QString countError;
    const qint64 before =
        scalar(QString("SELECT COUNT(*) FROM audit_trail WHERE table_name = '%1' AND record_id = '%2'")
                   .arg(protocolTable)
                   .arg(recordId),
               &countError);
    if (before < 0) {
        *error = countError;
        return NAN;
    }
    {
        // As the server's triggers would have written them; the owner may.
        QStringList rows;
        QVariantList values;
        for (int i = 0; i < 1000; ++i) {
            rows << QString("(?, ?, 'commentaire', ?, ?, %1, %2, 'update', 1, 'bench', %3)")
                        .arg(i % 2)
                        .arg((i + 1) % 2)
                        .arg(AuditTrail::nowExpression(QSqlDatabase::database()));
            values << protocolTable << QString::number(recordId) << QString("avant %1").arg(i)
                   << QString("après %1").arg(i);
        }
        QSqlQuery fill;
        if (!SqlStatement::exec(fill,
                                "INSERT INTO audit_trail (table_name, record_id, field_name, old_value, new_value, "
                                "old_state, new_state, action, user_id, user_login, changed_at) VALUES "
                                    + rows.join(", "),
                                values)) {
            *error = "cannot fill the history: " + fill.lastError().text();
            return NAN;
        }
    }
    std::vector<double> times;
    for (int run = 0; run < 21; ++run) {
        QElapsedTimer timer;
        timer.start();
        RecordHistoryDialog dialog(protocolTable, recordId, {});
        dialog.show();
        QCoreApplication::processEvents();
        times.push_back(timer.nsecsElapsed() / 1e6);
        if (dialog.model()->rowCount() != 1000 + before) {
            *error = QString("the history shows %1 entries, not %2: %3")
                         .arg(dialog.model()->rowCount())
                         .arg(1000 + before)
                         .arg(dialog.model()->errorString());
            return NAN;
        }
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

void benchOneByOne(benchmark::State &state, Engine *engine)
{
    QString error;
    for (auto _ : state) {
        engine->form->edit(++rounds);
        if (!saveOneByOne(*engine->form, &error)) {
            engine->failure = "one by one: " + error;
            state.SkipWithError(qPrintable(engine->failure));
            break;
        }
        // The form's next save would otherwise take these writes, made
        // behind its back, for another client's.
        state.PauseTiming();
        engine->form->load(protocolTable, engine->id);
        state.ResumeTiming();
    }
}

// --- Summary ---------------------------------------------------------------

double value(const std::string &key)
{
    const auto it = medians.find(key);
    return it == medians.end() ? NAN : it->second;
}

QString ms(double value)
{
    return std::isnan(value) ? QString("n/a") : QString::number(value, 'f', 2);
}

void printLine(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
}

struct Options {
    int saves = 200;
    int protocols = 1000;
    QStringList engines = {"sqlite", "postgresql", "mariadb"};
    int tripSaves = 50; // saves of each kind counted in round trips
};

// Takes this program's own options out of argv, leaving benchmark's.
Options parseOptions(int *argc, char **argv)
{
    Options options;
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith("--saves="))
            options.saves = std::max(1, arg.mid(8).toInt());
        else if (arg.startsWith("--protocols="))
            options.protocols = std::max(10, arg.mid(12).toInt());
        else if (arg.startsWith("--trip-saves="))
            options.tripSaves = std::max(1, arg.mid(13).toInt());
        else if (arg.startsWith("--engines="))
            options.engines = arg.mid(10).toLower().split(',', Qt::SkipEmptyParts);
        else
            argv[kept++] = argv[i];
    }
    *argc = kept;
    return options;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    defaultHandler = qInstallMessageHandler(messageHandler);
    const Options options = parseOptions(&argc, argv);

    if (!initializeBenchmark(argc, argv))
        return 1;

    QElapsedTimer total;
    total.start();
    // Whom the audit rows name.
    CurrentUser::set(1, "bench");
    sqliteDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/cardine-bench.XXXXXX");
    ModalCloser closer(&app);

    QStringList notes;
    const QList<QPair<QString, QString>> known = {
        {"sqlite", "QSQLITE"}, {"postgresql", "QPSQL"}, {"mariadb", "QMYSQL"}};
    for (const auto &engineName : known) {
        if (!options.engines.contains(engineName.first))
            continue;
        auto engine = std::make_unique<Engine>();
        engine->driver = engineName.second;
        if (engine->driver != "QSQLITE" && !benchdata::serverFromEnvironment(&engine->server, engine->driver)) {
            notes << QString("%1: no server named in the environment, not measured.").arg(engine->label());
            continue;
        }
        engines.push_back(std::move(engine));
    }

    MedianReporter reporter(&medians);
    std::vector<Engine *> measured;
    for (const auto &owned : engines) {
        Engine &engine = *owned;
        QElapsedTimer timer;
        timer.start();
        std::fprintf(stderr, "Filling %s with %d protocols...\n", qPrintable(engine.label()), options.protocols);
        QString error;
        if (!prepare(engine, options.protocols, &error)) {
            notes << QString("%1 not measured: %2").arg(engine.label(), error.trimmed());
            std::fprintf(stderr, "  %s\n", qPrintable(notes.last()));
            release(engine);
            continue;
        }
        std::fprintf(stderr, "  ready in %.1f s; saving %s %d\n", timer.elapsed() / 1000.0, protocolTable, engine.id);
        // Both ways shuffled together, so that a slow spell of the machine
        // hits them alike. Real time: the server does most of the work.
        benchmark::ClearRegisteredBenchmarks();
        benchmark::RegisterBenchmark(engine.key("transaction").c_str(), benchTransaction, &engine)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(options.saves)
            ->Repetitions(repetitions)
            ->DisplayAggregatesOnly();
        benchmark::RegisterBenchmark(engine.key("one_by_one").c_str(), benchOneByOne, &engine)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(options.saves)
            ->Repetitions(repetitions)
            ->DisplayAggregatesOnly();
        benchmark::RunSpecifiedBenchmarks(&reporter);
        if (engine.failure.isEmpty())
            engine.failure = checkStored(engine);

        // The three changed fields start from "to do": a valid one would
        // cost the audited save a state write the plain one skips.
        for (const QString &name : ProtocolFieldList::threeChanged())
            engine.form->fieldWidget(name)->setState(0);
        if (engine.failure.isEmpty() && !engine.form->save())
            engine.failure = "cannot reset the states: " + lastDebug;
        benchmark::ClearRegisteredBenchmarks();
        benchmark::RegisterBenchmark(engine.key("audited").c_str(), benchAudited, &engine)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(options.saves)
            ->Repetitions(repetitions)
            ->DisplayAggregatesOnly();
        benchmark::RegisterBenchmark(engine.key("plain").c_str(), benchPlain, &engine)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(options.saves)
            ->Repetitions(repetitions)
            ->DisplayAggregatesOnly();
        if (engine.failure.isEmpty()) {
            benchmark::RunSpecifiedBenchmarks(&reporter);
            // Every save left its rows, the plain ones too (the server
            // writes them): two of the three fields change in no other run.
            QString error;
            const qint64 expected = 2LL * 2 * options.saves * repetitions;
            const qint64 audited = scalar(QString("SELECT COUNT(*) FROM audit_trail WHERE table_name='%1' "
                                                  "AND record_id='%2' AND action='update' "
                                                  "AND field_name IN ('duree_inclusion', 'duree_total')")
                                              .arg(protocolTable)
                                              .arg(engine.id),
                                          &error);
            if (engine.failure.isEmpty() && audited != expected)
                engine.failure = error.isEmpty()
                    ? QString("%1 audit rows of the audited and plain saves, not %2").arg(audited).arg(expected)
                    : error;
        }
        // The one-field update and the new protocol against their floors,
        // then what each costs in round trips (untimed).
        engine.newForm = std::make_unique<ProtocolFieldList>();
        engine.oneForm = std::make_unique<ProtocolFieldList>();
        engine.oneForm->load(protocolTable, engine.id + 4);
        if (engine.failure.isEmpty() && engine.oneForm->record().value("id").toInt() != engine.id + 4)
            engine.failure = QString("%1 %2 did not load").arg(protocolTable).arg(engine.id + 4);
        if (engine.failure.isEmpty() && !prepareFloors(engine, &error))
            engine.failure = "floors: " + error;
        if (engine.failure.isEmpty())
            timeInTurn(engine, options.saves * repetitions);
        if (engine.failure.isEmpty())
            engine.failure = checkNewProtocol(engine);
        if (engine.failure.isEmpty())
            countTrips(engine, options.tripSaves);

        QString historyError;
        medians[engine.key("history")] = historyOpening(engine, &historyError);
        if (engine.failure.isEmpty() && !historyError.isEmpty())
            engine.failure = historyError;
        measured.push_back(&engine);
        release(engine);
    }

    printLine("");
    printLine(QString("=== Saving a protocol and its 13 field states (ms per save, median of %1 runs of %2 saves) ===")
                  .arg(repetitions)
                  .arg(options.saves));
    printLine("transaction: FieldListWidget::save; one by one: the same 16 statements, each committed on its own");
    for (const QString &note : std::as_const(notes))
        printLine(note);
    printLine(QString("%1 %2 %3 %4").arg("engine", -10).arg("transaction", 12).arg("one by one", 11).arg("ratio", 7));
    double sqliteRatio = NAN;
    for (const Engine *engine : measured) {
        const double atomic = value(engine->key("transaction"));
        const double oneByOne = value(engine->key("one_by_one"));
        const double ratio = atomic > 0 ? oneByOne / atomic : NAN;
        if (engine->driver == "QSQLITE")
            sqliteRatio = ratio;
        printLine(QString("%1 %2 %3 %4")
                      .arg(engine->label(), -10)
                      .arg(ms(atomic), 12)
                      .arg(ms(oneByOne), 11)
                      .arg(std::isnan(ratio) ? QString("n/a") : QString::number(ratio, 'f', 1) + "x", 7));
    }

    printLine("");
    printLine(QString("=== Audited save of 3 changed fields of 13 (ms per save, median of %1 runs of %2 saves) ===")
                  .arg(repetitions)
                  .arg(options.saves));
    printLine("audited: FieldListWidget::save, its states and the read of what the server recorded of them; plain: the "
              "bare locked update and reload (the server records it too)");
    printLine(QString("%1 %2 %3 %4 %5")
                  .arg("engine", -10)
                  .arg("audited", 9)
                  .arg("plain", 9)
                  .arg("ratio", 7)
                  .arg("history of 1,000 (ms)", 22));
    QStringList auditTargets;
    for (const Engine *engine : measured) {
        const double audited = value(engine->key("audited"));
        const double plain = value(engine->key("plain"));
        const double history = value(engine->key("history"));
        const double ratio = plain > 0 ? audited / plain : NAN;
        printLine(QString("%1 %2 %3 %4 %5")
                      .arg(engine->label(), -10)
                      .arg(ms(audited), 9)
                      .arg(ms(plain), 9)
                      .arg(std::isnan(ratio) ? QString("n/a") : QString::number(ratio, 'f', 2) + "x", 7)
                      .arg(ms(history), 22));
        if (std::isnan(ratio))
            auditTargets << QString("N/A  audited save <= 1.5x plain on %1: not measured").arg(engine->label());
        else
            auditTargets << QString("%1 audited save <= 1.5x plain on %2: %3x")
                                .arg(ratio <= 1.5 ? "PASS" : "FAIL", engine->label())
                                .arg(ratio, 0, 'f', 2);
        if (std::isnan(history))
            auditTargets
                << QString("N/A  history of 1,000 entries opens in <= 100 ms on %1: not measured").arg(engine->label());
        else
            auditTargets << QString("%1 history of 1,000 entries opens in <= 100 ms on %2: %3 ms")
                                .arg(history <= 100 ? "PASS" : "FAIL", engine->label())
                                .arg(history, 0, 'f', 1);
    }

    printLine("");
    printLine(QString("=== One field changed; a new protocol with its 13 states (ms, the median of %1 saves of each, "
                      "the four kinds in turn) ===")
                  .arg(repetitions * options.saves));
    printLine(
        "save: FieldListWidget::save, the form's reload included; floor: the fewest statements such a save needs, "
        "through QSqlQuery::exec with literal values, one each, the trail's rows returned as the form needs them, "
        "on a record with as many states as the form's");
    printLine(
        QString("round trips per save (of %1 saves): PostgreSQL, the session's lines in the server's statement log; "
                "MariaDB, the connection's commands in the server's general log (or, without the right to turn it on, "
                "the global status counters); SQLite has no wire (-)")
            .arg(options.tripSaves));
    printLine(QString("%1 %2 %3 %4 %5 | %6 %7 %8 %9")
                  .arg("engine", -10)
                  .arg("one field", 9)
                  .arg("floor", 7)
                  .arg("ratio", 6)
                  .arg("trips", 6)
                  .arg("new", 7)
                  .arg("floor", 7)
                  .arg("ratio", 6)
                  .arg("trips", 6));
    QStringList tripDetails;
    QStringList saveTargets;
    auto trips = [](const Engine *engine, const QString &kind) { return engine->trips.value(kind).perSave; };
    auto tripText = [](double value) {
        return std::isnan(value) ? QString("-") : QString::number(value, 'f', value == std::floor(value) ? 0 : 1);
    };
    auto ratioText = [](double ratio) {
        return std::isnan(ratio) ? QString("n/a") : QString::number(ratio, 'f', 2) + "x";
    };
    for (const Engine *engine : measured) {
        const double one = value(engine->key("update_one"));
        const double oneFloor = value(engine->key("update_floor"));
        const double fresh = value(engine->key("insert"));
        const double freshFloor = value(engine->key("insert_floor"));
        const double oneRatio = oneFloor > 0 ? one / oneFloor : NAN;
        const double freshRatio = freshFloor > 0 ? fresh / freshFloor : NAN;
        printLine(QString("%1 %2 %3 %4 %5 | %6 %7 %8 %9")
                      .arg(engine->label(), -10)
                      .arg(ms(one), 9)
                      .arg(ms(oneFloor), 7)
                      .arg(ratioText(oneRatio), 6)
                      .arg(tripText(trips(engine, "update_one")), 6)
                      .arg(ms(fresh), 7)
                      .arg(ms(freshFloor), 7)
                      .arg(ratioText(freshRatio), 6)
                      .arg(tripText(trips(engine, "insert")), 6));
        const QList<QPair<QString, QString>> kinds = {{"update_one", "one field"},
                                                      {"insert", "new protocol"},
                                                      {"update_floor", "one-field floor"},
                                                      {"insert_floor", "new-protocol floor"}};
        for (const auto &kind : kinds) {
            if (engine->trips.contains(kind.first))
                tripDetails << QString("%1, %2: %3 round trips = %4")
                                   .arg(engine->label(), kind.second)
                                   .arg(tripText(trips(engine, kind.first)), engine->trips.value(kind.first).detail);
        }
        for (const auto &[name, ratio] : {std::pair{QString("one field changed"), oneRatio},
                                          std::pair{QString("new protocol with 13 states"), freshRatio}}) {
            if (std::isnan(ratio))
                saveTargets
                    << QString("N/A  %1 saved in <= 1.5x its floor on %2: not measured").arg(name, engine->label());
            else
                saveTargets << QString("%1 %2 saved in <= 1.5x its floor on %3: %4x")
                                   .arg(ratio <= 1.5 ? "PASS" : "FAIL", name, engine->label())
                                   .arg(ratio, 0, 'f', 2);
        }
        if (engine->driver == "QSQLITE")
            continue;
        for (const auto &[name, kind] : {std::pair{QString("one field changed"), QString("update_one")},
                                         std::pair{QString("new protocol with 13 states"), QString("insert")}}) {
            const double count = trips(engine, kind);
            if (std::isnan(count))
                saveTargets << QString("N/A  %1 in <= 8 round trips on %2: %3")
                                   .arg(name, engine->label(), engine->trips.value(kind).detail);
            else
                saveTargets << QString("%1 %2 in <= 8 round trips on %3: %4")
                                   .arg(count <= 8 ? "PASS" : "FAIL", name, engine->label(), tripText(count));
        }
        const double prepared = engine->trips.contains("update_one") && engine->trips.contains("insert")
            ? engine->trips.value("update_one").prepared + engine->trips.value("insert").prepared
            : NAN;
        if (engine->driver == "QPSQL" && !std::isnan(trips(engine, "update_one"))
            && !std::isnan(trips(engine, "insert")))
            saveTargets << QString("%1 no PREPARE/DEALLOCATE in a save on %2 (pgbouncer's transaction pooling): "
                                   "%3 per one-field save, %4 per new protocol")
                               .arg(prepared == 0 ? "PASS" : "FAIL", engine->label())
                               .arg(tripText(engine->trips.value("update_one").prepared))
                               .arg(tripText(engine->trips.value("insert").prepared));
    }
    for (const QString &line : std::as_const(tripDetails))
        printLine(line);
    for (const QString &line : std::as_const(countingNotes))
        printLine(line);

    printLine("");
    printLine("=== Target ===");
    for (const QString &line : std::as_const(saveTargets))
        printLine(line);
    for (const Engine *engine : measured) {
        const double atomic = value(engine->key("transaction"));
        const double oneByOne = value(engine->key("one_by_one"));
        const double ratio = atomic > 0 ? oneByOne / atomic : NAN;
        const QString target = "transaction faster than one by one on " + engine->label();
        if (std::isnan(ratio))
            printLine(QString("N/A  %1: not measured").arg(target));
        else
            printLine(QString("%1 %2: %3x").arg(ratio > 1 ? "PASS" : "FAIL", target).arg(ratio, 0, 'f', 2));
    }
    for (const QString &line : std::as_const(auditTargets))
        printLine(line);
    const QString target = "one by one >= 5x transaction on a SQLite file";
    if (std::isnan(sqliteRatio))
        printLine(QString("N/A  %1: not measured").arg(target));
    else
        printLine(QString("%1 %2: %3x").arg(sqliteRatio >= 5 ? "PASS" : "FAIL", target).arg(sqliteRatio, 0, 'f', 1));
    int status = 0;
    for (const Engine *engine : measured) {
        if (engine->failure.isEmpty()) {
            printLine(QString("stored on %1: 13 field rows for %2 %3, as the form shows them; the audit rows of every "
                              "audited save")
                          .arg(engine->label(), protocolTable)
                          .arg(engine->id));
        } else {
            printLine(QString("WRONG on %1: %2").arg(engine->label(), engine->failure));
            status = 2;
        }
    }
    printLine(QString("(whole run %1 s)").arg(total.elapsed() / 1000.0, 0, 'f', 0));
    std::fflush(stdout);

    sqliteDir.reset();
    benchmark::Shutdown();
    return status;
}
