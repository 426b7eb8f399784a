#include "cellpreparation.h"

#include "collationkeys.h"
#include "sqltablemodel.h"
#include "textfolding.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace {

// Cells a batch's arrival reads at once before handing the batch on shared;
// more are left to the slices, which keep to their few ms.
const qsizetype catchUpCells = 1 << 15;

// How long a column's worker waits for the next batch before it leaves: a
// load's batches come every few tens of ms, and starting a task from the
// window's thread waits on the pool's lock, which a busy machine may hold
// for a while.
const std::chrono::milliseconds lingerTime(250);

} // namespace

// Rows of one column handed to its worker, or the request to finish.
struct CellPreparation::Chunk {
    // As sorted: the column's values, or a list's batch of rows as it came
    // (row-major, shared by every column's chunk), read with a stride.
    QList<QVariant> values;
    qsizetype stride = 1;
    qsizetype offset = 0;
    QList<QString> texts; // as filtered, when the source is not a list
    bool finish = false;
};

// One column's keys and texts, made from its chunks by one worker at a
// time in the order the rows came.
struct CellPreparation::ColumnBuild {
    // Chunks handed on, newest first. The window's thread pushes without a
    // lock: a worker holding one on a busy machine may not run for a while.
    struct Handed {
        Chunk chunk;
        Handed *next = nullptr;
    };
    std::atomic<Handed *> handed{nullptr};
    std::atomic<bool> running{false}; // a worker takes the chunks
    // Only for a worker waiting for the next chunk; a wake-up missed costs
    // one wait's slice.
    std::mutex waitMutex;
    std::condition_variable arrived;

    ColumnBuild() = default;
    ColumnBuild(const ColumnBuild &) = delete;
    ColumnBuild &operator=(const ColumnBuild &) = delete;
    ~ColumnBuild()
    {
        for (Handed *left = handed.exchange(nullptr); left;)
            delete std::exchange(left, left->next);
    }
    // The chunks handed so far, oldest first.
    std::vector<Chunk> take()
    {
        std::vector<Chunk> chunks;
        for (Handed *taken = handed.exchange(nullptr, std::memory_order_acquire); taken;) {
            chunks.push_back(std::move(taken->chunk));
            delete std::exchange(taken, taken->next);
        }
        std::reverse(chunks.begin(), chunks.end());
        return chunks;
    }

    // The worker's own, then the model's thread's once every column is done.
    struct Made {
        std::vector<SortKey> keys;   // a Text key holds its text's number in distinct
        QHash<QString, int> numbers; // + 1
        QList<QString> distinct;
        QList<QString> shownTexts;               // per distinct text, from a list
        QList<QString> foldedTexts;              // the same
        std::unique_ptr<CollationKeys> collated; // per distinct text
        std::vector<int> ordered;                // distinct numbers in collation order
        std::vector<char> sameAsBefore;          // per ordered: equal in collation to the one before
        std::vector<int> unordered;              // distinct numbers not merged in yet
        QList<QString> shown;
        QList<QString> folded;
        ColumnKeys result; // made on a finish
    } made;
};

// One preparation of the source's cells: read on the model's thread, made
// on workers, which only ever touch the builds.
struct CellPreparation::Run {
    quint64 version = 0; // of the source, when the first row was read
    int sortRole = 0;
    int filterRole = 0;
    int columns = 0;
    int rows = 0; // rows read so far
    // A list model's cells as shown come from its values, made on the
    // workers: only the values are read on the model's thread.
    const SqlTableModel *list = nullptr;
    QLocale locale;
    std::vector<std::unique_ptr<ColumnBuild>> builds;
    // The model's thread asked for the result of the rows read; the
    // workers count down the columns still to finish.
    bool finishAsked = false;
    bool finishSoon = false; // as soon as every row is read, not after a quiet moment
    std::atomic<int> unfinished{0};
    std::mutex doneMutex;
    std::condition_variable finished; // once unfinished is 0
    std::atomic<bool> cancelled{false};
};

CellPreparation::CellPreparation(const QLocale &locale, QObject *parent) : QObject(parent), m_locale(locale)
{
    connect(&m_timer, &QTimer::timeout, this, &CellPreparation::readSlice);
}

CellPreparation::~CellPreparation()
{
    // Whoever listens may be going too.
    blockSignals(true);
    cancel();
    m_pool.waitForDone();
}

void CellPreparation::schedule(const QAbstractItemModel *source, int sortRole, int filterRole)
{
    m_source = source;
    if (m_run || !source || source->rowCount() < preparedFrom)
        return;
    auto run = std::make_shared<Run>();
    run->version = m_version;
    run->sortRole = sortRole;
    run->filterRole = filterRole;
    run->columns = source->columnCount();
    run->locale = m_locale;
    const auto *list = qobject_cast<const SqlTableModel *>(source);
    if (list && sortRole == SqlTableModel::SortRole && filterRole == Qt::DisplayRole)
        run->list = list;
    for (int column = 0; column < run->columns; ++column)
        run->builds.push_back(std::make_unique<ColumnBuild>());
    // A worker for each column, most of them waiting.
    m_pool.setMaxThreadCount(std::max(QThread::idealThreadCount(), run->columns));
    m_run = run;
    m_timer.setInterval(0);
    m_timer.start();
}

void CellPreparation::cancel()
{
    m_timer.stop();
    if (m_run) {
        m_run->cancelled = true;
        for (const std::unique_ptr<ColumnBuild> &build : m_run->builds)
            build->arrived.notify_all();
        // Its workers, or the pool, free what they made.
        QThreadPool::globalInstance()->start([held = std::move(m_run)]() mutable { held.reset(); });
    }
    emit stopped();
}

bool CellPreparation::isCurrent() const
{
    return m_run && m_source && m_run->version == m_version && m_run->columns == m_source->columnCount();
}

bool CellPreparation::finishSoon()
{
    if (!isCurrent())
        return false;
    m_run->finishSoon = true;
    if (!m_run->finishAsked) {
        m_timer.setInterval(0);
        m_timer.start();
    }
    return true;
}

void CellPreparation::readSlice()
{
    const std::shared_ptr<Run> run = m_run;
    if (!run || !m_source) {
        m_timer.stop();
        return;
    }
    if (!isCurrent()) {
        // Rows read so far no longer name the same cells.
        cancel();
        schedule(m_source, run->sortRole, run->filterRole);
        return;
    }
    if (run->finishAsked) {
        // The workers' result comes first; rows read meanwhile follow it.
        m_timer.stop();
        return;
    }
    if (run->rows >= m_source->rowCount()) {
        // Rows still arriving would make the result stale at once: it is
        // asked for once the source has been quiet for a moment. A list
        // still loading is only waiting for its server: a result taken now
        // would have every row read again with the next batch.
        if (!run->finishSoon && run->list && run->list->isLoading()) {
            m_timer.setInterval(quietMs);
            return;
        }
        if (m_timer.interval() == 0 && !run->finishSoon) {
            m_timer.setInterval(quietMs);
            return;
        }
        m_timer.stop();
        askFinish();
        return;
    }
    m_timer.setInterval(0);
    readRows(sliceMs);
}

void CellPreparation::readRows(int budgetMs, int until)
{
    const std::shared_ptr<Run> run = m_run;
    const int rows = until >= 0 ? std::min(until, m_source->rowCount()) : m_source->rowCount();
    const int columns = run->columns;
    std::vector<Chunk> chunks(static_cast<size_t>(columns));
    QElapsedTimer timer;
    timer.start();
    while (run->rows < rows) {
        const int row = run->rows++;
        for (int column = 0; column < columns; ++column) {
            Chunk &chunk = chunks[size_t(column)];
            if (run->list) {
                chunk.values.append(run->list->cell(row, column));
                continue;
            }
            const QModelIndex index = m_source->index(row, column);
            chunk.values.append(index.data(run->sortRole));
            chunk.texts.append(index.data(run->filterRole).toString());
        }
        if (budgetMs >= 0 && (row & 63) == 0 && timer.elapsed() >= budgetMs)
            break;
    }
    std::vector<int> idle;
    for (int column = 0; column < columns; ++column) {
        if (!chunks[size_t(column)].values.isEmpty() && hand(run, column, std::move(chunks[size_t(column)])))
            idle.push_back(column);
    }
    startWorkers(run, std::move(idle));
}

void CellPreparation::rowsArrived(int first, int last)
{
    const std::shared_ptr<Run> run = m_run;
    if (!run)
        return;
    // A list's load hands its batch of rows over as it came, shared: the
    // workers read it, and nothing is copied here.
    const QList<QVariant> *arriving = run->list ? run->list->arrivingValues() : nullptr;
    const int columns = run->columns;
    if (isCurrent() && !run->finishAsked && arriving && arriving->size() == qsizetype(last - first + 1) * columns
        && run->rows <= first && qsizetype(first - run->rows) * columns <= catchUpCells) {
        // The rows before it first, as few as they are.
        readRows(-1, first);
        std::vector<int> idle;
        for (int column = 0; column < columns; ++column) {
            Chunk chunk;
            chunk.values = *arriving;
            chunk.stride = columns;
            chunk.offset = column;
            if (hand(run, column, std::move(chunk)))
                idle.push_back(column);
        }
        startWorkers(run, std::move(idle));
        run->rows = last + 1;
    }
    // New rows are read at once, not after the quiet moment; those a run
    // just started has not read yet, in slices.
    if (!run->finishAsked && m_timer.interval() != 0) {
        m_timer.setInterval(0);
        m_timer.start();
    }
}

void CellPreparation::askFinish()
{
    const std::shared_ptr<Run> run = m_run;
    if (run->finishAsked)
        return;
    run->finishAsked = true;
    run->unfinished = run->columns;
    std::vector<int> idle;
    for (int column = 0; column < run->columns; ++column) {
        Chunk finish;
        finish.finish = true;
        if (hand(run, column, std::move(finish)))
            idle.push_back(column);
    }
    startWorkers(run, std::move(idle));
}

bool CellPreparation::hand(const std::shared_ptr<Run> &run, int column, Chunk chunk)
{
    ColumnBuild &build = *run->builds[size_t(column)];
    // Owned by the list until a worker takes it, or the build goes.
    auto *handed = new ColumnBuild::Handed{std::move(chunk), build.handed.load(std::memory_order_relaxed)};
    while (!build.handed.compare_exchange_weak(handed->next, handed, std::memory_order_release,
                                               std::memory_order_relaxed)) { }
    build.arrived.notify_one();
    return !build.running.exchange(true);
}

void CellPreparation::startWorkers(const std::shared_ptr<Run> &run, std::vector<int> columns)
{
    if (columns.empty())
        return;
    // One task started from here, which starts the others: starting one
    // waits on the pool's lock, which a busy machine may hold for a while.
    // This object waits for its workers before it goes, so it outlives them.
    m_pool.start([this, run, columns = std::move(columns)] {
        for (size_t i = 1; i < columns.size(); ++i)
            m_pool.start([this, run, column = columns[i]] { work(run, column); });
        work(run, columns.front());
    });
}

void CellPreparation::work(const std::shared_ptr<Run> &run, int column)
{
    ColumnBuild &build = *run->builds[size_t(column)];
    bool finished = false; // nothing more comes after a finish
    for (;;) {
        std::vector<Chunk> taken = build.take();
        if (taken.empty() && !finished && !run->cancelled) {
            const auto until = std::chrono::steady_clock::now() + lingerTime;
            std::unique_lock<std::mutex> lock(build.waitMutex);
            while (!build.handed.load() && !run->cancelled && std::chrono::steady_clock::now() < until)
                build.arrived.wait_for(lock, std::chrono::milliseconds(10));
            lock.unlock();
            taken = build.take();
        }
        if (taken.empty() || run->cancelled) {
            build.running = false;
            // A chunk handed after the last look found this worker still
            // running, and started none.
            if (!run->cancelled && build.handed.load() && !build.running.exchange(true))
                continue;
            return;
        }
        for (Chunk &chunk : taken) {
            if (run->cancelled)
                break;
            if (!chunk.finish) {
                addRows(*run, &build, chunk);
                continue;
            }
            finishColumn(&build);
            finished = true;
            if (--run->unfinished == 0) {
                {
                    const std::lock_guard<std::mutex> lock(run->doneMutex);
                    run->finished.notify_all();
                }
                // Weak: a run dropped meanwhile is not freed on the
                // model's thread by this call.
                QMetaObject::invokeMethod(
                    this,
                    [this, weak = std::weak_ptr<Run>(run)] {
                        if (const std::shared_ptr<Run> current = weak.lock())
                            finish(current);
                    },
                    Qt::QueuedConnection);
            }
        }
    }
}

void CellPreparation::addRows(const Run &run, ColumnBuild *build, const Chunk &chunk)
{
    ColumnBuild::Made &made = build->made;
    if (!made.collated)
        made.collated = std::make_unique<CollationKeys>(run.locale);
    const qsizetype rows = chunk.values.size() / chunk.stride;
    for (qsizetype row = 0; row < rows; ++row) {
        const QVariant &value = chunk.values.at(row * chunk.stride + chunk.offset);
        QString text;
        SortKey key = SortKey::of(value, &text);
        if (key.kind == SortKey::Text) {
            int &slot = made.numbers[text]; // the text's number + 1; 0 when new
            if (slot == 0) {
                slot = int(made.distinct.size()) + 1;
                made.distinct.append(text);
                made.collated->add(text);
                made.unordered.push_back(slot - 1);
                // A list's text is shown as it is: shown and folded once.
                if (run.list) {
                    const QString shown = SqlTableModel::displayText(value);
                    made.foldedTexts.append(TextFolding::fold(shown));
                    made.shownTexts.append(shown);
                }
            }
            key.number = slot - 1;
            if (run.list) {
                made.keys.push_back(key);
                made.folded.append(made.foldedTexts.at(slot - 1));
                made.shown.append(made.shownTexts.at(slot - 1));
                continue;
            }
        }
        made.keys.push_back(key);
        const QString shown = run.list ? SqlTableModel::displayText(value) : chunk.texts.at(row);
        made.folded.append(TextFolding::fold(shown));
        made.shown.append(shown);
    }
    // New texts join the ordered ones in runs, so that a load of mostly
    // different texts costs about one sort of them, not one per chunk; runs
    // of an eighth keep the last one, sorted once the result is asked for,
    // short.
    if (made.unordered.size() >= std::max<size_t>(4096, made.ordered.size() / 8))
        mergeTexts(build);
}

void CellPreparation::mergeTexts(ColumnBuild *build)
{
    ColumnBuild::Made &made = build->made;
    if (made.unordered.empty())
        return;
    const CollationKeys &collated = *made.collated;
    const auto compare = [&collated](int a, int b) { return collated.compare(a, b); };
    std::vector<int> &run = made.unordered;
    std::sort(run.begin(), run.end(), [&compare](int a, int b) { return compare(a, b) < 0; });
    std::vector<char> runSame(run.size(), 0);
    for (size_t k = 1; k < run.size(); ++k)
        runSame[k] = compare(run[k - 1], run[k]) == 0;
    // One comparison a step gives both the order and whether a text equals
    // the one before it, so that ranking needs none.
    const std::vector<int> &ordered = made.ordered;
    std::vector<int> merged;
    std::vector<char> same;
    merged.reserve(ordered.size() + run.size());
    same.reserve(ordered.size() + run.size());
    size_t i = 0;
    size_t j = 0;
    enum {
        None,
        Ordered,
        Run
    } last = None;
    int lastOrder = -1; // the last ordered text against the run's next, when it was taken
    while (i < ordered.size() || j < run.size()) {
        const int order = i == ordered.size() ? 1 : j == run.size() ? -1 : compare(ordered[i], run[j]);
        if (order <= 0) {
            // After a run text, this one was found greater than it.
            same.push_back(last == Ordered && made.sameAsBefore[i]);
            merged.push_back(ordered[i++]);
            last = Ordered;
            lastOrder = order;
        } else {
            same.push_back(last == Run ? runSame[j] : last == Ordered && lastOrder == 0);
            merged.push_back(run[j++]);
            last = Run;
        }
    }
    made.ordered.swap(merged);
    made.sameAsBefore.swap(same);
    run.clear();
}

void CellPreparation::finishColumn(ColumnBuild *build)
{
    mergeTexts(build);
    // The keys go on numbering texts: rows may still come after this.
    build->made.result.keys = build->made.keys;
    build->made.result.rankInOrder(build->made.ordered, build->made.sameAsBefore, build->made.distinct);
    // The column's order too, so that a sort on the window's thread only
    // counts.
    build->made.result.makeRanks();
}

bool CellPreparation::waitForResult(int timeoutMs)
{
    if (!isCurrent())
        return false;
    const std::shared_ptr<Run> run = m_run;
    if (!run->finishAsked) {
        // A few rows not read yet are read now; many are left to the
        // slices, and the result comes later.
        if (qsizetype(m_source->rowCount() - run->rows) * run->columns > catchUpCells) {
            finishSoon();
            return false;
        }
        readRows(-1);
        askFinish();
    }
    {
        std::unique_lock<std::mutex> lock(run->doneMutex);
        if (!run->finished.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                    [&run] { return run->unfinished == 0; })) {
            // The workers post their result when they are done.
            return false;
        }
    }
    finish(run);
    return run != m_run;
}

void CellPreparation::finish(const std::shared_ptr<Run> &run)
{
    if (run != m_run || !run->finishAsked || run->unfinished != 0)
        return;
    run->finishAsked = false;
    if (!isCurrent()) {
        cancel();
        schedule(m_source, run->sortRole, run->filterRole);
        return;
    }
    const int rows = m_source->rowCount();
    if (run->rows < rows) {
        // Rows came meanwhile, at the end: read them too and finish again.
        m_timer.setInterval(0);
        m_timer.start();
        emit stopped();
        return;
    }
    m_run.reset();
    m_timer.stop();
    Result result;
    result.sortRole = run->sortRole;
    result.filterRole = run->filterRole;
    result.rows = rows;
    for (const std::unique_ptr<ColumnBuild> &build : run->builds) {
        result.keys.push_back(std::move(build->made.result));
        result.shown.push_back(std::move(build->made.shown));
        result.folded.push_back(std::move(build->made.folded));
    }
    emit prepared(&result);
    // What the workers made, and whatever the receiver swapped out, takes
    // long to free: not on this thread.
    auto held = std::make_shared<std::pair<Result, std::vector<ColumnBuild::Made>>>();
    held->first = std::move(result);
    for (const std::unique_ptr<ColumnBuild> &build : run->builds)
        held->second.push_back(std::move(build->made));
    QThreadPool::globalInstance()->start([held = std::move(held)]() mutable { held.reset(); });
    emit stopped();
}
