// The questions' work list and a field's question window, on a database of
// 10,000 questions over 5,000 patients, 200 centres and their staff, 20
// protocols: the list screen made to its first rows shown, and to its last
// row read; one filter keystroke on the rows loaded, to the rows shown; the
// question window of a field whose question has 50 messages, from its
// making to its thread shown. On a SQLite file and on the servers named by
// CARDINE_BENCH_HOST and CARDINE_BENCH_MYSQL_HOST as the other benchmarks.
// Own option: --engines=sqlite,postgresql,mariadb. Prints a summary table
// and PASS/FAIL against 100 ms for the first rows and the keystroke, 50 ms
// for the window; exits 0 whatever the figures, 2 when a run fails.

#include "benchdata.h"
#include "benchreporter.h"

#include "browse/protocoletablewidget.h"
#include "browse/questiontablewidget.h"
#include "fields/questiondialog.h"
#include "list/filterproxymodel.h"
#include "list/sqltablemodel.h"
#include "store/schema.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>

namespace {

const int protocols = 20;
const int centres = 200;
const int patients = 5000;
const int staff = 1000;
const int questions = 10000;
const int threadMessages = 50;
// The filter typed, one key at a time.
const QString typed = QStringLiteral("ouverte");

struct Engine {
    QString label;
    benchdata::Target target;
    benchdata::Server server;
    QString failure;
    int rows = -1;         // listed by the screen
    int filteredRows = -1; // after the whole word
};

std::vector<std::unique_ptr<Engine>> engines;

bool exec(QSqlQuery &query, const QString &statement, QString *error)
{
    if (query.exec(statement))
        return true;
    *error = statement.left(120) + ": " + query.lastError().text();
    return false;
}

// Multi-row inserts of rows made by row(i), 1 to count.
bool insertRows(QSqlQuery &query, const QString &head, int count, const std::function<QString(int)> &row,
                QString *error)
{
    QStringList rows;
    for (int i = 1; i <= count; ++i) {
        rows << row(i);
        if (rows.size() == 1000 || i == count) {
            if (!exec(query, head + rows.join(','), error))
                return false;
            rows.clear();
        }
    }
    return true;
}

QString stamp(int minutesAgo)
{
    return QDateTime::currentDateTimeUtc().addSecs(-60LL * minutesAgo).toString("yyyy-MM-dd HH:mm:ss.zzz");
}

// Questions spread over patients, centres, staff links and protocols, in
// every status, each with its question's message; question 1 (patient 1's
// number) has the long thread.
bool fill(QSqlDatabase db, QString *error)
{
    if (!Schema::create(db, error))
        return false;
    QSqlQuery query(db);
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    const char *tables[] = {"patients", "patients", "patients", "centres", "annuaires_centres", "protocoles"};
    const auto recordOf = [](const QString &table, int i) {
        if (table == "patients")
            return 1 + (i * 7) % patients;
        if (table == "centres")
            return 1 + i % centres;
        if (table == "annuaires_centres")
            return 1 + i % staff;
        return 1 + i % protocols;
    };
    bool ok =
        insertRows(
            query, "INSERT INTO protocoles (id, nom) VALUES ", protocols,
            [](int i) { return QString("(%1, 'PROT-%1')").arg(i); }, error)
        && insertRows(
            query, "INSERT INTO centres (id, numero, protocole_id) VALUES ", centres,
            [](int i) { return QString("(%1, 'C-%1', %2)").arg(i).arg(1 + i % protocols); }, error)
        && insertRows(
            query, "INSERT INTO patients (id, centre_id, numero) VALUES ", patients,
            [](int i) { return QString("(%1, %2, 'P-%1')").arg(i).arg(1 + i % centres); }, error)
        && insertRows(
            query, "INSERT INTO annuaires (id, nom, prenom) VALUES ", staff,
            [](int i) { return QString("(%1, 'Nom%1', 'Prenom%1')").arg(i); }, error)
        && insertRows(
            query, "INSERT INTO annuaires_centres (id, annuaire_id, centre_id) VALUES ", staff,
            [](int i) { return QString("(%1, %1, %2)").arg(i).arg(1 + i % centres); }, error)
        && insertRows(
            query,
            "INSERT INTO questions (id, table_name, record_id, field_name, field_label, status, "
            "outcome, asked_by, asked_login, asked_at, last_at, closed_at) VALUES ",
            questions,
            [&](int i) {
                const QString table = tables[i % 6];
                const int status = i == 1 ? 1 : i % 3;
                const QString asked = stamp(i % 40000 + 100);
                const QString last = stamp(i % 40000);
                return QString("(%1, '%2', %3, '%4', '%4', %5, %6, NULL, '%7', '%8', '%9', %10)")
                    .arg(i)
                    .arg(table)
                    .arg(i == 1 ? 1 : recordOf(table, i))
                    .arg(i == 1 ? "numero" : QString("champ%1").arg(i % 30))
                    .arg(status)
                    .arg(status == 2 ? "'validated'" : "NULL")
                    .arg(i % 2 ? "mdurand" : "cmartel", asked, last, status == 2 ? "'" + last + "'" : QString("NULL"));
            },
            error)
        && insertRows(
            query,
            "INSERT INTO question_messages (question_id, kind, body, user_id, user_login, "
            "written_at) VALUES ",
            questions + threadMessages - 1,
            [](int i) {
                // Past the questions' own: the long thread's answers.
                const int question = i <= questions ? i : 1;
                return QString("(%1, '%2', 'Message %3 sur la valeur du champ.', NULL, 'mdurand', "
                               "'%4')")
                    .arg(question)
                    .arg(i <= questions ? "question" : "answer")
                    .arg(i)
                    .arg(stamp(questions + threadMessages - i));
            },
            error);
    if (!ok) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        *error = db.lastError().text();
        return false;
    }
    const QString engine = Schema::engineForDriver(db.driverName());
    return exec(query,
                engine == "mysql" ? "ANALYZE TABLE questions, question_messages, patients, centres, "
                                    "annuaires_centres, protocoles"
                                  : "ANALYZE",
                error);
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    return true;
}

QAbstractItemModel *shownRows(QuestionTableWidget &screen)
{
    return screen.findChild<QTableView *>("tableView")->model();
}

bool openDefault(benchmark::State &state, Engine *engine)
{
    QString error;
    if (benchdata::openDefault(engine->target, engine->server, &error))
        return true;
    state.SkipWithError(qPrintable(error));
    return false;
}

// A list screen made, to its first rows shown; the rest of its load is
// waited for outside the time.
template <typename Screen> void timeToFirstRows(benchmark::State &state, Engine *engine)
{
    if (!openDefault(state, engine))
        return;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        Screen screen;
        screen.show();
        QAbstractItemModel *rows = screen.template findChild<QTableView *>("tableView")->model();
        if (!waitUntil([&] { return rows->rowCount() > 0 || screen.tableModel()->loadError().isValid(); })
            || screen.tableModel()->loadError().isValid()) {
            state.SkipWithError(qPrintable("no rows: " + screen.tableModel()->loadError().text()));
            return;
        }
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        waitUntil([&] { return !screen.tableModel()->isLoading(); });
    }
}

// The questions' screen made, to its first rows shown.
void benchFirstRows(benchmark::State &state, Engine *engine)
{
    timeToFirstRows<QuestionTableWidget>(state, engine);
}

// The floor of any list screen opened: the protocols' list of 20 rows, to
// its first rows shown; its connections are opened as the questions' are.
void benchFloor(benchmark::State &state, Engine *engine)
{
    timeToFirstRows<ProtocoleTableWidget>(state, engine);
}

// The screen made, to its last row read and its marks in.
void benchWholeList(benchmark::State &state, Engine *engine)
{
    if (!openDefault(state, engine))
        return;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QuestionTableWidget screen;
        screen.show();
        if (!waitUntil([&] { return !screen.tableModel()->isLoading(); })
            || screen.tableModel()->loadError().isValid()) {
            state.SkipWithError(qPrintable(screen.tableModel()->loadError().text()));
            return;
        }
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        engine->rows = screen.tableModel()->rowCount();
    }
}

// One key typed in the filter line, to the rows shown; the word typed
// key by key, then emptied, once per iteration.
void benchKeystroke(benchmark::State &state, Engine *engine)
{
    if (!openDefault(state, engine))
        return;
    QuestionTableWidget screen;
    screen.show();
    auto *proxy = qobject_cast<FilterProxyModel *>(shownRows(screen));
    auto *line = screen.findChild<QLineEdit *>("searchLineEdit");
    if (!proxy || !line || !waitUntil([&] { return !screen.tableModel()->isLoading(); })) {
        state.SkipWithError("the screen did not load");
        return;
    }
    waitUntil([&] { return !proxy->isFiltering() && !proxy->isSorting(); });
    int key = 0;
    for (auto _ : state) {
        key = key % (int(typed.size()) + 1);
        const QString text = key == int(typed.size()) ? QString() : typed.left(key + 1);
        ++key;
        QElapsedTimer timer;
        timer.start();
        line->setText(text);
        waitUntil([&] { return !proxy->isFiltering(); });
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        if (text == typed)
            engine->filteredRows = proxy->rowCount();
    }
}

// The window of patient 1's number, to its 50 messages shown.
void benchQuestionWindow(benchmark::State &state, Engine *engine)
{
    if (!openDefault(state, engine))
        return;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QuestionDialog dialog("patients", 1, "numero", "numero", "P-1 (C-2)");
        dialog.show();
        QCoreApplication::processEvents();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        if (dialog.question().messages.size() != threadMessages) {
            state.SkipWithError(
                qPrintable(QString("the window shows %1 messages").arg(dialog.question().messages.size())));
            return;
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList wanted = {"sqlite", "postgresql", "mariadb"};
    std::vector<char *> rest;
    for (int i = 0; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith("--engines="))
            wanted = arg.mid(10).split(',');
        else
            rest.push_back(argv[i]);
    }
    if (!initializeBenchmark(int(rest.size()), rest.data()))
        return 1;

    QTemporaryDir folder;
    if (wanted.contains("sqlite")) {
        auto engine = std::make_unique<Engine>();
        engine->label = "SQLite";
        engine->target = {"QSQLITE", folder.filePath("questions.sqlite")};
        engines.push_back(std::move(engine));
    }
    for (const auto &[name, driver] : QList<QPair<QString, QString>>{{"postgresql", "QPSQL"}, {"mariadb", "QMYSQL"}}) {
        benchdata::Server server;
        if (!wanted.contains(name) || !benchdata::serverFromEnvironment(&server, driver))
            continue;
        auto engine = std::make_unique<Engine>();
        engine->label = benchdata::engineLabel(driver);
        engine->server = server;
        engine->target = {driver, QString("cardine_questions_%1").arg(QCoreApplication::applicationPid())};
        QString error;
        if (!benchdata::createServerDatabase(server, engine->target.database, &error))
            engine->failure = error;
        engines.push_back(std::move(engine));
    }
    int failures = 0;
    for (const auto &engine : engines) {
        if (!engine->failure.isEmpty()) {
            ++failures;
            continue;
        }
        QString error;
        std::fprintf(stderr, "Filling %s with %d questions...\n", qPrintable(engine->label), questions);
        if (!benchdata::openDefault(engine->target, engine->server, &error)
            || !fill(QSqlDatabase::database(), &error)) {
            engine->failure = error;
            ++failures;
            continue;
        }
        const std::string label = engine->label.toStdString();
        const auto add = [&](const std::string &name, void (*run)(benchmark::State &, Engine *), int iterations) {
            benchmark::RegisterBenchmark((name + "/" + label).c_str(), run, engine.get())
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(iterations)
                ->Repetitions(5)
                ->ReportAggregatesOnly(true);
        };
        add("first_rows", benchFirstRows, 5);
        add("floor", benchFloor, 5);
        add("whole_list", benchWholeList, 3);
        add("keystroke", benchKeystroke, int(typed.size()) + 1);
        add("question_window", benchQuestionWindow, 10);
    }
    std::map<std::string, double> medians;
    MedianReporter reporter(&medians);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchdata::closeDefault();

    const auto median = [&](const std::string &name, const Engine &engine) {
        const std::string key = name + "/" + engine.label.toStdString();
        return medians.count(key) ? medians[key] : -1.0;
    };
    std::printf("\n=== The questions' work list, %d questions (ms, medians of 5 runs) ===\n", questions);
    std::printf("first rows: the screen made to its first rows shown; whole list: to its last row and marks;\n"
                "keystroke: one key of \"%s\" typed in the filter, to its rows; window: a question of %d messages\n",
                qPrintable(typed), threadMessages);
    std::printf("floor: the protocols' list (20 rows) to its first rows, the connections' share\n");
    std::printf("%-11s %7s %11s %7s %11s %10s %8s %9s\n", "engine", "rows", "first rows", "floor", "whole list",
                "keystroke", "window", "filtered");
    QStringList verdicts;
    const auto verdict = [&](const QString &what, double ms, double target, const QString &engine) {
        verdicts << QString("%1 %2 <= %3 ms on %4: %5 ms")
                        .arg(ms >= 0 && ms <= target ? "PASS" : "FAIL", what)
                        .arg(target)
                        .arg(engine)
                        .arg(ms, 0, 'f', 1);
    };
    for (const auto &engine : engines) {
        if (!engine->failure.isEmpty()) {
            std::printf("%-11s not measured: %s\n", qPrintable(engine->label), qPrintable(engine->failure));
            verdicts << QString("FAIL %1 not measured").arg(engine->label);
            continue;
        }
        const double first = median("first_rows", *engine);
        const double floor = median("floor", *engine);
        const double whole = median("whole_list", *engine);
        const double key = median("keystroke", *engine);
        const double window = median("question_window", *engine);
        std::printf("%-11s %7d %11.1f %7.1f %11.1f %10.1f %8.1f %9d\n", qPrintable(engine->label), engine->rows, first,
                    floor, whole, key, window, engine->filteredRows);
        verdict("the work list shows its first rows", first, 100, engine->label);
        verdict("a filter keystroke", key, 100, engine->label);
        verdict("a question window of 50 messages", window, 50, engine->label);
    }
    std::printf("\n=== Targets ===\n");
    for (const QString &line : verdicts)
        std::printf("%s\n", qPrintable(line));
    for (const auto &engine : engines) {
        if (engine->target.driver != "QSQLITE")
            benchdata::dropServerDatabase(engine->server, engine->target.database);
    }
    return failures ? 2 : 0;
}
