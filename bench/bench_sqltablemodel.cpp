// Load time and memory of SqlTableModel against the bare statements it runs
// and against per-row lookups, on SQLite, PostgreSQL (the server named by
// CARDINE_BENCH_HOST, _PORT, _USER, _PASSWORD) and MariaDB (the same with
// CARDINE_BENCH_MYSQL_). Then what a user feels, with the list's sort and
// filter model on top as a list screen has it: a load on the worker thread
// (first rows, whole load, longest time the event loop did not turn), the
// update of one record after a save, tag, untag, delete or add, a sort by a
// text column (to the rows shown in their new order, then the same column
// the other way) and a filter keystroke, each measured twice: on a calm
// machine and with busy threads on every other core (started and stopped
// here). Own options, besides benchmark's:
// --rows=1000,10000,100000  --engines=sqlite,postgresql,mariadb
// --no-memory  --no-hog. Prints summary tables and PASS/FAIL per target; exits 0
// whatever the figures, 2 when the model disagrees with per-row lookups.

#include "benchdata.h"
#include "benchreporter.h"

#include "app/allocatorsettings.h"
#include "list/filterproxymodel.h"
#include "list/sqltablemodel.h"
#include "store/currentuser.h"

#include <benchmark/benchmark.h>

#include <QCollator>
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
#include <QThread>
#include <QTimer>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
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
    // filled tells cleanUp() that there may be a database to drop, and prepareGroup() that it can
    // be reopened instead of created. checked keeps the comparison with the reference to one run
    // per group.
    bool filled = false;
    bool checked = false;
    int modelStatements = -1;
    qint64 perRowStatements = -1;
    // Kept across repetitions, so that every timed load also frees the
    // previous one, as a refresh does and as the floor does.
    std::unique_ptr<SqlTableModel> model;

    // What a user feels, medians (ms) of several repetitions; -1 unknown.
    struct Feel {
        double firstRows = -1;
        double background = -1;
        double loadBlocked = -1; // the longest, over every repetition
        double sortMs = -1;      // the first sort by text after a load, to its rows shown
        double sortBlocked = -1;
        double resortMs = -1; // the same column the other way, its keys made
        double resortBlocked = -1;
        double filterMs = -1;
        double filterBlocked = -1;
    };
    Feel calm;
    Feel busy;                                    // with the other cores kept busy
    std::map<std::string, double> partialMs;      // median by kind of change
    std::map<std::string, double> partialWorstMs; // longest by kind
    // Statements of the latest timed refreshRows() call, overwritten on each repetition; the
    // target at the end expects 3.
    int partialStatements = -1;

    QString label() const { return benchdata::engineLabel(driver); }
    std::string key(const char *kind) const { return QString("%1/%2/%3").arg(kind, label()).arg(rows).toStdString(); }
};

benchdata::Server server;
benchdata::Server mysqlServer;
std::unique_ptr<QTemporaryDir> sqliteDir;

const benchdata::Server &serverFor(const QString &driver)
{
    return driver == "QMYSQL" ? mysqlServer : server;
}
std::vector<std::unique_ptr<Group>> groups;
// The group whose database the default connection is on, null when none is ready. The benchmarks
// compare it with their own group and skip when it differs, since their statements go to the
// default connection whatever that is.
Group *openGroup = nullptr;
std::map<std::string, double> medians; // ms, by benchmark name

void cleanUp()
{
    // The order matters: models go first, as they use the connection, then the connection is
    // closed, then the databases are dropped, since PostgreSQL refuses to drop a database that
    // still has sessions. The temporary folder with the SQLite files goes last.
    for (const auto &group : groups)
        group->model.reset();
    benchdata::closeDefault();
    openGroup = nullptr;
    for (const auto &group : groups) {
        if (group->filled && group->driver == "QPSQL")
            benchdata::dropServerDatabase(server, group->target.database);
        if (group->filled && group->driver == "QMYSQL")
            benchdata::dropServerDatabase(mysqlServer, group->target.database);
    }
    sqliteDir.reset();
}

[[noreturn]] void abortRun(const QString &message)
{
    // std::exit() skips the rest of main(), its call to cleanUp() included, so the databases are
    // dropped from here.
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
    // Runs 1 + 2n statements for n rows, so 1,000 rows take 2,001. The count is raised before each
    // exec(), so it includes a statement that fails.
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
    // An empty list ends here, as records.first() below needs at least one record.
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
        // The text is built and parsed anew for each row instead of being prepared once, which is
        // part of the cost measured.
        if (!tag.exec(QString("Select id from table_monitors where table_nom='%1' AND table_id='%2' "
                              "AND utilisateur_id='%3'")
                          .arg(tableName, id)
                          .arg(CurrentUser::id()))) {
            *error = tag.lastError().text();
            return false;
        }
        // next() is true when at least one row matches, so several monitor rows for one user and
        // record still count as one tag.
        out->tags.append(tag.next());
        tag.finish();
        ++out->statements;
        if (!fields.exec(QString("Select SUM(state) as \"sum\",  Count(state) as \"count\" from fields "
                                 "where table_name='%1' and field_id='%2'")
                             .arg(tableName, id))) {
            *error = fields.lastError().text();
            return false;
        }
        // An aggregate without GROUP BY returns one row even when nothing matches: the count is
        // then 0 and the sum null, which toLongLong() turns into 0. The pair (0, 0) is what
        // expectedFromDumps() uses for such a record as well.
        qlonglong sum = 0;
        qlonglong count = 0;
        if (fields.next()) {
            sum = fields.value(0).toLongLong();
            count = fields.value(1).toLongLong();
        }
        // The model's own function turns sum and count into a completion, so checkModel() compares
        // the sums and counts behind it, not the formula itself.
        out->completions.append(SqlTableModel::completion(sum, count));
        fields.finish();
    }
    return true;
}

// The floor: the loader's three statements, read to the end, nothing kept
// beyond the list's values and nothing joined.
bool loadFloor(qsizetype *valueCount, QString *error)
{
    // Values go into one flat list, without records or model structures, so the time is that of
    // the statements and of reading them. Each block ends its query before the next one starts.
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
        // The text is taken from the model, so the floor follows when the loader's statements
        // change. Their number does not follow: benchFloor() reports a fixed 3.
        tag.prepare(SqlTableModel::tagStatement());
        tag.addBindValue(QString(tableName));
        tag.addBindValue(CurrentUser::id());
        if (!tag.exec()) {
            *error = tag.lastError().text();
            return false;
        }
        while (tag.next()) {
            QVariant id = tag.value(0);
            // Makes the compiler treat the value as used; otherwise work whose result goes nowhere
            // could be removed from the loop.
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
        expected.insert(perRow.records.at(i).value("id").toString(), {perRow.tags.at(i), perRow.completions.at(i)});
    return expected;
}

// The same algorithm worked out in memory from full dumps of both tables.
QHash<QString, Expected> expectedFromDumps(QString *error)
{
    // Three full reads take the place of two lookups per row, which keeps the check affordable at
    // 100,000 rows. The first column of listQuery is taken as the id. Once the list is read each
    // id has an entry, and the last loop fills it in.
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
        // The WHERE clause of the tag lookup, applied in C++: same table, same user. Ids are kept
        // as strings, the form in which the list's ids are keyed.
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
        // Null states are left out because SUM(state) and COUNT(state) leave them out in SQL.
        // States 1, null and 0 give sum 1 and count 2.
        if (fields.value(0).toString() != tableName || fields.value(2).isNull())
            continue;
        auto &entry = sums[fields.value(1).toString()];
        entry.first += fields.value(2).toLongLong();
        entry.second += 1;
    }
    fields.finish();

    for (auto it = expected.begin(); it != expected.end(); ++it) {
        it->tagged = tagged.contains(it.key());
        // value() yields (0, 0) for a record without fields and adds no entry, where operator[]
        // would insert one.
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
        abortRun(
            QString("%1, %2 rows: reference computation failed: %3").arg(group.label()).arg(group.rows).arg(error));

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
                         .arg(where, id)
                         .arg(tagged)
                         .arg(it->tagged));
        if (std::abs(completion - it->completion) > 1e-12)
            abortRun(QString("%1: id %2 completion %3 in the model, %4 by the reference")
                         .arg(where, id)
                         .arg(completion, 0, 'g', 17)
                         .arg(it->completion, 0, 'g', 17));
        taggedRows += tagged ? 1 : 0;
    }
    if (taggedRows != benchdata::expectedTaggedRows(group.rows))
        abortRun(QString("%1: %2 rows tagged, the data has %3")
                     .arg(where)
                     .arg(taggedRows)
                     .arg(benchdata::expectedTaggedRows(group.rows)));
    std::fprintf(stderr, "  %s: tags and completions of all %d rows agree with %s (%.1f s)\n", qPrintable(where),
                 group.rows, perRow ? "per-row lookups" : "dumps of table_monitors and fields",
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
        if (group.driver != "QSQLITE") {
            group.target.database =
                QString("cardine_bench_%1_%2").arg(QCoreApplication::applicationPid()).arg(group.rows);
            if (!benchdata::createServerDatabase(serverFor(group.driver), group.target.database, error))
                return false;
        } else {
            group.target.database = sqliteDir->filePath(QString("bench_%1.sqlite").arg(group.rows));
            QFile::remove(group.target.database);
        }
        group.filled = true; // from here on, cleanUp() drops it
        if (!benchdata::openDefault(group.target, serverFor(group.driver), error)
            || !benchdata::fill(QSqlDatabase::database(), group.rows, error))
            return false;
        std::fprintf(stderr, "  filled in %.1f s\n", timer.elapsed() / 1000.0);
    } else if (!benchdata::openDefault(group.target, serverFor(group.driver), error)) {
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
    // A run on another group's database would give figures under the wrong name, so the benchmark
    // is marked as skipped and returns before its timed loop.
    if (openGroup != group) {
        state.SkipWithError("the group's database is not the open one");
        return;
    }
    // main() has already loaded the full list into this model, so the first timed load replaces
    // one just as the later ones do.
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
        // Declared inside the loop, so freeing the records is timed with each load, as it is for
        // the other two ways.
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

// --- What a user feels ------------------------------------------------------

double median(std::vector<double> values)
{
    // -1 is the mark for not measured, which msOf() prints as n/a.
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    // With 7 or 21 values this is the middle one, index 3 or 10. An even number of values would
    // give the upper of the two in the middle.
    return values[values.size() / 2];
}

// Threads that keep the other cores busy, as other programs do on a
// user's machine.
class CpuHog
{
public:
    ~CpuHog() { stop(); }
    void start(int threads)
    {
        m_stop = false;
        for (int i = 0; i < threads; ++i) {
            m_threads.emplace_back([this] {
                unsigned long long spins = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    benchmark::DoNotOptimize(++spins);
            });
        }
    }
    void stop()
    {
        m_stop = true;
        for (std::thread &thread : m_threads)
            thread.join();
        m_threads.clear();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

int hogThreads()
{
    return std::max(1, QThread::idealThreadCount() - 1);
}

// Notes every turn of the event loop; the longest gap between two turns is
// the longest time the window could not answer.
class LoopWatch
{
public:
    LoopWatch()
    {
        // An interval of 0 fires on each turn of the event loop once its waiting events are
        // handled. The loop therefore does not sleep, and a gap is time spent on work rather than
        // on waiting.
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_clock.nsecsElapsed() / 1e6);
            m_clock.restart();
        });
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_timer.start();
    }
    // The gap still running counts too.
    double stop()
    {
        // Work after which the loop has not turned again is caught by this last reading: an 80 ms
        // call made right after start() and followed by stop() gives at least 80 ms.
        m_timer.stop();
        return std::max(m_longest, m_clock.nsecsElapsed() / 1e6);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_longest = 0;
};

// The list screen's models: the list and its sort and filter model, sorted
// by id as a list opens.
struct Screen {
    // The model is declared before the proxy, so it is built first and outlives the proxy that
    // reads from it.
    SqlTableModel model{tableName};
    FilterProxyModel proxy;
    Screen()
    {
        proxy.setSourceModel(&model);
        proxy.setSortRole(SqlTableModel::SortRole);
        proxy.setTieBreakColumn(0);
        proxy.sort(0, Qt::AscendingOrder);
        // "toutes les colonnes", as a list opens.
        proxy.setFilterKeyColumn(-1);
    }
};

bool waitUntil(const std::function<bool()> &done, int timeoutMs = 120000)
{
    // Polls instead of waiting: processEvents() returns at once when nothing is pending, so the
    // loop spins and events are handled as soon as they come. done is asked first, so a condition
    // that already holds costs no turn. A timeout returns false and does not stop the work waited
    // for.
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

bool exec(const QString &statement, QString *error)
{
    QSqlQuery query;
    if (query.exec(statement))
        return true;
    *error = statement.left(60) + ": " + query.lastError().text();
    return false;
}

const int textColumn = 2; // p.nom
const int repetitions = 7;

// Whether the rows shown follow the text column as a comparison of the
// cells orders them (French collation, digits by number, empty last),
// equal cells by id upwards.
bool sortedByText(const Screen &screen, Qt::SortOrder order)
{
    QCollator collator(QLocale(QLocale::French, QLocale::France));
    collator.setNumericMode(true);
    const QAbstractItemModel &proxy = screen.proxy;
    QString before;
    qlonglong beforeId = 0;
    for (int row = 0; row < proxy.rowCount(); ++row) {
        const QString text = proxy.index(row, textColumn).data(SqlTableModel::SortRole).toString();
        const qlonglong id = proxy.index(row, 0).data(SqlTableModel::SortRole).toLongLong();
        if (row > 0) {
            int compared = before.isEmpty() != text.isEmpty() ? (before.isEmpty() ? 1 : -1)
                : before.isEmpty()                            ? 0
                                                              : collator.compare(before, text);
            if (order == Qt::DescendingOrder && !before.isEmpty() && !text.isEmpty())
                compared = -compared;
            if (compared > 0 || (compared == 0 && beforeId > id))
                return false;
        }
        before = text;
        beforeId = id;
    }
    return true;
}

// Loads on the worker thread, each followed by a sort by a text column and
// a filter keystroke on the rows loaded.
bool measureLoads(Group &group, Group::Feel *feel, QString *error)
{
    std::vector<double> first;
    std::vector<double> whole;
    std::vector<double> sorts;
    std::vector<double> resorts;
    std::vector<double> filters;
    double loadBlocked = 0;
    double sortBlocked = 0;
    double resortBlocked = 0;
    double filterBlocked = 0;
    Screen screen;
    LoopWatch watch;
    for (int rep = 0; rep < repetitions; ++rep) {
        screen.proxy.sort(0, Qt::AscendingOrder);
        screen.proxy.setFilterText(QString());
        waitUntil([&] { return !screen.proxy.isFiltering() && !screen.proxy.isSorting(); });
        double firstAt = -1;
        QElapsedTimer clock;
        auto shown = [&] {
            if (firstAt < 0 && screen.proxy.rowCount() > 0)
                firstAt = clock.nsecsElapsed() / 1e6;
        };
        const auto c1 = QObject::connect(&screen.proxy, &QAbstractItemModel::modelReset, shown);
        const auto c2 = QObject::connect(&screen.proxy, &QAbstractItemModel::rowsInserted, shown);
        watch.start();
        clock.start();
        screen.model.load(listQuery);
        if (!waitUntil([&] { return !screen.model.isLoading(); })) {
            *error = "the load did not end";
            return false;
        }
        const double total = clock.nsecsElapsed() / 1e6;
        loadBlocked = std::max(loadBlocked, watch.stop());
        QObject::disconnect(c1);
        QObject::disconnect(c2);
        if (screen.model.rowCount() != group.rows || !screen.model.completionsKnown()
            || screen.model.loadError().type() != QSqlError::NoError) {
            *error = QString("the background load gave %1 rows: %2")
                         .arg(screen.model.rowCount())
                         .arg(screen.model.loadError().text());
            return false;
        }
        first.push_back(firstAt);
        whole.push_back(total);

        // The first sort by the column after a load, to its rows shown:
        // it may wait for the workers to finish its keys.
        watch.start();
        clock.restart();
        screen.proxy.sort(textColumn, Qt::AscendingOrder);
        waitUntil([&] { return !screen.proxy.isSorting(); });
        sorts.push_back(clock.nsecsElapsed() / 1e6);
        sortBlocked = std::max(sortBlocked, watch.stop());
        if (!sortedByText(screen, Qt::AscendingOrder)) {
            *error = "the sort by text did not order the rows";
            return false;
        }
        // The other way, its keys made.
        watch.start();
        clock.restart();
        screen.proxy.sort(textColumn, Qt::DescendingOrder);
        waitUntil([&] { return !screen.proxy.isSorting(); });
        resorts.push_back(clock.nsecsElapsed() / 1e6);
        resortBlocked = std::max(resortBlocked, watch.stop());
        if (!sortedByText(screen, Qt::DescendingOrder)) {
            *error = "the descending sort by text did not order the rows";
            return false;
        }

        // One keystroke, to the rows shown.
        watch.start();
        clock.restart();
        screen.proxy.setFilterText("onco");
        waitUntil([&] { return !screen.proxy.isFiltering(); });
        filters.push_back(clock.nsecsElapsed() / 1e6);
        filterBlocked = std::max(filterBlocked, watch.stop());
        if (screen.proxy.rowCount() == 0 || screen.proxy.rowCount() == group.rows) {
            *error = QString("the filter shows %1 rows").arg(screen.proxy.rowCount());
            return false;
        }
    }
    feel->firstRows = median(first);
    feel->background = median(whole);
    feel->loadBlocked = loadBlocked;
    feel->sortMs = median(sorts);
    feel->sortBlocked = sortBlocked;
    feel->resortMs = median(resorts);
    feel->resortBlocked = resortBlocked;
    feel->filterMs = median(filters);
    feel->filterBlocked = filterBlocked;
    return true;
}

// One change of a record, as the browser makes it, then the update of its
// row; the change is undone after, so that the data stays as filled.
struct Change {
    // The names must match the kinds list in main(), which looks the results up by them; a name it
    // cannot find prints as n/a.
    const char *kind;
    std::function<bool(int id, QString *error)> make;
    std::function<bool(int id, QString *error)> undo;
};

QList<Change> changes()
{
    const auto stmt = [](const QString &text) {
        return
            [text](int id, QString *error) { return exec(QString(text).replace("%ID", QString::number(id)), error); };
    };
    const auto stmts = [](const QStringList &texts) {
        return [texts](int id, QString *error) {
            for (const QString &text : texts) {
                if (!exec(QString(text).replace("%ID", QString::number(id)), error))
                    return false;
            }
            return true;
        };
    };
    const QString statesOf = "INSERT INTO fields (table_name, field_name, field_id, state) VALUES "
                             "('protocoles', 'nom', '%ID', 1), ('protocoles', 'code', '%ID', -1), "
                             "('protocoles', 'titre', '%ID', 0)";
    return {
        {"save",
         stmts({"UPDATE protocoles SET nom = 'ONCO-saved' WHERE id = %ID",
                "DELETE FROM fields WHERE table_name = 'protocoles' AND field_id = '%ID'", statesOf}),
         [](int, QString *) { return true; }},
        {"tag",
         stmt("INSERT INTO table_monitors (id, table_nom, table_id, utilisateur_id) "
              "VALUES (900000 + %ID, 'protocoles', '%ID', 1)"),
         stmt("DELETE FROM table_monitors WHERE id = 900000 + %ID")},
        {"untag",
         stmt("DELETE FROM table_monitors WHERE table_nom = 'protocoles' AND table_id = '%ID' "
              "AND utilisateur_id = 1"),
         stmt("INSERT INTO table_monitors (id, table_nom, table_id, utilisateur_id) "
              "VALUES (900000 + %ID, 'protocoles', '%ID', 1)")},
        // The deleted protocol comes back under its id: an add.
        {"delete", stmt("UPDATE protocoles SET id = -id WHERE id = %ID"),
         stmt("UPDATE protocoles SET id = -id WHERE id = -%ID")},
        {"add", stmt("UPDATE protocoles SET id = -id WHERE id = %ID"),
         stmt("UPDATE protocoles SET id = -id WHERE id = -%ID")},
    };
}

bool measurePartial(Group &group, QString *error)
{
    Screen screen;
    screen.model.load(listQuery);
    if (!waitUntil([&] { return !screen.model.isLoading(); }) || screen.model.rowCount() != group.rows) {
        *error = "the list did not load";
        return false;
    }
    for (const Change &change : changes()) {
        std::vector<double> times;
        // Takes 21 ids that are multiples of 10, from the start of the list to its end. At 1,000
        // rows rep 0 gives 10, rep 1 gives 10 * (1 + 99 / 20) = 50 and rep 20 gives 1,000.
        for (int rep = 0; rep < 21; ++rep) {
            // Tagged ids for an untag, spread over the list.
            const int id = 10 * (1 + rep * (group.rows / 10 - 1) / 20);
            const QString kind = change.kind;
            if (kind == "add") {
                // Out of the list first, then timed coming back.
                if (!change.make(id, error) || !screen.model.refreshRows({QString::number(id)}))
                    return false;
            }
            // For an add the record was taken out above, so its undo is the change whose refresh
            // is timed. For the other kinds it is make.
            bool ok = kind == "add" ? change.undo(id, error) : change.make(id, error);
            if (!ok)
                return false;
            QElapsedTimer clock;
            // Started after the change has been written, so the time is that of the model bringing
            // its row up to date.
            clock.start();
            if (!screen.model.refreshRows({QString::number(id)})) {
                *error = "refreshRows failed: " + screen.model.loadError().text();
                return false;
            }
            times.push_back(clock.nsecsElapsed() / 1e6);
            group.partialStatements = screen.model.statementsLastLoad();
            // A model that is loading again has fallen back on reading the whole list, which would
            // be another measurement than that of one row.
            if (screen.model.isLoading()) {
                *error = QString("%1 reloaded the whole list").arg(kind);
                return false;
            }
            if (kind != "add" && !change.undo(id, error))
                return false;
            // Brings the model back in step with the undone change, outside the time, so the next
            // repetition starts from a list that agrees with the database.
            if (!screen.model.refreshRows({QString::number(id)}))
                return false;
        }
        group.partialMs[change.kind] = median(times);
        group.partialWorstMs[change.kind] = *std::max_element(times.begin(), times.end());
    }
    // Deletes and adds cancel out, so the count has to be back where it began; a lost or doubled
    // row shows here.
    if (screen.model.rowCount() != group.rows) {
        *error = QString("the list has %1 rows after the changes").arg(screen.model.rowCount());
        return false;
    }
    return true;
}

// --- Memory ----------------------------------------------------------------

qint64 residentBytes()
{
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    // The second number in statm is the resident size in pages, hence the product with the page
    // size: 25,000 pages of 4,096 bytes are 102,400,000 bytes.
    const QList<QByteArray> parts = statm.readAll().split(' ');
    return parts.size() > 1 ? parts.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

qint64 peakResidentBytes()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The line reads like "VmHWM: 123456 kB"; the figure after the name is in units of 1,024
    // bytes.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

// Lets VmHWM measure from here (Linux 4.0 and later).
void resetPeak()
{
    // If the file cannot be opened, nothing is reset, and the peak then counts from the start of
    // the process, the warm-up included.
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

QList<QSqlRecord> recordsOf(const QString &query)
{
    QList<QSqlRecord> records;
    QSqlQuery list;
    list.setForwardOnly(true);
    // A failed statement leaves the list empty. memoryChild() then reports 0 rows, and the memory
    // target, which asks for 100,000, is shown as N/A.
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
    // The server's settings do not come on the command line: main() has read them from the
    // environment, which the child inherits from its parent.
    if (!benchdata::openDefault(target, serverFor(target.driver), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::unique_ptr<SqlTableModel> model;
    // Same warm-up every way: driver, plugin and first allocations.
    const QString small = QString(listQuery) + " WHERE p.id <= 10";
    // In the model mode the warm-up model is destroyed before the first reading. In the background
    // mode it stays and is loaded a second time, so its 10 rows are part of the starting figure.
    if (mode == "model") {
        SqlTableModel warm(tableName);
        warm.setQuery(small);
    } else if (mode == "background") {
        // The worker's thread and connection stay, as a list screen's do.
        model = std::make_unique<SqlTableModel>(tableName);
        model->load(small);
        waitUntil([&] { return !model->isLoading(); });
    } else {
        recordsOf(small);
    }
    // Hands memory freed by the warm-up back to the system; left in place, it could be reused by
    // the load and hide part of the growth. The peak is reset after the trim for the same reason.
    malloc_trim(0);
    resetPeak();
    const qint64 before = residentBytes();
    qint64 rows = 0;
    // Declared outside the branches, so what was loaded is still held when the second reading is
    // taken.
    QList<QSqlRecord> records;
    if (mode == "model") {
        model = std::make_unique<SqlTableModel>(tableName);
        model->setQuery(listQuery);
        rows = model->rowCount();
    } else if (mode == "background") {
        model->load(listQuery);
        waitUntil([&] { return !model->isLoading(); });
        // -1 marks a load whose completions are not known; the target in the parent then prints
        // N/A.
        rows = model->completionsKnown() ? model->rowCount() : -1;
    } else {
        records = recordsOf(listQuery);
        rows = records.size();
    }
    // Returns memory that the load needed for a time, so growth is what the list keeps, while peak
    // still shows the highest point on the way.
    malloc_trim(0);
    const qint64 after = residentBytes();
    const qint64 peak = peakResidentBytes();
    // measureMemory() splits this line at spaces and equals signs; the names here and there must
    // match.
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
    // Covers a child that did not start, took more than 5 minutes or returned an error. The three
    // fields stay -1 then, which mb() prints as n/a.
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
    // NaN for a missing median passes through ratios and makes <= and >= false, so a target
    // without figures cannot pass by accident; callers test for it with isnan.
    const auto it = medians.find(key);
    return it == medians.end() ? NAN : it->second;
}

QString ratio(double numerator, double denominator)
{
    // A denominator of 0 or less also gives n/a, which covers the -1 of an unknown memory figure.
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
    // known decides first: without a measurement the line says N/A whatever pass holds. The blank
    // after N/A makes it as wide as PASS and FAIL.
    printLine(QString("%1 %2: %3").arg(known ? (pass ? "PASS" : "FAIL") : "N/A ", target, measured));
}

struct Options {
    QList<int> sizes = {1000, 10000, 100000};
    QStringList engines = {"sqlite", "postgresql", "mariadb"};
    bool memory = true;
    bool hog = true;
    // Not empty in a child started by measureMemory(); main() then takes the memory figures and
    // returns without running benchmarks.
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
        } else if (arg == "--no-hog") {
            options.hog = false;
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

// A server is measured only when a database can be made on it.
bool serverUsable(const benchdata::Server &server, QString *error)
{
    // A database is really created and dropped, because a server that accepts the login may still
    // refuse the right to create one. The process id keeps concurrent runs from sharing the name.
    const QString probe = QString("cardine_bench_%1_probe").arg(QCoreApplication::applicationPid());
    if (!benchdata::createServerDatabase(server, probe, error)) {
        *error = error->trimmed();
        return false;
    }
    benchdata::dropServerDatabase(server, probe);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // As the program runs.
    AllocatorSettings::apply();
    // The model header uses QIcon, which needs a GUI application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Options options = parseOptions(&argc, argv);
    const bool haveServer = benchdata::serverFromEnvironment(&server);
    const bool haveMysql = benchdata::serverFromEnvironment(&mysqlServer, "QMYSQL");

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
    } else if (QString error; serverUsable(server, &error)) {
        drivers << "QPSQL";
    } else {
        postgresNote =
            QString("PostgreSQL at %1:%2 not usable (%3): SQLite only.").arg(server.host).arg(server.port).arg(error);
    }
    if (!postgresNote.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(postgresNote));
    QString mysqlNote;
    if (!options.engines.contains("mariadb")) {
        mysqlNote = "MariaDB not asked for.";
    } else if (!haveMysql) {
        mysqlNote = "CARDINE_BENCH_MYSQL_HOST not set: MariaDB not measured.";
    } else if (QString error; serverUsable(mysqlServer, &error)) {
        drivers << "QMYSQL";
    } else {
        mysqlNote = QString("MariaDB at %1:%2 not usable (%3).").arg(mysqlServer.host).arg(mysqlServer.port).arg(error);
    }
    if (!mysqlNote.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(mysqlNote));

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
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MinTime(0.1)
                ->Repetitions(21)
                ->DisplayAggregatesOnly();
            benchmark::RegisterBenchmark(g->key("floor").c_str(), benchFloor, g)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MinTime(0.1)
                ->Repetitions(21)
                ->DisplayAggregatesOnly();
            if (rows <= perRowLimit) {
                benchmark::RegisterBenchmark(g->key("per_row").c_str(), benchPerRow, g)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime()
                    ->MinTime(0.1)
                    ->Repetitions(3)
                    ->DisplayAggregatesOnly();
            }
            benchmark::RunSpecifiedBenchmarks(&reporter);
            g->model.reset();

            std::fprintf(stderr, "  %s, %d rows: background loads, sort, filter, partial refresh...\n",
                         qPrintable(g->label()), rows);
            if (!measureLoads(*g, &g->calm, &error) || !measurePartial(*g, &error))
                std::fprintf(stderr, "  %s, %d rows: %s\n", qPrintable(g->label()), rows, qPrintable(error));
            if (options.hog) {
                std::fprintf(stderr, "  %s, %d rows: the same with %d busy threads...\n", qPrintable(g->label()), rows,
                             hogThreads());
                CpuHog hog;
                hog.start(hogThreads());
                const bool measured = measureLoads(*g, &g->busy, &error);
                hog.stop();
                if (!measured)
                    std::fprintf(stderr, "  %s, %d rows, busy: %s\n", qPrintable(g->label()), rows, qPrintable(error));
            }
        }
    }

    // Memory after a 100,000-row load, each measurement in a fresh process.
    struct MemoryRow {
        Group *group;
        MemoryResult model;
        MemoryResult records;
        MemoryResult background;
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
            memoryRows.push_back({group.get(), measureMemory("model", *group), measureMemory("records", *group),
                                  measureMemory("background", *group)});
        }
    }

    printLine("");
    printLine("=== SqlTableModel load against its bare statements and per-row lookups (medians, ms) ===");
    printLine("load: SqlTableModel::setQuery; floor: the same three statements read bare; "
              "per-row: the list, then two statements a row");
    if (!postgresNote.isEmpty())
        printLine(postgresNote);
    if (!mysqlNote.isEmpty())
        printLine(mysqlNote);
    printLine(QString("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                  .arg("engine", -10)
                  .arg("rows", 8)
                  .arg("load ms", 9)
                  .arg("floor ms", 9)
                  .arg("per-row ms", 11)
                  .arg("stmts/load", 11)
                  .arg("per-row stmts", 14)
                  .arg("load/floor", 11)
                  .arg("per-row/load", 13));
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
                      .arg(!perRow                           ? QString("skipped")
                               : group->perRowStatements < 0 ? QString("n/a")
                                                             : QString::number(group->perRowStatements),
                           14)
                      .arg(ratio(load, floor), 11)
                      .arg(perRow ? ratio(perRowMs, load) : QString("skipped"), 13));
    }

    const auto msOf = [](double value) { return value < 0 ? QString("n/a") : QString::number(value, 'f', 1); };
    printLine("");
    printLine("=== What a user feels, with the list's sort and filter model (medians of 7, ms; "
              "blocked: the longest time the event loop did not turn, over all 7) ===");
    printLine("background: SqlTableModel::load on its worker thread, to the last completion; first: the "
              "first rows shown; sort: the first by a text column after the load, to its rows shown; "
              "resort: the same column descending; filter: one keystroke to its rows");
    printLine(QString("machine: calm, then busy (%1 threads spinning beside the window's, "
                      "started and stopped by the bench)")
                  .arg(hogThreads()));
    printLine(QString("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12 %13")
                  .arg("engine", -10)
                  .arg("rows", 8)
                  .arg("machine", 8)
                  .arg("first ms", 9)
                  .arg("bkgd ms", 9)
                  .arg("bkgd/floor", 11)
                  .arg("blocked", 8)
                  .arg("sort ms", 8)
                  .arg("blocked", 8)
                  .arg("resort ms", 10)
                  .arg("blocked", 8)
                  .arg("filter ms", 10)
                  .arg("blocked", 8));
    for (const auto &group : groups) {
        for (const bool busy : {false, true}) {
            const Group::Feel &feel = busy ? group->busy : group->calm;
            if (busy && feel.background < 0)
                continue;
            printLine(QString("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12 %13")
                          .arg(group->label(), -10)
                          .arg(group->rows, 8)
                          .arg(busy ? "busy" : "calm", 8)
                          .arg(msOf(feel.firstRows), 9)
                          .arg(msOf(feel.background), 9)
                          .arg(ratio(feel.background < 0 ? NAN : feel.background, value(group->key("floor"))), 11)
                          .arg(msOf(feel.loadBlocked), 8)
                          .arg(msOf(feel.sortMs), 8)
                          .arg(msOf(feel.sortBlocked), 8)
                          .arg(msOf(feel.resortMs), 10)
                          .arg(msOf(feel.resortBlocked), 8)
                          .arg(msOf(feel.filterMs), 10)
                          .arg(msOf(feel.filterBlocked), 8));
        }
    }
    printLine("");
    printLine("=== One record's row after a change made from the list (refreshRows; median / longest of 21, ms) ===");
    const QStringList kinds = {"save", "tag", "untag", "delete", "add"};
    QString head = QString("%1 %2").arg("engine", -10).arg("rows", 8);
    for (const QString &kind : kinds)
        head += QString(" %1").arg(kind, 14);
    head += QString(" %1").arg("statements", 11);
    printLine(head);
    for (const auto &group : groups) {
        QString line = QString("%1 %2").arg(group->label(), -10).arg(group->rows, 8);
        for (const QString &kind : kinds) {
            const auto it = group->partialMs.find(kind.toStdString());
            line += QString(" %1").arg(
                it == group->partialMs.end()
                    ? QString("n/a")
                    : QString("%1 / %2").arg(msOf(it->second), msOf(group->partialWorstMs[kind.toStdString()])),
                14);
        }
        line += QString(" %1").arg(
            group->partialStatements < 0 ? QString("n/a") : QString::number(group->partialStatements), 11);
        printLine(line);
    }

    if (!memoryRows.empty()) {
        printLine("");
        printLine("=== Resident memory kept after loading 100,000 rows (fresh process each) ===");
        printLine("model: setQuery on the window's thread; background: load on the worker thread, "
                  "its thread and connection still there");
        printLine(QString("%1 %2 %3 %4 %5 %6 %7")
                      .arg("engine", -10)
                      .arg("model MB", 9)
                      .arg("bkgd MB", 9)
                      .arg("records MB", 11)
                      .arg("model/records", 14)
                      .arg("model peak MB", 14)
                      .arg("records peak MB", 16));
        for (const MemoryRow &row : memoryRows) {
            printLine(QString("%1 %2 %3 %4 %5 %6 %7")
                          .arg(row.group->label(), -10)
                          .arg(mb(row.model.growth), 9)
                          .arg(mb(row.background.growth), 9)
                          .arg(mb(row.records.growth), 11)
                          .arg(ratio(row.model.growth, row.records.growth), 14)
                          .arg(mb(row.model.peak), 14)
                          .arg(mb(row.records.peak), 16));
        }
    }

    printLine("");
    printLine("=== Targets ===");
    const QStringList labels = {"SQLite", "PostgreSQL", "MariaDB"};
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
        const double minimum = label == "SQLite" ? 3.0 : 20.0;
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
        const bool known = found->model.growth >= 0 && found->records.growth >= 0 && found->model.rows == 100000
            && found->records.rows == 100000;
        verdict(target, QString("%1 MB against %2 MB").arg(mb(found->model.growth), mb(found->records.growth)), known,
                found->model.growth <= found->records.growth);
    }
    for (const QString &label : labels) {
        const Group *group = groupFor(label, 100000);
        const auto check = [&](const QString &what, double measured, double limit, const QString &shown) {
            const QString target = QString("%1 on %2 at 100000 rows").arg(what, label);
            if (!group) {
                verdict(target, "not measured", false, false);
                return;
            }
            verdict(target, shown, measured >= 0 && !std::isnan(measured), measured <= limit);
        };
        if (!group) {
            check("background load", -1, 0, "");
            continue;
        }
        const double floor = value(group->key("floor"));
        const Group::Feel &calm = group->calm;
        const double r = calm.background < 0 ? NAN : calm.background / floor;
        check("background load/floor <= 1.3", r, 1.3, ratio(calm.background, floor));
        check("first rows <= 100 ms", calm.firstRows, 100, msOf(calm.firstRows) + " ms");
        for (const QString &kind : kinds) {
            const auto it = group->partialMs.find(kind.toStdString());
            const double measured = it == group->partialMs.end() ? -1 : it->second;
            check(QString("row after a %1 <= 20 ms").arg(kind), measured, 20,
                  measured < 0 ? QString("n/a")
                               : QString("%1 ms (longest %2)")
                                     .arg(msOf(measured), msOf(group->partialWorstMs.at(kind.toStdString()))));
        }
        // The rows, their tags, their states and their open questions.
        check("statements per partial refresh = 4",
              group->partialStatements < 0 ? -1 : std::abs(group->partialStatements - 4), 0,
              QString::number(group->partialStatements));
        check("filter keystroke <= 100 ms", calm.filterMs, 100, msOf(calm.filterMs) + " ms");
        check("event loop blocked <= 100 ms by the filter", calm.filterBlocked, 100, msOf(calm.filterBlocked) + " ms");
        // What the window's thread does for a sort and at the end of a
        // load, calm and with the other cores busy.
        for (const bool busy : {false, true}) {
            const Group::Feel &feel = busy ? group->busy : group->calm;
            if (busy && !options.hog)
                continue;
            const QString machine = busy ? QString(", busy") : QString(", calm");
            check("sort by text <= 100 ms" + machine, feel.sortMs, 100, msOf(feel.sortMs) + " ms");
            check("event loop blocked <= 30 ms by a sort" + machine, std::max(feel.sortBlocked, feel.resortBlocked), 30,
                  QString("%1 ms (first %2, resort %3)")
                      .arg(msOf(std::max(feel.sortBlocked, feel.resortBlocked)), msOf(feel.sortBlocked),
                           msOf(feel.resortBlocked)));
            check("event loop blocked <= 50 ms during a load" + machine, feel.loadBlocked, 50,
                  msOf(feel.loadBlocked) + " ms");
        }
    }
    // Today's figures, before the lists loaded in the background.
    const QMap<QString, double> memoryCeilings = {{"SQLite", 133.5}, {"PostgreSQL", 135.5}};
    for (const QString &label : memoryCeilings.keys()) {
        const QString target = QString("background model memory <= %1 MB on %2 at 100000 rows")
                                   .arg(memoryCeilings.value(label))
                                   .arg(label);
        const MemoryRow *found = nullptr;
        for (const MemoryRow &row : memoryRows) {
            if (row.group->label() == label)
                found = &row;
        }
        if (!found) {
            verdict(target, "not measured", false, false);
            continue;
        }
        const bool known = found->background.growth >= 0 && found->background.rows == 100000;
        verdict(target, mb(found->background.growth) + " MB", known,
                found->background.growth / 1048576.0 <= memoryCeilings.value(label));
    }
    printLine(QString("(whole run %1 s)").arg(total.elapsed() / 1000.0, 0, 'f', 0));
    std::fflush(stdout);

    cleanUp();
    benchmark::Shutdown();
    return 0;
}
