// Opening a protocol's recruitment view: a protocol of 200 centres and
// 50,000 patients (and one of 20 centres and 5,000, to show that the
// statements do not grow with the patients), from the read to the chart's
// first paint. Beside it, the figures' read alone, and the statements the
// open sent as the engine counts them: SQLite through its trace hook,
// MariaDB through the server's Questions counter read from a second
// connection, PostgreSQL through the session's lines in the statement log
// (CARDINE_BENCH_PG_LOG, set by scripts/bench.sh for its throw-away
// server). On a SQLite file and on the servers named by CARDINE_BENCH_HOST
// and CARDINE_BENCH_MYSQL_HOST as the other benchmarks. Own option:
// --engines=sqlite,postgresql,mariadb. Prints a summary table and PASS/FAIL
// against 200 ms; exits 0 whatever the figures, 2 when a run fails.

#include "benchdata.h"
#include "benchreporter.h"

#include "recruitment/recruitmentview.h"
#include "store/schema.h"
#include "study/recruitmentfigures.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QChartView>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

struct Size {
    int centres;
    int patients;
};
const Size sizes[] = {{20, 5000}, {200, 50000}};
const QDate asOf(2026, 12, 1);
const int protocolId = 1;

struct Engine {
    QString label;
    benchdata::Target target;
    benchdata::Server server;
    Size size{};
    QString failure;
    double statements = -1; // per open; -1: not counted
};

std::vector<std::unique_ptr<Engine>> engines;

bool exec(QSqlQuery &query, const QString &statement, QString *error)
{
    if (query.exec(statement))
        return true;
    *error = statement.left(120) + ": " + query.lastError().text();
    return false;
}

// One protocol, its centres opened over a year, its patients included over
// the two years after, in multi-row inserts.
bool fill(QSqlDatabase db, const Size &size, QString *error)
{
    if (!Schema::create(db, error))
        return false;
    QSqlQuery query(db);
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    bool ok = exec(query,
                   "INSERT INTO statuts_patient (id, nom, arret) VALUES (1, 'Inclus', 0), "
                   "(2, 'Sorti prématurément', 1)",
                   error)
        && exec(query, "INSERT INTO etablissements (id, nom) VALUES (1, 'CHU')", error)
        && exec(query,
                QString("INSERT INTO protocoles (id, nom, nb_patient_cible, date_debut_inclusion, "
                        "duree_inclusion) VALUES (%1, 'BENCH', %2, '2024-01-01', 24)")
                    .arg(protocolId)
                    .arg(size.patients),
                error);
    QStringList rows;
    for (int c = 1; ok && c <= size.centres; ++c)
        rows << QString("(%1, 'C-%1', %2, 1, '%3', %4)")
                    .arg(c)
                    .arg(protocolId)
                    .arg(QDate(2024, 1, 1).addDays(c % 365).toString(Qt::ISODate))
                    .arg(size.patients / size.centres);
    ok = ok
        && exec(query,
                "INSERT INTO centres (id, numero, protocole_id, etablissement_id, date_ouverture, "
                "nb_patient_prevu) VALUES "
                    + rows.join(','),
                error);
    rows.clear();
    for (int p = 1; ok && p <= size.patients; ++p) {
        const int centre = 1 + p % size.centres;
        rows << QString("(%1, %2, 'P-%1', %3, '%4')")
                    .arg(p)
                    .arg(centre)
                    .arg(p % 17 == 0 ? 2 : 1)
                    .arg(QDate(2024, 1, 1).addDays(centre % 365 + p % 730).toString(Qt::ISODate));
        if (rows.size() == 1000 || p == size.patients) {
            ok = exec(query,
                      "INSERT INTO patients (id, centre_id, numero, status, date_inclusion) VALUES " + rows.join(','),
                      error);
            rows.clear();
        }
    }
    if (!ok) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        *error = db.lastError().text();
        return false;
    }
    const QString engine = Schema::engineForDriver(db.driverName());
    return exec(query, engine == "mysql" ? "ANALYZE TABLE patients, centres" : "ANALYZE", error);
}

int traced = 0;
int countStatement(unsigned, void *, void *, void *)
{
    ++traced;
    return 0;
}

// Statements of one open, as the engine saw them.
double countStatements(Engine *engine, const std::function<void()> &open)
{
    QSqlDatabase db = QSqlDatabase::database();
    const QString kind = Schema::engineForDriver(db.driverName());
    if (kind == "sqlite") {
        const QVariant handle = db.driver()->handle();
        if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
            return -1;
        sqlite3 *sqlite = *static_cast<sqlite3 *const *>(handle.constData());
        traced = 0;
        sqlite3_trace_v2(sqlite, SQLITE_TRACE_STMT, countStatement, nullptr);
        open();
        sqlite3_trace_v2(sqlite, 0, nullptr, nullptr);
        return traced;
    }
    if (kind == "mysql") {
        QString error;
        const QString name = "recruitment-counter";
        QSqlDatabase other = QSqlDatabase::addDatabase(engine->target.driver, name);
        other.setHostName(engine->server.host);
        other.setPort(engine->server.port);
        other.setUserName(engine->server.user);
        other.setPassword(engine->server.password);
        other.setDatabaseName(engine->target.database);
        double count = -1;
        if (other.open()) {
            const auto questions = [&other] {
                QSqlQuery query(other);
                return query.exec("SHOW GLOBAL STATUS LIKE 'Questions'") && query.next() ? query.value(1).toLongLong()
                                                                                         : -1LL;
            };
            const qint64 first = questions();
            const qint64 second = questions(); // what a reading adds
            open();
            const qint64 third = questions();
            if (first >= 0 && third >= 0)
                count = double(third - second - (second - first));
        }
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        return count;
    }
    const QString log = qEnvironmentVariable("CARDINE_BENCH_PG_LOG");
    QSqlQuery query(db);
    if (log.isEmpty() || !query.exec("SELECT pg_backend_pid()") || !query.next())
        return -1;
    const QString pid = QString("[%1]").arg(query.value(0).toString());
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly) || !query.exec("SET log_statement = 'all'"))
        return -1;
    file.seek(file.size());
    open();
    query.exec("SET log_statement = 'none'");
    QThread::msleep(200);
    int count = 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.contains(pid.toLatin1()) && line.contains("statement: ") && !line.contains("log_statement"))
            ++count;
    }
    return count;
}

// From the read to the chart's first paint.
void openView()
{
    RecruitmentView view;
    view.load(protocolId, asOf);
    view.show();
    QWidget *chart = view.findChild<QChartView *>("recruitmentChart")->viewport();
    bool painted = false;
    struct PaintWatch : QObject {
        bool *painted;
        explicit PaintWatch(bool *p) : painted(p) { }
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                *painted = true;
            return false;
        }
    } watch(&painted);
    chart->installEventFilter(&watch);
    while (!painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    chart->removeEventFilter(&watch);
}

void benchOpen(benchmark::State &state, Engine *engine)
{
    QString error;
    if (!benchdata::openDefault(engine->target, engine->server, &error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        openView();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
}

void benchRead(benchmark::State &state, Engine *engine)
{
    QString error;
    if (!benchdata::openDefault(engine->target, engine->server, &error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    for (auto _ : state) {
        RecruitmentFigures::Figures figures;
        QSqlError failure;
        if (!RecruitmentFigures::read(protocolId, asOf, &figures, &failure)) {
            state.SkipWithError(qPrintable(failure.text()));
            return;
        }
        benchmark::DoNotOptimize(figures.total.included);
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
    int restCount = int(rest.size());
    benchmark::Initialize(&restCount, rest.data());

    QTemporaryDir folder;
    QStringList dropped;
    for (const Size &size : sizes) {
        const QString suffix = QString("%1").arg(size.patients);
        if (wanted.contains("sqlite")) {
            auto engine = std::make_unique<Engine>();
            engine->label = "SQLite";
            engine->target = {"QSQLITE", folder.filePath("recruitment-" + suffix + ".sqlite")};
            engine->size = size;
            engines.push_back(std::move(engine));
        }
        for (const auto &[name, driver] :
             QList<QPair<QString, QString>>{{"postgresql", "QPSQL"}, {"mariadb", "QMYSQL"}}) {
            benchdata::Server server;
            if (!wanted.contains(name) || !benchdata::serverFromEnvironment(&server, driver))
                continue;
            auto engine = std::make_unique<Engine>();
            engine->label = benchdata::engineLabel(driver);
            engine->server = server;
            engine->target = {driver,
                              QString("cardine_recruitment_%1_%2").arg(QCoreApplication::applicationPid()).arg(suffix)};
            engine->size = size;
            QString error;
            if (!benchdata::createServerDatabase(server, engine->target.database, &error))
                engine->failure = error;
            engines.push_back(std::move(engine));
        }
    }
    int failures = 0;
    for (const auto &engine : engines) {
        if (!engine->failure.isEmpty())
            continue;
        QString error;
        std::fprintf(stderr, "Filling %s with %d centres and %d patients...\n", qPrintable(engine->label),
                     engine->size.centres, engine->size.patients);
        if (!benchdata::openDefault(engine->target, engine->server, &error)
            || !fill(QSqlDatabase::database(), engine->size, &error)) {
            engine->failure = error;
            ++failures;
            continue;
        }
        engine->statements = countStatements(engine.get(), [] { openView(); });
        const std::string suffix = QString("%1/%2").arg(engine->label).arg(engine->size.patients).toStdString();
        benchmark::RegisterBenchmark(("open/" + suffix).c_str(), benchOpen, engine.get())
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(10)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark(("read/" + suffix).c_str(), benchRead, engine.get())
            ->Unit(benchmark::kMillisecond)
            ->Iterations(10)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    }
    std::map<std::string, double> medians;
    MedianReporter reporter(&medians);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchdata::closeDefault();

    std::printf("\n=== Opening a protocol's recruitment view (ms, median of 5 runs of 10) ===\n");
    std::printf("open: from the read to the chart's first paint; read: the figures alone\n");
    std::printf("%-11s %8s %8s %9s %8s %11s\n", "engine", "centres", "patients", "open", "read", "statements");
    QStringList verdicts;
    for (const auto &engine : engines) {
        const std::string suffix = QString("%1/%2").arg(engine->label).arg(engine->size.patients).toStdString();
        if (!engine->failure.isEmpty()) {
            std::printf("%-11s %8d %8d  not measured: %s\n", qPrintable(engine->label), engine->size.centres,
                        engine->size.patients, qPrintable(engine->failure));
            continue;
        }
        const double open = medians.count("open/" + suffix) ? medians["open/" + suffix] : -1;
        const double read = medians.count("read/" + suffix) ? medians["read/" + suffix] : -1;
        std::printf("%-11s %8d %8d %9.1f %8.1f %11s\n", qPrintable(engine->label), engine->size.centres,
                    engine->size.patients, open, read,
                    engine->statements < 0 ? "-" : qPrintable(QString::number(engine->statements)));
        if (engine->size.patients == 50000)
            verdicts << QString("%1 view of 200 centres and 50,000 patients opens in <= 200 ms on %2: %3 ms")
                            .arg(open >= 0 && open <= 200 ? "PASS" : "FAIL", engine->label)
                            .arg(open, 0, 'f', 1);
    }
    std::printf("\n=== Target ===\n");
    for (const QString &line : verdicts)
        std::printf("%s\n", qPrintable(line));
    for (const auto &engine : engines) {
        if (engine->target.driver != "QSQLITE")
            benchdata::dropServerDatabase(engine->server, engine->target.database);
    }
    return failures ? 2 : 0;
}
