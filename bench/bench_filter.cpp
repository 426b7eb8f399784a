// Filtering a list of 100,000 protocols while the user types, as a list
// screen does: a QLineEdit whose every keystroke sets the filter of a
// FilterProxyModel shown by a QTableView. Measures, per keystroke, the
// longest time the event loop did not turn (a 1 ms timer notes every turn),
// and the time from the last keystroke to the final rows or error. The old
// filter (QSortFilterProxyModel::setFilterRegularExpression on every
// keystroke) is measured on the plain word for comparison. Own options,
// besides benchmark's: --rows=100000 --reps=3. Prints a summary table and
// PASS/FAIL per scenario against 100 ms blocked; exits 0 whatever the
// figures, 2 when a filter shows other rows than expected.

#include "benchreporter.h"

#include "app/allocatorsettings.h"
#include "list/filterproxymodel.h"

#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const double targetMs = 100;
// Position of the title in a ListModel row, which holds id, code, title and sponsor in that order.
// The constructor's append order and this index must change together, as both filters and title()
// read through it.
const int titleColumn = 2;

// Held like SqlTableModel holds a list: row-major variants.
class ListModel : public QAbstractTableModel
{
public:
    explicit ListModel(int rows) : m_rows(rows)
    {
        static const char *const openings[] = {"Étude", "Essai", "Protocole", "Évaluation", "Cohorte", "Registre"};
        static const char *const designs[] = {
            "de phase I",           "de phase II", "de phase III", "observationnel", "randomisé en double aveugle",
            "multicentrique ouvert"};
        static const char *const aims[] = {"de l'efficacité", "de la tolérance", "de l'intérêt", "du bénéfice",
                                           "de la qualité de vie sous"};
        static const char *const treatments[] = {
            "du méthotrexate",     "d'un anticorps anti-PD-1",           "de la radiothérapie stéréotaxique",
            "de l'immunothérapie", "d'un programme d'activité physique", "de la kinésithérapie"};
        static const char *const populations[] = {"chez les patients atteints d'insuffisance cardiaque",
                                                  "chez l'enfant asthmatique",
                                                  "chez la femme enceinte",
                                                  "dans le cancer du sein métastatique",
                                                  "dans la maladie de Crohn",
                                                  "chez le sujet âgé fragile",
                                                  "après greffe rénale",
                                                  "en réanimation pédiatrique"};
        static const char *const acronyms[] = {"ONCO", "CARDIO", "PEDIA", "NEPHRO", "GERIA", "REA"};
        static const char *const sponsors[] = {"CHU de Besançon",         "Hôpital Necker", "Institut Curie",
                                               "Hospices Civils de Lyon", "AP-HM",          "Centre Léon Bérard"};
        QRandomGenerator random(20240611);
        auto pick = [&random](const auto &list) {
            return QString::fromUtf8(list[random.bounded(int(std::size(list)))]);
        };
        m_values.reserve(qsizetype(rows) * columns);
        for (int row = 0; row < rows; ++row) {
            QString title;
            // Records that testers typed as junk, as every real base has.
            if (random.bounded(50) == 0)
                title = QString("essai ") + QString(30 + random.bounded(20), 'a') + " test";
            else
                title = QString("%1 %2 %3 %4 %5")
                            .arg(pick(openings), pick(designs), pick(aims), pick(treatments), pick(populations));
            m_values << QVariant(row + 1) << QVariant(QString("%1-%2").arg(pick(acronyms)).arg(row % 97))
                     << QVariant(title) << QVariant(pick(sponsors));
        }
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : columns; }
    // Cell (row, column) lies at row * 4 + column: row 2, column 2 is entry 10.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return QVariant();
        return m_values.at(qsizetype(index.row()) * columns + index.column());
    }
    QString title(int row) const { return m_values.at(qsizetype(row) * columns + titleColumn).toString(); }

private:
    static const int columns = 4;
    int m_rows;
    QList<QVariant> m_values;
};

// What a keystroke sequence is typed into.
struct Screen {
    QLineEdit edit;
    QTableView view;
    std::unique_ptr<QAbstractProxyModel> proxy;
    // Borrowed from proxy and null for the old filter. type() and benchScenario() test it before
    // asking for a filtering state or an error text.
    FilterProxyModel *filter = nullptr; // proxy, when it is the new one
};

struct Scenario {
    std::string name;
    QString label;
    bool regex = false;
    bool old = false;  // the filter before FilterProxyModel
    QStringList texts; // the line's text after each keystroke
    int intervalMs = 120;
    bool perKeyTable = false;
    // Expected at the end: rows shown, or an error starting with this.
    int rows = -1;
    // Empty means that no error may be shown; otherwise the shown text has to start with this, so
    // a longer message still matches.
    QString error;

    // Worst over the repetitions.
    std::vector<double> blocked; // ms, per keystroke
    double finalMs = 0;
    double longest = 0;
    // Unlike the times, the shown rows and error are those of the last repetition; wrong stays set
    // once a repetition has disagreed.
    int shownRows = -1;
    QString shownError;
    bool wrong = false;
};

ListModel *model = nullptr;
std::vector<std::unique_ptr<Scenario>> scenarios;
std::map<std::string, double> medians;

// The old screen's filter(): the text as an expression, or as plain text
// when it is not a valid one.
void oldFilter(QSortFilterProxyModel *proxy, const QString &text)
{
    // For example "(" is not a valid expression, so it is escaped to "\(" and searched as typed.
    // Case is ignored on both paths.
    QRegularExpression expression(text, QRegularExpression::CaseInsensitiveOption);
    if (!expression.isValid())
        expression = QRegularExpression(QRegularExpression::escape(text), QRegularExpression::CaseInsensitiveOption);
    // QSortFilterProxyModel filters again inside this call, on the calling thread. The cost
    // therefore falls within setText() in type(), where it shows as one gap.
    proxy->setFilterRegularExpression(expression);
}

// A fresh screen on the model, nothing read yet: the first keystroke of a
// repetition pays for reading and folding the cells, as after a load.
std::unique_ptr<Screen> makeScreen(const Scenario &scenario)
{
    auto screen = std::make_unique<Screen>();
    if (scenario.old) {
        screen->proxy = std::make_unique<QSortFilterProxyModel>();
        auto *proxy = static_cast<QSortFilterProxyModel *>(screen->proxy.get());
        proxy->setFilterKeyColumn(titleColumn);
        QObject::connect(&screen->edit, &QLineEdit::textChanged, proxy,
                         [proxy](const QString &text) { oldFilter(proxy, text); });
    } else {
        auto filter = std::make_unique<FilterProxyModel>();
        screen->filter = filter.get();
        filter->setRegularExpressionMode(scenario.regex);
        QObject::connect(&screen->edit, &QLineEdit::textChanged, filter.get(), &FilterProxyModel::setFilterText);
        filter->setFilterKeyColumn(titleColumn);
        screen->proxy = std::move(filter);
    }
    screen->proxy->setSourceModel(model);
    screen->view.setModel(screen->proxy.get());
    screen->view.resize(900, 600);
    screen->view.show();
    QCoreApplication::processEvents();
    return screen;
}

// Types the scenario's keystrokes at its interval; per keystroke, the
// longest gap between two turns of the event loop until the next keystroke
// (or the end). Returns the ms from the last keystroke to the end.
double type(Screen *screen, const Scenario &scenario, std::vector<double> *blocked)
{
    QElapsedTimer clock;
    clock.start();
    const int keys = int(scenario.texts.size());
    blocked->assign(size_t(keys), 0);
    int current = -1;
    qint64 last = 0;
    qint64 lastKeyAt = -1;
    qint64 endAt = -1;
    QEventLoop loop;
    // Charges the time since the previous turn to the current key and keeps the longest. Turns at
    // 10, 11 and 45 ms record 34 ms. With the 1 ms probe an idle loop already shows gaps of about
    // 1 ms, so figures near that mean no blocking. Before the first key current is -1 and nothing
    // is recorded.
    auto turn = [&] {
        const qint64 now = clock.nsecsElapsed();
        if (current >= 0)
            (*blocked)[size_t(current)] = std::max((*blocked)[size_t(current)], (now - last) / 1e6);
        last = now;
        // The old filter has no pending state: once setText() has returned its rows are final, so
        // it counts as not busy.
        const bool busy = screen->filter && screen->filter->isFiltering();
        // The end is the first turn after the last keystroke at which nothing is being filtered.
        // endAt < 0 keeps later turns from moving it.
        if (current == keys - 1 && endAt < 0 && !busy) {
            endAt = now;
            loop.quit();
        }
    };
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, turn);
    QTimer keystrokes;
    keystrokes.setTimerType(Qt::PreciseTimer);
    keystrokes.setInterval(scenario.intervalMs);
    QObject::connect(&keystrokes, &QTimer::timeout, [&] {
        if (current == keys - 1)
            return;
        // The order matters. This turn closes the gap of the previous key; then current moves on,
        // and the turn after setText() charges the work done inside it to the new key. Without the
        // first call, the wait before a keystroke would count against the next key.
        turn();
        ++current;
        if (current == keys - 1) {
            keystrokes.stop();
            // Taken before setText(), so the final time includes what the last keystroke does
            // synchronously.
            lastKeyAt = clock.nsecsElapsed();
        }
        screen->edit.setText(scenario.texts.at(current));
        turn();
    });
    // Gives up after 5 minutes. endAt is then still -1 and the function returns -1, which
    // benchScenario() turns into an error. With the loop as context object, the shot is cancelled
    // if the run ends earlier.
    QTimer::singleShot(300000, &loop, &QEventLoop::quit);
    last = clock.nsecsElapsed();
    probe.start();
    keystrokes.start();
    loop.exec();
    if (endAt < 0)
        return -1;
    return (endAt - lastKeyAt) / 1e6;
}

void benchScenario(benchmark::State &state, Scenario *scenario)
{
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The screen is built and destroyed with the timing paused, so the benchmark's own time
        // covers the typing. That includes the pauses between keys: 12 keys at 120 ms take about
        // 1.44 s.
        std::unique_ptr<Screen> screen = makeScreen(*scenario);
        state.ResumeTiming();
        std::vector<double> blocked;
        const double finalMs = type(screen.get(), *scenario, &blocked);
        state.PauseTiming();
        if (finalMs < 0) {
            state.SkipWithError("the filter did not settle within 5 minutes");
            break;
        }
        if (scenario->blocked.size() != blocked.size())
            scenario->blocked.assign(blocked.size(), 0);
        for (size_t i = 0; i < blocked.size(); ++i) {
            scenario->blocked[i] = std::max(scenario->blocked[i], blocked[i]);
            longest = std::max(longest, blocked[i]);
        }
        scenario->finalMs = std::max(scenario->finalMs, finalMs);
        scenario->longest = std::max(scenario->longest, longest);
        scenario->shownRows = screen->proxy->rowCount();
        scenario->shownError = screen->filter ? screen->filter->errorText() : QString();
        const bool rowsWrong = scenario->rows >= 0 && scenario->shownRows != scenario->rows;
        const bool errorWrong = scenario->error.isEmpty() ? !scenario->shownError.isEmpty()
                                                          : !scenario->shownError.startsWith(scenario->error);
        scenario->wrong = scenario->wrong || rowsWrong || errorWrong;
        screen.reset();
        state.ResumeTiming();
    }
    state.counters["keys"] = double(scenario->texts.size());
    // longest covers this repetition, while finalMs is the worst over the repetitions so far.
    state.counters["blocked_ms"] = longest;
    state.counters["final_ms"] = scenario->finalMs;
}

QStringList prefixes(const QString &text)
{
    // One entry per keystroke: "abc" gives "a", "ab", "abc". For the 10,000-character text the
    // entries add up to some 50 million characters, about 100 MB.
    QStringList texts;
    for (int length = 1; length <= text.size(); ++length)
        texts << text.left(length);
    return texts;
}

// Protocol summary pasted into the search line, 10,000 characters.
QString longText()
{
    const QString sentence = "Étude de phase II randomisée évaluant l'efficacité et la tolérance "
                             "d'un anticorps anti-PD-1 chez les patients atteints d'insuffisance cardiaque. ";
    QString text;
    while (text.size() < 10000)
        text += sentence;
    return text.left(10000);
}

int rowsContaining(const QString &word)
{
    // The expected count comes straight from the titles, without a proxy, so it checks both
    // filters independently. It ignores case, as oldFilter() does.
    int rows = 0;
    for (int row = 0; row < model->rowCount(); ++row)
        rows += model->title(row).contains(word, Qt::CaseInsensitive) ? 1 : 0;
    return rows;
}

qint64 heapBytes()
{
    malloc_trim(0);
    return qint64(mallinfo2().uordblks);
}

// Heap kept by the proxy's cache of the title column, read and folded.
QString cacheMemory()
{
    QString line;
    for (const bool regex : {false, true}) {
        const qint64 before = heapBytes();
        auto proxy = std::make_unique<FilterProxyModel>();
        proxy->setFilterKeyColumn(titleColumn);
        proxy->setRegularExpressionMode(regex);
        proxy->setSourceModel(model);
        // The text serves to make the filter read the column; the rows found are not looked at.
        // The difference in heap bytes also takes in the proxy itself. The proxy is destroyed at
        // the end of the pass, so the second mode starts without the first one's cache.
        proxy->setFilterText("zzz");
        QElapsedTimer clock;
        clock.start();
        while (proxy->isFiltering() && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 after = heapBytes();
        line += QString("%1%2: %3 MB (%4 bytes a row)")
                    .arg(line.isEmpty() ? "" : "; ", regex ? "texts only (regex mode)" : "texts and folded keys")
                    .arg((after - before) / 1048576.0, 0, 'f', 1)
                    .arg((after - before) / double(model->rowCount()), 0, 'f', 0);
    }
    return line;
}

void printLine(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
}

QString ms(double value)
{
    return QString::number(value, 'f', 1);
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    // values is a copy, so sorting leaves the caller's per-key order intact. The index is cut to a
    // whole number and held inside the vector: 12 values at 0.99 give index 11, the largest.
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

struct Options {
    int rows = 100000;
    int reps = 3;
};

Options parseOptions(int *argc, char **argv)
{
    Options options;
    int kept = 1;
    // Arguments that are not this program's are moved down over the removed ones. kept never
    // passes i, so no argument is overwritten before it is read.
    for (int i = 1; i < *argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith("--rows="))
            options.rows = arg.mid(7).toInt();
        else if (arg.startsWith("--reps="))
            options.reps = qMax(1, arg.mid(7).toInt());
        else if (arg.startsWith("--engines="))
            continue; // scripts/bench.sh hands it to every benchmark; no database here
        else
            argv[kept++] = argv[i];
    }
    *argc = kept;
    return options;
}

} // namespace

int main(int argc, char **argv)
{
    // As the program runs.
    AllocatorSettings::apply();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Options options = parseOptions(&argc, argv);
    if (!initializeBenchmark(argc, argv))
        return 1;

    QElapsedTimer total;
    total.start();
    std::fprintf(stderr, "Generating %d protocols...\n", options.rows);
    auto ownedModel = std::make_unique<ListModel>(options.rows);
    model = ownedModel.get();
    const QString memory = cacheMemory();

    const QString word = "insuffisance";
    const QString text = longText();
    auto add = [](Scenario scenario) { scenarios.push_back(std::make_unique<Scenario>(std::move(scenario))); };
    Scenario plain;
    plain.name = "word";
    plain.label = QString("word \"%1\", typed").arg(word);
    plain.texts = prefixes(word);
    plain.perKeyTable = true;
    plain.rows = rowsContaining(word);
    add(plain);
    Scenario old = plain;
    old.name = "word_old_filter";
    old.label = QString("word \"%1\", old filter").arg(word);
    old.old = true;
    add(old);
    Scenario costly;
    costly.name = "costly_regex";
    costly.label = "(a|aa)+$ regex, typed";
    costly.regex = true;
    costly.texts = prefixes("(a|aa)+$");
    costly.perKeyTable = true;
    costly.error = "Expression trop coûteuse";
    add(costly);
    Scenario typed;
    typed.name = "long_text_typed";
    typed.label = "10,000 chars, typed";
    typed.texts = prefixes(text);
    typed.intervalMs = 1;
    typed.rows = 0;
    add(typed);
    Scenario pasted;
    pasted.name = "long_text_pasted_regex";
    pasted.label = "10,000 chars, regex, pasted";
    pasted.regex = true;
    pasted.texts = {text};
    pasted.rows = 0;
    add(pasted);

    for (const auto &scenario : scenarios) {
        benchmark::RegisterBenchmark(("filter/" + scenario->name).c_str(), benchScenario, scenario.get())
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1)
            ->Repetitions(options.reps);
    }
    MedianReporter reporter(&medians);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    printLine("");
    printLine(QString("== Filtering %1 rows: longest event-loop block per keystroke, worst of %2 ==")
                  .arg(options.rows)
                  .arg(options.reps));
    for (const auto &scenario : scenarios) {
        if (!scenario->perKeyTable || scenario->blocked.empty())
            continue;
        printLine(QString("-- %1: the key typed, then ms").arg(scenario->label));
        QString line;
        for (size_t i = 0; i < scenario->blocked.size(); ++i)
            line += QString("%1 %2 | ").arg(scenario->texts.at(qsizetype(i)).right(1)).arg(ms(scenario->blocked[i]));
        printLine(line);
    }
    printLine("");
    printLine(QString("%1 %2 %3 %4 %5 %6  %7")
                  .arg("scenario", -30)
                  .arg("keys", 6)
                  .arg("blocked max", 12)
                  .arg("p99", 8)
                  .arg("final", 9)
                  .arg("rows", 7)
                  .arg("error"));
    bool wrong = false;
    for (const auto &scenario : scenarios) {
        printLine(QString("%1 %2 %3 %4 %5 %6  %7")
                      .arg(scenario->label, -30)
                      .arg(scenario->texts.size(), 6)
                      .arg(ms(scenario->longest), 12)
                      .arg(ms(percentile(scenario->blocked, 0.99)), 8)
                      .arg(ms(scenario->finalMs), 9)
                      .arg(scenario->shownRows, 7)
                      .arg(scenario->shownError.isEmpty() ? "-" : scenario->shownError));
        wrong = wrong || scenario->wrong;
    }
    printLine("(ms; blocked: longest gap between two turns of the event loop after a keystroke;"
              " final: last keystroke to the final rows or error)");
    printLine(QString("Cache of the filtered column, %1 rows: %2").arg(options.rows).arg(memory));
    printLine("");
    for (const auto &scenario : scenarios) {
        if (scenario->old)
            continue;
        printLine(QString("%1 blocked <= %2 ms, %3: %4 ms")
                      .arg(scenario->longest <= targetMs ? "PASS" : "FAIL")
                      .arg(targetMs)
                      .arg(scenario->label)
                      .arg(ms(scenario->longest)));
    }
    for (const auto &scenario : scenarios) {
        if (scenario->wrong)
            std::fprintf(stderr, "WRONG: %s showed %d rows, error '%s'; expected %d rows, error '%s'\n",
                         qPrintable(scenario->label), scenario->shownRows, qPrintable(scenario->shownError),
                         scenario->rows, qPrintable(scenario->error));
    }
    std::fprintf(stderr, "total %.1f s\n", total.elapsed() / 1000.0);
    scenarios.clear();
    return wrong ? 2 : 0;
}
