// Load time and memory of SqlTableModel against the bare statements it runs
// and against per-row lookups, on SQLite and PostgreSQL (the server named by
// CARDINE_BENCH_HOST, _PORT, _USER, _PASSWORD). Own options, besides
// benchmark's: --rows=1000,10000,100000  --engines=sqlite,postgresql
// --no-memory. Prints a summary table and PASS/FAIL per target; exits 0
// whatever the figures, 2 when the model disagrees with per-row lookups.

#include "benchdata.h"
#include "benchreporter.h"

#include "browse/sqltablemodel.h"
#include "user/currentuser.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <malloc.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

using benchdata::listQuery;
using benchdata::tableName;

namespace {

// Per-row lookups at 100,000 rows take minutes.
const int perRowLimit = 10000;

struct Group {
    QString driver;
    int rows = 0;
    benchdata::Target target;
    bool filled = false;
    bool checked = false;
    int modelStatements = -1;
    qint64 perRowStatements = -1;
    // Kept across repetitions, so that every timed load also frees the
    // previous one, as a refresh does and as the floor does.
    std::unique_ptr<SqlTableModel> model;

    QString label() const { return benchdata::engineLabel(driver); }
    std::string key(const char *kind) const
    {
        return QString("%1/%2/%3").arg(kind, label()).arg(rows).toStdString();
    }
};

benchdata::Server server;
std::unique_ptr<QTemporaryDir> sqliteDir;
std::vector<std::unique_ptr<Group>> groups;
Group *openGroup = nullptr;
std::map<std::string, double> medians; // ms, by benchmark name

void cleanUp()
{
    for (const auto &group : groups)
        group->model.reset();
    benchdata::closeDefault();
    openGroup = nullptr;
    for (const auto &group : groups) {
        if (group->filled && group->driver == "QPSQL")
            benchdata::dropServerDatabase(server, group->target.database);
    }
    sqliteDir.reset();
}

[[noreturn]] void abortRun(const QString &message)
{
    std::fprintf(stderr, "\nABORT: %s\n", qPrintable(message));
    std::fflush(stdout);
    cleanUp();
    std::exit(2);
}

// --- The three ways of loading -------------------------------------------

struct PerRowResult {
    QList<QSqlRecord> records;
    QList<bool> tags;
    QList<double> completions;
    qint64 statements = 0;
};

// The per-row algorithm: the list as records, then two statements a row.
bool loadPerRow(PerRowResult *out, QString *error)
{
    QSqlQuery list;
    list.setForwardOnly(true);
    ++out->statements;
    if (!list.exec(listQuery)) {
        *error = list.lastError().text();
        return false;
    }
    while (list.next())
        out->records.append(list.record());
    list.finish();
    if (out->records.isEmpty())
        return true;
    const int idColumn = out->records.first().indexOf("id");
    QSqlQuery tag;
    tag.setForwardOnly(true);
    QSqlQuery fields;
    fields.setForwardOnly(true);
    out->tags.reserve(out->records.size());
    out->completions.reserve(out->records.size());
    for (const QSqlRecord &record : std::as_const(out->records)) {
        const QString id = record.value(idColumn).toString();
        ++out->statements;
        if (!tag.exec(QString("Select id from table_monitors where table_nom='%1' AND table_id='%2' "
                              "AND utilisateur_id='%3'")
                          .arg(tableName, id)
                          .arg(CurrentUser::id()))) {
            *error = tag.lastError().text();
            return false;
        }
        out->tags.append(tag.next());
        tag.finish();
        ++out->statements;
        if (!fields.exec(QString("Select SUM(state) as \"sum\",  Count(state) as \"count\" from fields "
                                 "where table_name='%1' and field_id='%2'")
                             .arg(tableName, id))) {
            *error = fields.lastError().text();
            return false;
        }
        qlonglong sum = 0;
        qlonglong count = 0;
        if (fields.next()) {
            sum = fields.value(0).toLongLong();
            count = fields.value(1).toLongLong();
        }
        out->completions.append(SqlTableModel::completion(sum, count));
        fields.finish();
    }
    return true;
}

// The floor: the loader's three statements, read to the end, nothing kept
// beyond the list's values and nothing joined.
bool loadFloor(qsizetype *valueCount, QString *error)
{
    QList<QVariant> values;
    {
        QSqlQuery list;
        list.setForwardOnly(true);
        if (!list.exec(listQuery)) {
            *error = list.lastError().text();
            return false;
        }
        const int columns = list.record().count();
        while (list.next()) {
            for (int column = 0; column < columns; ++column)
                values.append(list.value(column));
        }
        list.finish();
    }
    {
        QSqlQuery tag;
        tag.setForwardOnly(true);
        tag.prepare(SqlTableModel::tagStatement());
        tag.addBindValue(QString(tableName));
        tag.addBindValue(CurrentUser::id());
        if (!tag.exec()) {
            *error = tag.lastError().text();
            return false;
        }
        while (tag.next()) {
            QVariant id = tag.value(0);
            benchmark::DoNotOptimize(id);
        }
        tag.finish();
    }
    {
        QSqlQuery fields;
        fields.setForwardOnly(true);
        fields.prepare(SqlTableModel::completionStatement());
        fields.addBindValue(QString(tableName));
        if (!fields.exec()) {
            *error = fields.lastError().text();
            return false;
        }
        while (fields.next()) {
            QVariant id = fields.value(0);
            qlonglong sum = fields.value(1).toLongLong();
            qlonglong count = fields.value(2).toLongLong();
            benchmark::DoNotOptimize(id);
            benchmark::DoNotOptimize(sum);
            benchmark::DoNotOptimize(count);
        }
        fields.finish();
    }
    *valueCount = values.size();
    return true;
}

// --- Agreement of the model with the per-row algorithm --------------------

struct Expected {
    bool tagged = false;
    double completion = 1.0;
};

QHash<QString, Expected> expectedPerRow(QString *error)
{
    PerRowResult perRow;
    QHash<QString, Expected> expected;
    if (!loadPerRow(&perRow, error))
        return expected;
    for (qsizetype i = 0; i < perRow.records.size(); ++i)
        expected.insert(perRow.records.at(i).value("id").toString(),
                        {perRow.tags.at(i), perRow.completions.at(i)});
    return expected;
}

// The same algorithm worked out in memory from full dumps of both tables.
QHash<QString, Expected> expectedFromDumps(QString *error)
{
    QHash<QString, Expected> expected;
    QSqlQuery list;
    list.setForwardOnly(true);
    if (!list.exec(listQuery)) {
        *error = list.lastError().text();
        return expected;
    }
    while (list.next())
        expected.insert(list.value(0).toString(), Expected());
    list.finish();

    QSqlQuery monitors;
    monitors.setForwardOnly(true);
    if (!monitors.exec("SELECT table_nom, table_id, utilisateur_id FROM table_monitors")) {
        *error = monitors.lastError().text();
        return {};
    }
    QSet<QString> tagged;
    while (monitors.next()) {
        if (monitors.value(0).toString() == tableName && monitors.value(2).toLongLong() == CurrentUser::id())
            tagged.insert(monitors.value(1).toString());
    }
    monitors.finish();

    QSqlQuery fields;
    fields.setForwardOnly(true);
    if (!fields.exec("SELECT table_name, field_id, state FROM fields")) {
        *error = fields.lastError().text();
        return {};
    }
    QHash<QString, QPair<qlonglong, qlonglong>> sums;
    while (fields.next()) {
        if (fields.value(0).toString() != tableName || fields.value(2).isNull())
            continue;
        auto &entry = sums[fields.value(1).toString()];
        entry.first += fields.value(2).toLongLong();
        entry.second += 1;
    }
    fields.finish();

    for (auto it = expected.begin(); it != expected.end(); ++it) {
        it->tagged = tagged.contains(it.key());
        const auto sum = sums.value(it.key());
        it->completion = SqlTableModel::completion(sum.first, sum.second);
    }
    return expected;
}

void checkModel(const Group &group)
{
    QElapsedTimer timer;
    timer.start();
    QString error;
    const bool perRow = group.rows <= perRowLimit;
    const QHash<QString, Expected> expected = perRow ? expectedPerRow(&error) : expectedFromDumps(&error);
    if (!error.isEmpty())
        abortRun(QString("%1, %2 rows: reference computation failed: %3").arg(group.label()).arg(group.rows).arg(error));

    SqlTableModel model(tableName);
    model.setQuery(listQuery);
    const QString where = QString("%1, %2 rows").arg(group.label()).arg(group.rows);
    if (model.rowCount() != group.rows || expected.size() != group.rows)
        abortRun(QString("%1: model has %2 rows, reference %3").arg(where).arg(model.rowCount()).arg(expected.size()));
    int taggedRows = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        const QString id = model.data(index, SqlTableModel::IdRole).toString();
        const auto it = expected.constFind(id);
        if (it == expected.constEnd())
            abortRun(QString("%1: model row %2 has id '%3', unknown to the reference").arg(where).arg(row).arg(id));
        const bool tagged = model.data(index, SqlTableModel::TagRole).toBool();
        const double completion = model.data(index, SqlTableModel::CompletionRole).toDouble();
        if (tagged != it->tagged)
            abortRun(QString("%1: id %2 tagged %3 in the model, %4 by the reference")
                         .arg(where, id).arg(tagged).arg(it->tagged));
        if (std::abs(completion - it->completion) > 1e-12)
            abortRun(QString("%1: id %2 completion %3 in the model, %4 by the reference")
                         .arg(where, id).arg(completion, 0, 'g', 17).arg(it->completion, 0, 'g', 17));
        taggedRows += tagged ? 1 : 0;
    }
    if (taggedRows != benchdata::expectedTaggedRows(group.rows))
        abortRun(QString("%1: %2 rows tagged, the data has %3").arg(where).arg(taggedRows)
                     .arg(benchdata::expectedTaggedRows(group.rows)));
    std::fprintf(stderr, "  %s: tags and completions of all %d rows agree with %s (%.1f s)\n",
                 qPrintable(where), group.rows,
                 perRow ? "per-row lookups" : "dumps of table_monitors and fields",
                 timer.elapsed() / 1000.0);
}

// --- Databases -------------------------------------------------------------

// Makes the group's database the default connection; creates, fills and
// checks it the first time.
bool prepareGroup(Group &group, QString *error)
{
    if (openGroup == &group)
        return true;
    openGroup = nullptr;
    if (!group.filled) {
        QElapsedTimer timer;
        timer.start();
        std::fprintf(stderr, "Filling %s with %d protocols...\n", qPrintable(group.label()), group.rows);
        if (group.driver == "QPSQL") {
            group.target.database = QString("cardine_bench_%1_%2").arg(QCoreApplication::applicationPid()).arg(group.rows);
            if (!benchdata::createServerDatabase(server, group.target.database, error))
                return false;
        } else {
            group.target.database = sqliteDir->filePath(QString("bench_%1.sqlite").arg(group.rows));
            QFile::remove(group.target.database);
        }
        group.filled = true; // from here on, cleanUp() drops it
        if (!benchdata::openDefault(group.target, server, error)
            || !benchdata::fill(QSqlDatabase::database(), group.rows, error))
            return false;
        std::fprintf(stderr, "  filled in %.1f s\n", timer.elapsed() / 1000.0);
    } else if (!benchdata::openDefault(group.target, server, error)) {
        return false;
    }
    openGroup = &group;
    if (!group.checked) {
        checkModel(group);
        group.checked = true;
    }
    return true;
}

// --- Benchmarks ------------------------------------------------------------

void benchLoad(benchmark::State &state, Group *group)
{
    if (openGroup != group) {
        state.SkipWithError("the group's database is not the open one");
        return;
    }
    SqlTableModel &model = *group->model;
    for (auto _ : state)
        model.setQuery(listQuery);
    if (model.rowCount() != group->rows)
        state.SkipWithError("the model did not load every row");
    group->modelStatements = model.statementsLastLoad();
    state.counters["statements"] = model.statementsLastLoad();
}

void benchFloor(benchmark::State &state, Group *group)
{
    QString error;
    if (openGroup != group) {
        state.SkipWithError("the group's database is not the open one");
        return;
    }
    qsizetype values = 0;
    for (auto _ : state) {
        if (!loadFloor(&values, &error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
    }
    state.counters["statements"] = 3;
}

void benchPerRow(benchmark::State &state, Group *group)
{
    QString error;
    if (openGroup != group) {
        state.SkipWithError("the group's database is not the open one");
        return;
    }
    qint64 statements = 0;
    for (auto _ : state) {
        PerRowResult result;
        if (!loadPerRow(&result, &error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        statements = result.statements;
    }
    group->perRowStatements = statements;
    state.counters["statements"] = double(statements);
}

// --- Memory ----------------------------------------------------------------

qint64 residentBytes()
{
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> parts = statm.readAll().split(' ');
    return parts.size() > 1 ? parts.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

qint64 peakResidentBytes()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

// Lets VmHWM measure from here (Linux 4.0 and later).
void resetPeak()
{
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

QList<QSqlRecord> recordsOf(const QString &query)
{
    QList<QSqlRecord> records;
    QSqlQuery list;
    list.setForwardOnly(true);
    list.exec(query);
    while (list.next())
        records.append(list.record());
    list.finish();
    return records;
}

// Runs in a fresh process: the growth of resident memory that one load of
// the list keeps, as a model or as bare records.
int memoryChild(const QString &mode, const benchdata::Target &target)
{
    QString error;
    if (!benchdata::openDefault(target, server, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // Same warm-up both ways: driver, plugin and first allocations.
    const QString small = QString(listQuery) + " WHERE p.id <= 10";
    if (mode == "model") {
        SqlTableModel warm(tableName);
        warm.setQuery(small);
    } else {
        recordsOf(small);
    }
    malloc_trim(0);
    resetPeak();
    const qint64 before = residentBytes();
    qint64 rows = 0;
    std::unique_ptr<SqlTableModel> model;
    QList<QSqlRecord> records;
    if (mode == "model") {
        model = std::make_unique<SqlTableModel>(tableName);
        model->setQuery(listQuery);
        rows = model->rowCount();
    } else {
        records = recordsOf(listQuery);
        rows = records.size();
    }
    malloc_trim(0);
    const qint64 after = residentBytes();
    const qint64 peak = peakResidentBytes();
    std::printf("rows=%lld growth=%lld peak=%lld\n", rows, after - before, peak - before);
    std::fflush(stdout);
    return 0;
}

struct MemoryResult {
    qint64 rows = -1;
    qint64 growth = -1;
    qint64 peak = -1;
};

MemoryResult measureMemory(const QString &mode, const Group &group)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {"--memory-child=" + mode, "--driver=" + group.driver, "--database=" + group.target.database});
    MemoryResult result;
    if (!child.waitForFinished(300000) || child.exitCode() != 0)
        return result;
    for (const QByteArray &field : child.readAllStandardOutput().trimmed().split(' ')) {
        const QList<QByteArray> pair = field.split('=');
        if (pair.size() != 2)
            continue;
        if (pair.at(0) == "rows")
            result.rows = pair.at(1).toLongLong();
        else if (pair.at(0) == "growth")
            result.growth = pair.at(1).toLongLong();
        else if (pair.at(0) == "peak")
            result.peak = pair.at(1).toLongLong();
    }
    return result;
}

// --- Summary ---------------------------------------------------------------

QString ms(const std::string &key)
{
    const auto it = medians.find(key);
    return it == medians.end() ? QString("n/a") : QString::number(it->second, 'f', 1);
}

double value(const std::string &key)
{
    const auto it = medians.find(key);
    return it == medians.end() ? NAN : it->second;
}

QString ratio(double numerator, double denominator)
{
    if (std::isnan(numerator) || std::isnan(denominator) || denominator <= 0)
        return "n/a";
    return QString::number(numerator / denominator, 'f', 2);
}

QString mb(qint64 bytes)
{
    return bytes < 0 ? QString("n/a") : QString::number(bytes / 1048576.0, 'f', 1);
}

void printLine(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
}

void verdict(const QString &target, const QString &measured, bool known, bool pass)
{
    printLine(QString("%1 %2: %3").arg(known ? (pass ? "PASS" : "FAIL") : "N/A ", target, measured));
}

struct Options {
    QList<int> sizes = {1000, 10000, 100000};
    QStringList engines = {"sqlite", "postgresql"};
    bool memory = true;
    QString memoryChild;
    benchdata::Target childTarget;
};

// Takes this program's own options out of argv, leaving benchmark's.
Options parseOptions(int *argc, char **argv)
{
    Options options;
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith("--rows=")) {
            options.sizes.clear();
            for (const QString &size : arg.mid(7).split(',', Qt::SkipEmptyParts))
                options.sizes << size.toInt();
        } else if (arg.startsWith("--engines=")) {
            options.engines = arg.mid(10).toLower().split(',', Qt::SkipEmptyParts);
        } else if (arg == "--no-memory") {
            options.memory = false;
        } else if (arg.startsWith("--memory-child=")) {
            options.memoryChild = arg.mid(15);
        } else if (arg.startsWith("--driver=")) {
            options.childTarget.driver = arg.mid(9);
        } else if (arg.startsWith("--database=")) {
            options.childTarget.database = arg.mid(11);
        } else {
            argv[kept++] = argv[i];
        }
    }
    *argc = kept;
    return options;
}

} // namespace

int main(int argc, char **argv)
{
    // The model header uses QIcon, which needs a GUI application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Options options = parseOptions(&argc, argv);
    const bool haveServer = benchdata::serverFromEnvironment(&server);

    if (!options.memoryChild.isEmpty())
        return memoryChild(options.memoryChild, options.childTarget);

    if (!initializeBenchmark(argc, argv))
        return 1;

    QElapsedTimer total;
    total.start();
    sqliteDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/cardine-bench.XXXXXX");

    QStringList drivers;
    if (options.engines.contains("sqlite"))
        drivers << "QSQLITE";
    QString postgresNote;
    if (!options.engines.contains("postgresql")) {
        postgresNote = "PostgreSQL not asked for.";
    } else if (!haveServer) {
        postgresNote = "CARDINE_BENCH_HOST not set: PostgreSQL not measured, SQLite only.";
    } else {
        QString error;
        const QString probe = QString("cardine_bench_%1_probe").arg(QCoreApplication::applicationPid());
        if (benchdata::createServerDatabase(server, probe, &error)) {
            benchdata::dropServerDatabase(server, probe);
            drivers << "QPSQL";
        } else {
            postgresNote = QString("PostgreSQL at %1:%2 not usable (%3): SQLite only.")
                               .arg(server.host).arg(server.port).arg(error.trimmed());
        }
    }
    if (!postgresNote.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(postgresNote));

    MedianReporter reporter(&medians);
    for (const QString &driver : drivers) {
        for (int rows : options.sizes) {
            auto group = std::make_unique<Group>();
            group->driver = driver;
            group->rows = rows;
            group->target.driver = driver;
            Group *g = group.get();
            groups.push_back(std::move(group));
            QString error;
            if (!prepareGroup(*g, &error)) {
                std::fprintf(stderr, "%s, %d rows: %s\n", qPrintable(g->label()), rows, qPrintable(error));
                continue;
            }
            // One group at a time, its repetitions shuffled together, so that
            // a slow spell of the machine hits the three ways alike. Real
            // time: most of the work happens in the server process.
            g->model = std::make_unique<SqlTableModel>(tableName);
            g->model->setQuery(listQuery);
            benchmark::ClearRegisteredBenchmarks();
            benchmark::RegisterBenchmark(g->key("load").c_str(), benchLoad, g)
                ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.1)->Repetitions(21)
                ->DisplayAggregatesOnly();
            benchmark::RegisterBenchmark(g->key("floor").c_str(), benchFloor, g)
                ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.1)->Repetitions(21)
                ->DisplayAggregatesOnly();
            if (rows <= perRowLimit) {
                benchmark::RegisterBenchmark(g->key("per_row").c_str(), benchPerRow, g)
                    ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.1)->Repetitions(3)
                    ->DisplayAggregatesOnly();
            }
            benchmark::RunSpecifiedBenchmarks(&reporter);
            g->model.reset();
        }
    }

    // Memory after a 100,000-row load, each measurement in a fresh process.
    struct MemoryRow {
        Group *group;
        MemoryResult model;
        MemoryResult records;
    };
    std::vector<MemoryRow> memoryRows;
    if (options.memory) {
        for (const auto &group : groups) {
            if (group->rows != 100000)
                continue;
            QString error;
            if (!prepareGroup(*group, &error)) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(group->label()), qPrintable(error));
                continue;
            }
            memoryRows.push_back({group.get(), measureMemory("model", *group), measureMemory("records", *group)});
        }
    }

    printLine("");
    printLine("=== SqlTableModel load against its bare statements and per-row lookups (medians, ms) ===");
    printLine("load: SqlTableModel::setQuery; floor: the same three statements read bare; "
              "per-row: the list, then two statements a row");
    if (!postgresNote.isEmpty())
        printLine(postgresNote);
    printLine(QString("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                  .arg("engine", -10).arg("rows", 8).arg("load ms", 9).arg("floor ms", 9)
                  .arg("per-row ms", 11).arg("stmts/load", 11).arg("per-row stmts", 14)
                  .arg("load/floor", 11).arg("per-row/load", 13));
    for (const auto &group : groups) {
        const bool perRow = group->rows <= perRowLimit;
        const double load = value(group->key("load"));
        const double floor = value(group->key("floor"));
        const double perRowMs = value(group->key("per_row"));
        printLine(QString("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                      .arg(group->label(), -10)
                      .arg(group->rows, 8)
                      .arg(ms(group->key("load")), 9)
                      .arg(ms(group->key("floor")), 9)
                      .arg(perRow ? ms(group->key("per_row")) : QString("skipped"), 11)
                      .arg(group->modelStatements < 0 ? QString("n/a") : QString::number(group->modelStatements), 11)
                      .arg(!perRow ? QString("skipped")
                                   : group->perRowStatements < 0 ? QString("n/a")
                                                                 : QString::number(group->perRowStatements), 14)
                      .arg(ratio(load, floor), 11)
                      .arg(perRow ? ratio(perRowMs, load) : QString("skipped"), 13));
    }

    if (!memoryRows.empty()) {
        printLine("");
        printLine("=== Resident memory kept after loading 100,000 rows (fresh process each) ===");
        printLine(QString("%1 %2 %3 %4 %5 %6")
                      .arg("engine", -10).arg("model MB", 9).arg("records MB", 11)
                      .arg("model/records", 14).arg("model peak MB", 14).arg("records peak MB", 16));
        for (const MemoryRow &row : memoryRows) {
            printLine(QString("%1 %2 %3 %4 %5 %6")
                          .arg(row.group->label(), -10)
                          .arg(mb(row.model.growth), 9)
                          .arg(mb(row.records.growth), 11)
                          .arg(ratio(row.model.growth, row.records.growth), 14)
                          .arg(mb(row.model.peak), 14)
                          .arg(mb(row.records.peak), 16));
        }
    }

    printLine("");
    printLine("=== Targets ===");
    const QStringList labels = {"SQLite", "PostgreSQL"};
    auto groupFor = [](const QString &label, int rows) -> Group * {
        for (const auto &group : groups) {
            if (group->label() == label && group->rows == rows)
                return group.get();
        }
        return nullptr;
    };
    for (const QString &label : labels) {
        for (int rows : {10000, 100000}) {
            const Group *group = groupFor(label, rows);
            const QString target = QString("load/floor <= 1.3 on %1 at %2 rows").arg(label).arg(rows);
            if (!group) {
                verdict(target, "not measured", false, false);
                continue;
            }
            const double r = value(group->key("load")) / value(group->key("floor"));
            verdict(target, ratio(value(group->key("load")), value(group->key("floor"))), !std::isnan(r), r <= 1.3);
        }
    }
    for (const QString &label : labels) {
        const double minimum = label == "PostgreSQL" ? 20.0 : 3.0;
        const Group *group = groupFor(label, 10000);
        const QString target = QString("per-row >= %1x load on %2 at 10000 rows").arg(minimum).arg(label);
        if (!group) {
            verdict(target, "not measured", false, false);
            continue;
        }
        const double r = value(group->key("per_row")) / value(group->key("load"));
        verdict(target, ratio(value(group->key("per_row")), value(group->key("load"))), !std::isnan(r), r >= minimum);
    }
    for (const QString &label : labels) {
        QStringList counts;
        QSet<int> distinct;
        bool known = false;
        for (const auto &group : groups) {
            if (group->label() != label)
                continue;
            known = true;
            counts << QString("%1 rows: %2").arg(group->rows).arg(group->modelStatements);
            distinct.insert(group->modelStatements);
        }
        known = known && !distinct.contains(-1);
        verdict(QString("statements per load the same at every size on %1").arg(label),
                counts.isEmpty() ? QString("not measured") : counts.join(", "), known, distinct.size() == 1);
    }
    for (const QString &label : labels) {
        const QString target = QString("model memory <= QList<QSqlRecord> at 100000 rows on %1").arg(label);
        const MemoryRow *found = nullptr;
        for (const MemoryRow &row : memoryRows) {
            if (row.group->label() == label)
                found = &row;
        }
        if (!found) {
            verdict(target, "not measured", false, false);
            continue;
        }
        const bool known = found->model.growth >= 0 && found->records.growth >= 0
                           && found->model.rows == 100000 && found->records.rows == 100000;
        verdict(target, QString("%1 MB against %2 MB").arg(mb(found->model.growth), mb(found->records.growth)),
                known, found->model.growth <= found->records.growth);
    }
    printLine(QString("(whole run %1 s)").arg(total.elapsed() / 1000.0, 0, 'f', 0));
    std::fflush(stdout);

    cleanUp();
    benchmark::Shutdown();
    return 0;
}
