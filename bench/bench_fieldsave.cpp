// Saving a protocol form: FieldListWidget::save, which writes the record and
// its thirteen field states in one transaction, against the same statements
// each committed on its own, as saves ran before they were atomic. Then the
// audited save of three changed values (FieldListWidget::save, with its
// audit rows) against the plain save of the same change (the statements the
// save ran before the audit trail), and the opening of a record history of
// 1,000 entries. On a
// SQLite file and on the servers named by CARDINE_BENCH_HOST (PostgreSQL)
// and CARDINE_BENCH_MYSQL_HOST (MariaDB), each with _PORT, _USER and
// _PASSWORD. Own options, besides benchmark's: --saves=200 --protocols=1000
// --engines=sqlite,postgresql,mariadb. Prints a summary table and PASS/FAIL
// for the SQLite target; exits 0 whatever the figures, 2 when a save fails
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
#include "store/audittrail.h"
#include "store/sqlhelper.h"
#include "store/sqltransaction.h"
#include "store/currentuser.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlField>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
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
    void readChoices() override {}
    void applyChoices() override {}
};

// The fields of the protocol form, in its order.
class ProtocolFieldList : public FieldListWidget
{
public:
    ProtocolFieldList()
        : FieldListWidget(protocolTable)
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
    const QString prefix = "INSERT INTO fields (table_name,field_name,field_id,state) VALUES ('" + QString(protocolTable)
                           + "','";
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

struct Engine {
    QString driver;
    benchdata::Server server;
    benchdata::Target target;
    bool created = false;
    std::unique_ptr<ProtocolFieldList> form;
    int id = 0;
    qint64 fieldRowsBefore = -1;
    QString failure; // why a save or the check after the runs failed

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
    explicit ModalCloser(QObject *parent = nullptr)
        : QObject(parent)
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
    if (!query.exec("SELECT field_name, state FROM fields WHERE " + stateCondition(engine.id)
                    + " ORDER BY field_name"))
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
        return QString("duree_suivi is %1, the form shows %2").arg(followUp).arg(form.fieldValue("duree_suivi").toInt());
    return QString();
}

void release(Engine &engine)
{
    engine.form.reset();
    benchdata::closeDefault();
    if (engine.created && engine.driver != "QSQLITE")
        benchdata::dropServerDatabase(engine.server, engine.target.database);
    engine.created = false;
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
    {
        SqlTransaction transaction;
        AuditTrail audit(protocolTable, 1, "bench");
        audit.setRecordId(recordId);
        for (int i = 0; i < 1000; ++i)
            audit.add({AuditTrail::Action::Update, "commentaire", QString("avant %1").arg(i),
                       QString("après %1").arg(i), i % 2, (i + 1) % 2});
        if (!transaction.isOpen() || !audit.write() || !transaction.commit()) {
            *error = "cannot fill the history: " + audit.lastError().text() + transaction.lastError().text();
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
        if (dialog.model()->rowCount() != 1000) {
            *error = QString("the history shows %1 entries, not 1000: %2")
                         .arg(dialog.model()->rowCount())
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
            options.protocols = std::max(2, arg.mid(12).toInt());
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
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(options.saves)
            ->Repetitions(repetitions)->DisplayAggregatesOnly();
        benchmark::RegisterBenchmark(engine.key("one_by_one").c_str(), benchOneByOne, &engine)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(options.saves)
            ->Repetitions(repetitions)->DisplayAggregatesOnly();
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
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(options.saves)
            ->Repetitions(repetitions)->DisplayAggregatesOnly();
        benchmark::RegisterBenchmark(engine.key("plain").c_str(), benchPlain, &engine)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(options.saves)
            ->Repetitions(repetitions)->DisplayAggregatesOnly();
        if (engine.failure.isEmpty()) {
            benchmark::RunSpecifiedBenchmarks(&reporter);
            // Every audited save left its rows: two of its three fields
            // change in no other run.
            QString error;
            const qint64 expected = 2LL * options.saves * repetitions;
            const qint64 audited = scalar(QString("SELECT COUNT(*) FROM audit_trail WHERE table_name='%1' "
                                                  "AND record_id='%2' AND action='update' "
                                                  "AND field_name IN ('duree_inclusion', 'duree_total')")
                                              .arg(protocolTable)
                                              .arg(engine.id),
                                          &error);
            if (engine.failure.isEmpty() && audited != expected)
                engine.failure = error.isEmpty() ? QString("%1 audit rows of the audited saves, not %2")
                                                       .arg(audited)
                                                       .arg(expected)
                                                 : error;
        }
        QString historyError;
        medians[engine.key("history")] = historyOpening(engine, &historyError);
        if (engine.failure.isEmpty() && !historyError.isEmpty())
            engine.failure = historyError;
        measured.push_back(&engine);
        release(engine);
    }

    printLine("");
    printLine(QString("=== Saving a protocol and its 13 field states (ms per save, median of %1 runs of %2 saves) ===")
                  .arg(repetitions).arg(options.saves));
    printLine("transaction: FieldListWidget::save; one by one: the same 16 statements, each committed on its own");
    for (const QString &note : std::as_const(notes))
        printLine(note);
    printLine(QString("%1 %2 %3 %4").arg("engine", -10).arg("transaction", 12).arg("one by one", 11)
                  .arg("ratio", 7));
    double sqliteRatio = NAN;
    for (const Engine *engine : measured) {
        const double atomic = value(engine->key("transaction"));
        const double oneByOne = value(engine->key("one_by_one"));
        const double ratio = atomic > 0 ? oneByOne / atomic : NAN;
        if (engine->driver == "QSQLITE")
            sqliteRatio = ratio;
        printLine(QString("%1 %2 %3 %4").arg(engine->label(), -10).arg(ms(atomic), 12).arg(ms(oneByOne), 11)
                      .arg(std::isnan(ratio) ? QString("n/a") : QString::number(ratio, 'f', 1) + "x", 7));
    }

    printLine("");
    printLine(QString("=== Audited save of 3 changed fields of 13 (ms per save, median of %1 runs of %2 saves) ===")
                  .arg(repetitions).arg(options.saves));
    printLine("audited: FieldListWidget::save with its audit rows; plain: the same change as saved before the audit trail");
    printLine(QString("%1 %2 %3 %4 %5").arg("engine", -10).arg("audited", 9).arg("plain", 9).arg("ratio", 7)
                  .arg("history of 1,000 (ms)", 22));
    QStringList auditTargets;
    for (const Engine *engine : measured) {
        const double audited = value(engine->key("audited"));
        const double plain = value(engine->key("plain"));
        const double history = value(engine->key("history"));
        const double ratio = plain > 0 ? audited / plain : NAN;
        printLine(QString("%1 %2 %3 %4 %5").arg(engine->label(), -10).arg(ms(audited), 9).arg(ms(plain), 9)
                      .arg(std::isnan(ratio) ? QString("n/a") : QString::number(ratio, 'f', 2) + "x", 7)
                      .arg(ms(history), 22));
        if (std::isnan(ratio))
            auditTargets << QString("N/A  audited save <= 1.5x plain on %1: not measured").arg(engine->label());
        else
            auditTargets << QString("%1 audited save <= 1.5x plain on %2: %3x")
                                .arg(ratio <= 1.5 ? "PASS" : "FAIL", engine->label())
                                .arg(ratio, 0, 'f', 2);
        if (std::isnan(history))
            auditTargets << QString("N/A  history of 1,000 entries opens in <= 100 ms on %1: not measured")
                                .arg(engine->label());
        else
            auditTargets << QString("%1 history of 1,000 entries opens in <= 100 ms on %2: %3 ms")
                                .arg(history <= 100 ? "PASS" : "FAIL", engine->label())
                                .arg(history, 0, 'f', 1);
    }

    printLine("");
    printLine("=== Target ===");
    for (const QString &line : std::as_const(auditTargets))
        printLine(line);
    const QString target = "one by one >= 5x transaction on a SQLite file";
    if (std::isnan(sqliteRatio))
        printLine(QString("N/A  %1: not measured").arg(target));
    else
        printLine(QString("%1 %2: %3x").arg(sqliteRatio >= 5 ? "PASS" : "FAIL", target)
                      .arg(sqliteRatio, 0, 'f', 1));
    int status = 0;
    for (const Engine *engine : measured) {
        if (engine->failure.isEmpty()) {
            printLine(QString("stored on %1: 13 field rows for %2 %3, as the form shows them; the audit rows of every audited save")
                          .arg(engine->label(), protocolTable).arg(engine->id));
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
