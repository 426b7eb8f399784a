#include "filterproxymodel.h"

#include "collationkeys.h"
#include "sqltablemodel.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QStringMatcher>
#include <QStringView>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <iterator>
#include <mutex>

namespace {

// part(0) … part(parts - 1) at once, the first on this thread.
template <typename Part>
void inParts(int parts, const Part &part)
{
    std::vector<std::future<void>> running;
    for (int other = 1; other < parts; ++other)
        running.push_back(std::async(std::launch::async, part, other));
    part(0);
    for (std::future<void> &other : running)
        other.get();
}

// Longest the event loop waits on one slice of reading cells.
const int sliceMs = 5;

// Below this many rows, keys and folded texts are made when first needed.
const int preparedFrom = 2000;

// How long the source must stay quiet before the workers prepare its cells.
const int quietMs = 50;

// More rows at once than this drop the keys of the columns not sorted on,
// which a preparation then makes off this thread.
const int rowsKeyedInPlace = 256;

// Rows a filter matches in one part, and most parts matched at once.
const int matchedPerPart = 25000;
const int maxMatchParts = 4;

// Above this many runs of rows that appear or disappear, one layout change
// is cheaper than the base class's removal and insertion of every run, which
// costs the whole list once per run.
const int maxRunsSignalled = 16;

const QRegularExpression::PatternOptions expressionOptions =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;

QString foldedSlowly(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString bare;
    bare.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            bare.append(c);
    }
    return bare.toCaseFolded();
}

// Latin letters fold one by one the same as in a text, and most cells
// hold nothing else: a table spares them the normalization.
const int latinEnd = 0x250;
const QString *latinFolds()
{
    static const std::vector<QString> table = [] {
        std::vector<QString> folds(latinEnd);
        for (int c = 0; c < latinEnd; ++c)
            folds[size_t(c)] = foldedSlowly(QString(QChar(c)));
        return folds;
    }();
    return table.data();
}

// What a literal search compares: compatibility decomposition without the
// combining marks, case-folded; so "Étude", "ÉTUDE" and "etude" are equal.
QString folded(const QString &text)
{
    bool ascii = true;
    bool latin = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            if (c.unicode() >= latinEnd) {
                latin = false;
                break;
            }
        }
    }
    if (ascii)
        return text.toCaseFolded(); // shares the text when nothing changes
    if (!latin)
        return foldedSlowly(text);
    const QString *folds = latinFolds();
    QString bare;
    bare.reserve(text.size());
    for (const QChar c : text)
        bare.append(folds[c.unicode()]);
    return bare;
}

} // namespace

// One text being applied: read on the model's thread, matched on a worker,
// which only ever touches this.
struct FilterProxyModel::Pass {
    bool regex = false;
    QString pattern; // the expression, or the folded text
    QList<int> columns;
    int rows = 0;
    int nextRow = 0; // next row to read
    // Handed to a worker: read no more here. The workers' end of a
    // preparation wakes the reading again, and a second match would
    // change cells that the first one is reading.
    bool matching = false;
    int budgetMs = 0;
    QList<QList<QString>> cells; // per column: texts or keys, copies of the cache
    std::atomic<bool> cancelled{false};
    bool tooCostly = false;
    std::vector<char> accepted;
};

// Rows of one column handed to its worker, or the request to finish.
struct FilterProxyModel::Chunk {
    // As sorted: the column's values, or a list's batch of rows as it came
    // (row-major, shared by every column's chunk), read with a stride.
    QList<QVariant> values;
    qsizetype stride = 1;
    qsizetype offset = 0;
    QList<QString> texts; // as filtered, when the source is not a list
    bool finish = false;
};

// One column's sort keys and texts, made from its chunks by one worker at a
// time in the order the rows came, so that at the end of a load only the
// last rows and the ranks of its texts remain to be made.
struct FilterProxyModel::ColumnBuild {
    std::mutex mutex;
    std::vector<Chunk> queue; // guarded
    bool running = false;     // guarded: a worker drains the queue

    // The worker's own, then the model's thread's once every column is done.
    struct Made {
        std::vector<SortKey> keys; // a Text key holds its text's number in distinct
        QHash<QString, int> numbers; // + 1
        QList<QString> distinct;
        QList<QString> shownTexts;  // per distinct text, from a list
        QList<QString> foldedTexts; // the same
        std::unique_ptr<CollationKeys> collated; // per distinct text
        std::vector<int> ordered;               // distinct numbers in collation order
        std::vector<char> sameAsBefore;         // per ordered: equal in collation to the one before
        std::vector<int> unordered;             // distinct numbers not merged in yet
        QList<QString> shown;
        QList<QString> folded;
        ColumnKeys result; // made on a finish
    } made;
};

// The sort keys and the folded texts of every cell: read on the model's
// thread as rows arrive, made on workers, which only ever touch the builds.
struct FilterProxyModel::Preparation {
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

FilterProxyModel::FilterProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent), m_collator(QLocale(QLocale::French, QLocale::France))
{
    m_collator.setNumericMode(true);
    connect(this, &QSortFilterProxyModel::sortRoleChanged, this, [this] {
        dropSortKeys();
        invalidate();
    });
    m_sliceTimer.setInterval(0);
    connect(&m_sliceTimer, &QTimer::timeout, this, &FilterProxyModel::readSlice);
    // A cancelled worker may still be inside one match; the next pass need
    // not wait for it.
    m_pool.setMaxThreadCount(2);
    m_columnNotifier = bindableFilterKeyColumn().addNotifier([this] { restart(); });
    connect(this, &QSortFilterProxyModel::filterRoleChanged, this, [this] {
        dropCaches();
        restart();
    });
    connect(&m_prepareTimer, &QTimer::timeout, this, &FilterProxyModel::prepareSlice);
}

FilterProxyModel::~FilterProxyModel()
{
    cancelPass();
    cancelPreparation();
    m_pool.waitForDone();
    m_preparePool.waitForDone();
}

void FilterProxyModel::schedulePreparation()
{
    if (m_preparation || !sourceModel() || sourceModel()->rowCount() < preparedFrom)
        return;
    auto preparation = std::make_shared<Preparation>();
    preparation->version = m_sourceVersion;
    preparation->sortRole = sortRole();
    preparation->filterRole = filterRole();
    preparation->columns = sourceModel()->columnCount();
    preparation->locale = m_collator.locale();
    const auto *list = qobject_cast<const SqlTableModel *>(sourceModel());
    if (list && sortRole() == SqlTableModel::SortRole && filterRole() == Qt::DisplayRole)
        preparation->list = list;
    for (int column = 0; column < preparation->columns; ++column)
        preparation->builds.push_back(std::make_unique<ColumnBuild>());
    m_preparation = preparation;
    m_prepareTimer.setInterval(0);
    m_prepareTimer.start();
}

void FilterProxyModel::cancelPreparation()
{
    m_prepareTimer.stop();
    if (m_preparation) {
        m_preparation->cancelled = true;
        // Its workers, or the pool, free what they made.
        QThreadPool::globalInstance()->start([held = std::move(m_preparation)]() mutable { held.reset(); });
    }
    if (m_pass && !m_sliceTimer.isActive())
        m_sliceTimer.start();
}

bool FilterProxyModel::preparationCurrent() const
{
    return m_preparation && sourceModel() && m_preparation->version == m_sourceVersion
        && m_preparation->columns == sourceModel()->columnCount();
}

void FilterProxyModel::prepareSlice()
{
    const std::shared_ptr<Preparation> preparation = m_preparation;
    if (!preparation || !sourceModel()) {
        m_prepareTimer.stop();
        return;
    }
    if (!preparationCurrent()) {
        // Rows read so far no longer name the same cells.
        cancelPreparation();
        schedulePreparation();
        return;
    }
    if (preparation->finishAsked) {
        // The workers' result comes first; rows read meanwhile follow it.
        m_prepareTimer.stop();
        return;
    }
    if (preparation->rows >= sourceModel()->rowCount()) {
        // Rows still arriving would make the result stale at once: it is
        // asked for once the source has been quiet for a moment.
        if (m_prepareTimer.interval() == 0 && !preparation->finishSoon) {
            m_prepareTimer.setInterval(quietMs);
            return;
        }
        m_prepareTimer.stop();
        askFinish();
        return;
    }
    m_prepareTimer.setInterval(0);
    readRows(sliceMs);
}

void FilterProxyModel::readRows(int budgetMs, int until)
{
    const std::shared_ptr<Preparation> preparation = m_preparation;
    QAbstractItemModel *source = sourceModel();
    const int rows = until >= 0 ? std::min(until, source->rowCount()) : source->rowCount();
    const int columns = preparation->columns;
    std::vector<Chunk> chunks(static_cast<size_t>(columns));
    QElapsedTimer timer;
    timer.start();
    while (preparation->rows < rows) {
        const int row = preparation->rows++;
        for (int column = 0; column < columns; ++column) {
            Chunk &chunk = chunks[size_t(column)];
            if (preparation->list) {
                chunk.values.append(preparation->list->cell(row, column));
                continue;
            }
            const QModelIndex index = source->index(row, column);
            chunk.values.append(index.data(preparation->sortRole));
            chunk.texts.append(index.data(preparation->filterRole).toString());
        }
        if (budgetMs >= 0 && (row & 63) == 0 && timer.elapsed() >= budgetMs)
            break;
    }
    for (int column = 0; column < columns; ++column) {
        if (!chunks[size_t(column)].values.isEmpty())
            hand(preparation, column, std::move(chunks[size_t(column)]));
    }
}

void FilterProxyModel::handArrivingRows(int first, int last)
{
    // A list's load hands its batch of rows over as it came, shared: the
    // workers read it, and nothing is copied here.
    if (!preparationCurrent() || !m_preparation->list || m_preparation->finishAsked)
        return;
    const QList<QVariant> *arriving = m_preparation->list->arrivingValues();
    const int columns = m_preparation->columns;
    if (!arriving || arriving->size() != qsizetype(last - first + 1) * columns || m_preparation->rows > first)
        return;
    // The rows before it first, as few as they are.
    readRows(-1, first);
    const std::shared_ptr<Preparation> preparation = m_preparation;
    for (int column = 0; column < columns; ++column) {
        Chunk chunk;
        chunk.values = *arriving;
        chunk.stride = columns;
        chunk.offset = column;
        hand(preparation, column, std::move(chunk));
    }
    preparation->rows = last + 1;
}

void FilterProxyModel::finishWhenRead()
{
    if (!preparationCurrent() || m_preparation->finishAsked)
        return;
    m_preparation->finishSoon = true;
    m_prepareTimer.setInterval(0);
    m_prepareTimer.start();
}

void FilterProxyModel::askFinish()
{
    const std::shared_ptr<Preparation> preparation = m_preparation;
    if (preparation->finishAsked)
        return;
    preparation->finishAsked = true;
    preparation->unfinished = preparation->columns;
    for (int column = 0; column < preparation->columns; ++column) {
        Chunk finish;
        finish.finish = true;
        hand(preparation, column, std::move(finish));
    }
}

void FilterProxyModel::hand(const std::shared_ptr<Preparation> &preparation, int column, Chunk chunk)
{
    ColumnBuild &build = *preparation->builds[size_t(column)];
    {
        const std::lock_guard<std::mutex> lock(build.mutex);
        build.queue.push_back(std::move(chunk));
        if (build.running)
            return;
        build.running = true;
    }
    // The proxy waits for its workers before it goes, so this outlives them.
    m_preparePool.start([this, preparation, column] {
        ColumnBuild &build = *preparation->builds[size_t(column)];
        for (;;) {
            std::vector<Chunk> work;
            {
                const std::lock_guard<std::mutex> lock(build.mutex);
                if (build.queue.empty() || preparation->cancelled) {
                    build.running = false;
                    return;
                }
                work.swap(build.queue);
            }
            for (Chunk &chunk : work) {
                if (preparation->cancelled)
                    break;
                if (!chunk.finish) {
                    addRows(*preparation, &build, chunk);
                    continue;
                }
                finishColumn(&build);
                // Weak: a preparation dropped meanwhile is not freed on the
                // model's thread by this call.
                if (--preparation->unfinished == 0) {
                    {
                        const std::lock_guard<std::mutex> lock(preparation->doneMutex);
                        preparation->finished.notify_all();
                    }
                    QMetaObject::invokeMethod(
                        this,
                        [this, weak = std::weak_ptr<Preparation>(preparation)] {
                            if (const std::shared_ptr<Preparation> current = weak.lock())
                                finishPreparing(current);
                        },
                        Qt::QueuedConnection);
                }
            }
        }
    });
}

void FilterProxyModel::addRows(const Preparation &preparation, ColumnBuild *build, const Chunk &chunk)
{
    ColumnBuild::Made &made = build->made;
    if (!made.collated)
        made.collated = std::make_unique<CollationKeys>(preparation.locale);
    const qsizetype rows = chunk.values.size() / chunk.stride;
    for (qsizetype row = 0; row < rows; ++row) {
        const QVariant &value = chunk.values.at(row * chunk.stride + chunk.offset);
        QString text;
        SortKey key = classify(value, &text);
        if (key.kind == SortKey::Text) {
            int &slot = made.numbers[text]; // the text's number + 1; 0 when new
            if (slot == 0) {
                slot = int(made.distinct.size()) + 1;
                made.distinct.append(text);
                made.collated->add(text);
                made.unordered.push_back(slot - 1);
                // A list's text is shown as it is: shown and folded once.
                if (preparation.list) {
                    const QString shown = SqlTableModel::displayText(value);
                    made.foldedTexts.append(::folded(shown));
                    made.shownTexts.append(shown);
                }
            }
            key.number = slot - 1;
            if (preparation.list) {
                made.keys.push_back(key);
                made.folded.append(made.foldedTexts.at(slot - 1));
                made.shown.append(made.shownTexts.at(slot - 1));
                continue;
            }
        }
        made.keys.push_back(key);
        const QString shown = preparation.list ? SqlTableModel::displayText(value) : chunk.texts.at(row);
        made.folded.append(::folded(shown));
        made.shown.append(shown);
    }
    // New texts join the ordered ones in runs, so that a load of mostly
    // different texts costs about one sort of them, not one per chunk; runs
    // of an eighth keep the last one, sorted once the result is asked for,
    // short.
    if (made.unordered.size() >= std::max<size_t>(4096, made.ordered.size() / 8))
        mergeTexts(build);
}

void FilterProxyModel::mergeTexts(ColumnBuild *build)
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
    enum { None, Ordered, Run } last = None;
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

void FilterProxyModel::finishColumn(ColumnBuild *build)
{
    mergeTexts(build);
    // The keys go on numbering texts: rows may still come after this.
    build->made.result.keys = build->made.keys;
    rankInOrder(build->made.ordered, build->made.sameAsBefore, build->made.distinct, &build->made.result);
}

void FilterProxyModel::waitForPreparation()
{
    // Rows not read yet are read now, whatever the time: the workers are
    // mostly done with the others.
    if (!preparationCurrent())
        return;
    const std::shared_ptr<Preparation> preparation = m_preparation;
    if (!preparation->finishAsked) {
        readRows(-1);
        askFinish();
    }
    {
        std::unique_lock<std::mutex> lock(preparation->doneMutex);
        preparation->finished.wait(lock, [&preparation] { return preparation->unfinished == 0; });
    }
    finishPreparing(preparation);
}

void FilterProxyModel::finishPreparing(const std::shared_ptr<Preparation> &preparation)
{
    if (preparation != m_preparation || !preparation->finishAsked || preparation->unfinished != 0)
        return;
    preparation->finishAsked = false;
    // A pass that waited for the workers reads what they left.
    struct Resume {
        FilterProxyModel *proxy;
        ~Resume()
        {
            if (proxy->m_pass && !proxy->m_sliceTimer.isActive())
                proxy->m_sliceTimer.start();
        }
    } resume{this};
    if (!preparationCurrent()) {
        cancelPreparation();
        schedulePreparation();
        return;
    }
    const int rows = sourceModel()->rowCount();
    if (preparation->rows < rows) {
        // Rows came meanwhile, at the end: read them too and finish again.
        m_prepareTimer.setInterval(0);
        m_prepareTimer.start();
        return;
    }
    m_preparation.reset();
    m_prepareTimer.stop();
    const size_t columns = size_t(preparation->columns);
    if (preparation->sortRole == sortRole()) {
        // The same order as keys built here: a sort shown stays right. The
        // old keys go with the preparation, freed off this thread.
        m_sortKeys.resize(std::max(m_sortKeys.size(), columns));
        for (size_t column = 0; column < columns; ++column)
            std::swap(m_sortKeys[column], preparation->builds[column]->made.result);
    }
    if (preparation->filterRole == filterRole() && m_cache.size() == columns) {
        for (size_t column = 0; column < columns; ++column) {
            ColumnCache &cache = m_cache[column];
            preparation->builds[column]->made.shown.swap(cache.texts);
            preparation->builds[column]->made.folded.swap(cache.keys);
            cache.known.assign(size_t(rows), 3);
        }
    }
    // What the workers made takes long to free: not on this thread, which
    // may hold the last reference to the preparation.
    auto held = std::make_shared<std::vector<ColumnBuild::Made>>();
    for (const std::unique_ptr<ColumnBuild> &build : preparation->builds)
        held->push_back(std::move(build->made));
    QThreadPool::globalInstance()->start([held = std::move(held)]() mutable { held.reset(); });
}

void FilterProxyModel::setExpressionBudget(int milliseconds)
{
    m_budgetMs = qMax(1, milliseconds);
}

void FilterProxyModel::setSourceModel(QAbstractItemModel *source)
{
    for (const QMetaObject::Connection &connection : std::as_const(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
    cancelPass();
    dropCaches();
    m_active = false;
    m_accepted.clear();
    // Made before the base class's own, so that the flags follow the source
    // rows before it asks about them.
    if (source) {
        m_sourceConnections
            << connect(source, &QAbstractItemModel::dataChanged, this, &FilterProxyModel::sourceDataChanged)
            << connect(source, &QAbstractItemModel::rowsInserted, this, &FilterProxyModel::sourceRowsInserted)
            << connect(source, &QAbstractItemModel::rowsRemoved, this, &FilterProxyModel::sourceRowsRemoved)
            << connect(source, &QAbstractItemModel::modelReset, this, &FilterProxyModel::sourceReshaped)
            << connect(source, &QAbstractItemModel::layoutChanged, this, &FilterProxyModel::sourceReshaped)
            << connect(source, &QAbstractItemModel::rowsMoved, this, &FilterProxyModel::sourceReshaped)
            << connect(source, &QAbstractItemModel::columnsInserted, this, [this] {
                   dropCaches();
                   restart();
               })
            << connect(source, &QAbstractItemModel::columnsRemoved, this, [this] {
                   dropCaches();
                   restart();
               })
            << connect(source, &QAbstractItemModel::columnsMoved, this, [this] {
                   dropCaches();
                   restart();
               });
    }
    // Once a list's last rows are in, the workers finish without waiting
    // for a quiet moment.
    if (const auto *list = qobject_cast<const SqlTableModel *>(source))
        m_sourceConnections << connect(list, &SqlTableModel::allRowsRead, this, &FilterProxyModel::finishWhenRead);
    // A table's cells have no parent: a sort need not ask for one.
    m_flatSource = qobject_cast<QAbstractTableModel *>(source) || qobject_cast<QAbstractListModel *>(source);
    QSortFilterProxyModel::setSourceModel(source);
    restart();
    cancelPreparation();
    schedulePreparation();
}

void FilterProxyModel::sort(int column, Qt::SortOrder order)
{
    // Keys the workers have mostly made are not built here again.
    waitForPreparation();
    // The comparisons of this sort read the keys straight, without asking
    // the source about its shape each time.
    QAbstractItemModel *source = sourceModel();
    if (source && m_flatSource && column >= 0 && column < source->columnCount()) {
        const int tieColumn = tieBreakFor(column);
        m_sortKeys.resize(std::max(m_sortKeys.size(), size_t(std::max(column, tieColumn) + 1)));
        m_sorting.keys = &sortKeys(column);
        m_sorting.ties = tieColumn >= 0 ? &sortKeys(tieColumn) : nullptr;
        m_sorting.ascending = order == Qt::AscendingOrder;
    }
    struct Done {
        Sorting *sorting;
        ~Done() { *sorting = Sorting(); }
    } done{&m_sorting};
    QSortFilterProxyModel::sort(column, order);
}

void FilterProxyModel::setTieBreakColumn(int column)
{
    if (column == m_tieBreakColumn)
        return;
    m_tieBreakColumn = column;
    invalidate();
}

void FilterProxyModel::dropSortKeys()
{
    sourceChanged();
    if (m_sortKeys.empty())
        return;
    // Hundreds of thousands of keys take long to free: not on the window's
    // thread.
    auto held = std::make_shared<decltype(m_sortKeys)>();
    held->swap(m_sortKeys);
    QThreadPool::globalInstance()->start([held = std::move(held)]() mutable { held.reset(); });
}

FilterProxyModel::SortKey FilterProxyModel::classify(const QVariant &value, QString *text)
{
    SortKey key;
    if (value.isNull())
        return key;
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        key.kind = SortKey::Number;
        key.number = value.toDouble();
        return key;
    case QMetaType::QDate:
        key.kind = SortKey::Date;
        key.number = double(value.toDate().startOfDay().toMSecsSinceEpoch());
        return key;
    case QMetaType::QDateTime:
        key.kind = SortKey::Date;
        key.number = double(value.toDateTime().toMSecsSinceEpoch());
        return key;
    default:
        break;
    }
    *text = value.toString();
    if (text->isEmpty())
        return key;
    // Dates a driver gives as text: "2024-03-05", maybe with a time.
    if (text->size() >= 10 && text->at(4) == u'-' && text->at(7) == u'-' && text->at(0).isDigit()) {
        const QDateTime when = text->size() == 10
                                   ? QDate::fromString(*text, Qt::ISODate).startOfDay()
                                   : QDateTime::fromString(QString(*text).replace(10, 1, u'T'), Qt::ISODate);
        if (when.isValid()) {
            key.kind = SortKey::Date;
            key.number = double(when.toMSecsSinceEpoch());
            text->clear();
            return key;
        }
    }
    key.kind = SortKey::Text;
    return key;
}

void FilterProxyModel::rankTexts(const QCollator &collator, const QList<QString> &texts, ColumnKeys *column)
{
    // Each distinct text gets one collation key: most columns repeat a few
    // values (a phase, a type, a sponsor).
    std::vector<SortKey> &keys = column->keys;
    QHash<QString, int> index;
    QList<QString> distinct;
    for (size_t row = 0; row < keys.size(); ++row) {
        if (keys[row].kind != SortKey::Text)
            continue;
        const QString &text = texts.at(qsizetype(row));
        auto found = index.constFind(text);
        if (found == index.constEnd()) {
            found = index.insert(text, int(distinct.size()));
            distinct.append(text);
        }
        keys[row].number = found.value();
    }
    index.clear();
    // A column of mostly different texts has its collation keys made in
    // parts, each with a collator of its own.
    const qsizetype parts = distinct.size() > 20000 ? 4 : 1;
    const qsizetype perPart = (distinct.size() + parts - 1) / qMax<qsizetype>(1, parts);
    std::vector<CollationKeys> pieces;
    for (qsizetype part = 0; part < parts; ++part)
        pieces.emplace_back(collator.locale(), collator.numericMode());
    auto makeKeys = [&distinct, &pieces, perPart](qsizetype part) {
        CollationKeys &keys = pieces[size_t(part)];
        const qsizetype end = qMin(distinct.size(), (part + 1) * perPart);
        keys.reserve(int(qMax<qsizetype>(0, end - part * perPart)));
        for (qsizetype i = part * perPart; i < end; ++i)
            keys.add(distinct.at(i));
    };
    inParts(int(parts), makeKeys);
    CollationKeys &collated = pieces.front();
    for (size_t part = 1; part < pieces.size(); ++part)
        collated.append(pieces[part]);
    std::vector<int> order(size_t(distinct.size()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::sort(order.begin(), order.end(), [&collated](int a, int b) { return collated.compare(a, b) < 0; });
    std::vector<char> same(order.size(), 0);
    for (size_t i = 1; i < order.size(); ++i)
        same[i] = collated.compare(order[i - 1], order[i]) == 0;
    rankInOrder(order, same, distinct, column);
}

void FilterProxyModel::rankInOrder(const std::vector<int> &ordered, const std::vector<char> &sameAsBefore,
                                   const QList<QString> &distinct, ColumnKeys *column)
{
    // Texts equal in collation share a rank, kept once in the order.
    std::vector<double> rankOf(distinct.size());
    TextOrder &order = column->order;
    order.texts.clear();
    order.ranks.clear();
    for (size_t i = 0; i < ordered.size(); ++i) {
        const int text = ordered[i];
        if (i == 0 || !sameAsBefore[i]) {
            order.texts.append(distinct.at(text));
            order.ranks.push_back(double(order.ranks.size()));
        }
        rankOf[size_t(text)] = order.ranks.back();
    }
    for (SortKey &key : column->keys) {
        if (key.kind == SortKey::Text)
            key.number = rankOf[size_t(key.number)];
    }
}

FilterProxyModel::SortKey FilterProxyModel::sortKeyOf(int column, const QVariant &value) const
{
    QString text;
    SortKey key = classify(value, &text);
    if (key.kind != SortKey::Text)
        return key;
    // Its place among the column's texts, found by comparing with a few.
    ColumnKeys &keys = m_sortKeys[size_t(column)];
    TextOrder &order = keys.order;
    qsizetype low = 0;
    qsizetype high = order.texts.size();
    while (low < high) {
        const qsizetype middle = (low + high) / 2;
        const int compared = m_collator.compare(text, order.texts.at(middle));
        if (compared == 0) {
            key.number = order.ranks[size_t(middle)];
            return key;
        }
        if (compared < 0)
            high = middle;
        else
            low = middle + 1;
    }
    auto between = [&order, low] {
        if (order.ranks.empty())
            return 0.0;
        if (low == 0)
            return order.ranks.front() - 1;
        if (size_t(low) == order.ranks.size())
            return order.ranks.back() + 1;
        return (order.ranks[size_t(low) - 1] + order.ranks[size_t(low)]) / 2;
    };
    double rank = between();
    const bool roomLeft = low == 0 || order.ranks[size_t(low) - 1] < rank;
    const bool roomRight = size_t(low) == order.ranks.size() || rank < order.ranks[size_t(low)];
    if (!roomLeft || !roomRight) {
        // No room left between two ranks: number them again, in order.
        const std::vector<double> before = order.ranks;
        for (size_t i = 0; i < order.ranks.size(); ++i)
            order.ranks[i] = double(i);
        for (SortKey &cell : keys.keys) {
            if (cell.kind == SortKey::Text)
                cell.number = double(std::lower_bound(before.begin(), before.end(), cell.number) - before.begin());
        }
        rank = between();
    }
    order.texts.insert(low, text);
    order.ranks.insert(order.ranks.begin() + low, rank);
    key.number = rank;
    return key;
}

const std::vector<FilterProxyModel::SortKey> &FilterProxyModel::sortKeys(int column) const
{
    const int rows = sourceModel()->rowCount();
    if (m_sortKeys.size() <= size_t(column))
        m_sortKeys.resize(size_t(column) + 1);
    ColumnKeys &built = m_sortKeys[size_t(column)];
    if (built.keys.size() == size_t(rows))
        return built.keys;
    // Not prepared yet (a short list, or a sort during a load): built here.
    built.keys.clear();
    built.keys.reserve(size_t(rows));
    QList<QString> texts(rows);
    const int role = sortRole();
    for (int row = 0; row < rows; ++row)
        built.keys.push_back(classify(sourceModel()->index(row, column).data(role), &texts[row]));
    rankTexts(m_collator, texts, &built);
    return built.keys;
}

void FilterProxyModel::updateSortKeys(int first, int last, int rowsBefore, int change)
{
    // Keys of rows that came, went or changed, so that one changed row of
    // a long list does not have every key built again.
    const int role = sortRole();
    for (size_t column = 0; column < m_sortKeys.size(); ++column) {
        std::vector<SortKey> &keys = m_sortKeys[column].keys;
        if (keys.size() != size_t(rowsBefore)) {
            m_sortKeys[column] = ColumnKeys();
            continue;
        }
        if (change > 0) {
            // Room first: a new rank may renumber every key of the column.
            keys.insert(keys.begin() + first, size_t(last - first + 1), SortKey());
            for (int row = first; row <= last; ++row) {
                const SortKey key = sortKeyOf(int(column), sourceModel()->index(row, int(column)).data(role));
                m_sortKeys[column].keys[size_t(row)] = key;
            }
        } else if (change < 0) {
            keys.erase(keys.begin() + first, keys.begin() + last + 1);
        } else {
            for (int row = first; row <= last; ++row) {
                const SortKey key = sortKeyOf(int(column), sourceModel()->index(row, int(column)).data(role));
                m_sortKeys[column].keys[size_t(row)] = key;
            }
        }
    }
}

int FilterProxyModel::compareKeys(const SortKey &left, const SortKey &right)
{
    if (left.kind != right.kind)
        return left.kind < right.kind ? -1 : 1;
    if (left.kind == SortKey::Empty)
        return 0;
    return left.number < right.number ? -1 : (right.number < left.number ? 1 : 0);
}

bool FilterProxyModel::sortedBefore(const std::vector<SortKey> &keys, const std::vector<SortKey> *ties,
                                    bool ascending, size_t leftRow, size_t rightRow)
{
    if (leftRow >= keys.size() || rightRow >= keys.size())
        return false;
    const SortKey &left = keys[leftRow];
    const SortKey &right = keys[rightRow];
    const int order = compareKeys(left, right);
    if (order != 0) {
        const bool leftEmpty = left.kind == SortKey::Empty;
        const bool rightEmpty = right.kind == SortKey::Empty;
        // A descending sort asks the other way round; empty stays last.
        if (leftEmpty || rightEmpty)
            return ascending ? rightEmpty : leftEmpty;
        return order < 0;
    }
    // Equal cells in the tie-break order, ascending whatever the direction.
    if (!ties || leftRow >= ties->size() || rightRow >= ties->size())
        return false;
    const int tie = compareKeys((*ties)[leftRow], (*ties)[rightRow]);
    return ascending ? tie < 0 : tie > 0;
}

bool FilterProxyModel::lessThan(const QModelIndex &sourceLeft, const QModelIndex &sourceRight) const
{
    if (m_sorting.keys)
        return sortedBefore(*m_sorting.keys, m_sorting.ties, m_sorting.ascending, size_t(sourceLeft.row()),
                            size_t(sourceRight.row()));
    const int column = sourceLeft.column();
    if (!sourceModel() || column < 0 || (!m_flatSource && sourceLeft.parent().isValid()))
        return QSortFilterProxyModel::lessThan(sourceLeft, sourceRight);
    const int tieColumn = tieBreakFor(column);
    // Room for both first: a second lookup must not move the first's keys.
    m_sortKeys.resize(std::max(m_sortKeys.size(), size_t(std::max(column, tieColumn) + 1)));
    const std::vector<SortKey> &keys = sortKeys(column);
    return sortedBefore(keys, tieColumn >= 0 ? &sortKeys(tieColumn) : nullptr, sortOrder() == Qt::AscendingOrder,
                        size_t(sourceLeft.row()), size_t(sourceRight.row()));
}

int FilterProxyModel::tieBreakFor(int column) const
{
    if (m_tieBreakColumn < 0 || m_tieBreakColumn == column || m_tieBreakColumn >= sourceModel()->columnCount())
        return -1;
    return m_tieBreakColumn;
}

void FilterProxyModel::setFilterText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    restart();
}

void FilterProxyModel::setRegularExpressionMode(bool on)
{
    if (on == m_regexMode)
        return;
    m_regexMode = on;
    restart();
}

bool FilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!m_active || sourceParent.isValid())
        return true;
    return size_t(sourceRow) >= m_accepted.size() || m_accepted[size_t(sourceRow)];
}

QList<int> FilterProxyModel::passColumns() const
{
    const int count = sourceModel() ? sourceModel()->columnCount() : 0;
    QList<int> columns;
    if (filterKeyColumn() < 0) {
        for (int column = 0; column < count; ++column)
            columns << column;
    } else if (filterKeyColumn() < count) {
        columns << filterKeyColumn();
    }
    return columns;
}

void FilterProxyModel::restart()
{
    cancelPass();
    const QList<int> columns = passColumns();
    // No column to look in shows every row, as the base class does.
    if (m_text.isEmpty() || columns.isEmpty()) {
        apply(false, {});
        setState(QString(), false);
        return;
    }
    if (m_regexMode) {
        const QRegularExpression expression(m_text, expressionOptions);
        if (!expression.isValid()) {
            setState(tr("Expression invalide : %1 (caractère %2)")
                         .arg(expression.errorString())
                         .arg(expression.patternErrorOffset() + 1),
                     false);
            return;
        }
    }
    auto pass = std::make_shared<Pass>();
    pass->regex = m_regexMode;
    pass->pattern = m_regexMode ? m_text : folded(m_text);
    pass->columns = columns;
    pass->rows = sourceModel()->rowCount();
    pass->budgetMs = m_budgetMs;
    if (m_cache.size() != size_t(sourceModel()->columnCount()))
        dropCaches();
    for (const int column : columns) {
        ColumnCache &cache = m_cache[size_t(column)];
        if (cache.known.size() != size_t(pass->rows)) {
            cache.texts = QList<QString>(pass->rows);
            cache.keys = QList<QString>(pass->rows);
            cache.known.assign(size_t(pass->rows), 0);
        }
    }
    m_pass = pass;
    setState(QString(), true);
    // Cells the workers are making are not read here again: their result
    // is asked for as soon as every row is read.
    if (preparationCurrent()) {
        m_preparation->finishSoon = true;
        if (!m_preparation->finishAsked) {
            m_prepareTimer.setInterval(0);
            m_prepareTimer.start();
        }
        return;
    }
    m_sliceTimer.start();
}

void FilterProxyModel::readSlice()
{
    const std::shared_ptr<Pass> pass = m_pass;
    if (!pass || pass->matching) {
        m_sliceTimer.stop();
        return;
    }
    QAbstractItemModel *source = sourceModel();
    const int role = filterRole();
    const unsigned char needed = pass->regex ? 1 : 2;
    QElapsedTimer timer;
    timer.start();
    while (pass->nextRow < pass->rows) {
        const int row = pass->nextRow++;
        for (const int column : std::as_const(pass->columns)) {
            ColumnCache &cache = m_cache[size_t(column)];
            unsigned char &known = cache.known[size_t(row)];
            if (known & needed)
                continue;
            if (!(known & 1)) {
                cache.texts[row] = source->index(row, column).data(role).toString();
                known |= 1;
            }
            if (needed == 2) {
                cache.keys[row] = folded(cache.texts.at(row));
                known |= 2;
            }
        }
        if ((row & 15) == 0 && timer.elapsed() >= sliceMs)
            return;
    }
    m_sliceTimer.stop();
    startMatching();
}

void FilterProxyModel::startMatching()
{
    const std::shared_ptr<Pass> pass = m_pass;
    pass->matching = true;
    for (const int column : std::as_const(pass->columns)) {
        const ColumnCache &cache = m_cache[size_t(column)];
        pass->cells << (pass->regex ? cache.texts : cache.keys);
    }
    // The proxy waits for its workers before it goes, so this outlives them.
    m_pool.start([this, pass] {
        QElapsedTimer timer;
        timer.start();
        pass->accepted.assign(size_t(pass->rows), 0);
        std::atomic<bool> tooCostly{false};
        // A long list is matched in parts at once, each with its own
        // expression.
        const int parts = std::clamp(pass->rows / matchedPerPart, 1, maxMatchParts);
        const auto match = [&pass, &timer, &tooCostly, parts](int part) {
            const int begin = int(qint64(pass->rows) * part / parts);
            const int end = int(qint64(pass->rows) * (part + 1) / parts);
            if (!pass->regex) {
                // Column by column: a column's texts lie together in memory.
                const QStringMatcher matcher(pass->pattern);
                for (const QList<QString> &column : std::as_const(pass->cells)) {
                    for (int row = begin; row < end; ++row) {
                        if ((row & 1023) == 0 && pass->cancelled.load(std::memory_order_relaxed))
                            return;
                        if (!pass->accepted[size_t(row)] && matcher.indexIn(QStringView(column.at(row))) >= 0)
                            pass->accepted[size_t(row)] = 1;
                    }
                }
                return;
            }
            const QRegularExpression expression(pass->pattern, expressionOptions);
            for (int row = begin; row < end; ++row) {
                if (pass->cancelled.load(std::memory_order_relaxed) || tooCostly.load(std::memory_order_relaxed))
                    return;
                for (const QList<QString> &column : std::as_const(pass->cells)) {
                    if (expression.match(column.at(row)).hasMatch()) {
                        pass->accepted[size_t(row)] = 1;
                        break;
                    }
                }
                // One match cannot be interrupted, but PCRE2's own match
                // limit ends it (as no match) within tens of ms; the budget
                // bounds the sum of them.
                if (timer.elapsed() > pass->budgetMs) {
                    tooCostly = true;
                    return;
                }
            }
        };
        inParts(parts, match);
        if (pass->cancelled)
            return;
        pass->tooCostly = tooCostly;
        QMetaObject::invokeMethod(this, [this, pass] { finishPass(pass); }, Qt::QueuedConnection);
    });
}

void FilterProxyModel::finishPass(const std::shared_ptr<Pass> &pass)
{
    if (pass != m_pass)
        return;
    m_pass.reset();
    if (pass->tooCostly) {
        setState(tr("Expression trop coûteuse : abandonnée après %1 ms").arg(pass->budgetMs), false);
        return;
    }
    apply(true, std::move(pass->accepted));
    setState(QString(), false);
}

void FilterProxyModel::cancelPass()
{
    m_sliceTimer.stop();
    if (m_pass) {
        m_pass->cancelled = true;
        m_pass.reset();
    }
}

void FilterProxyModel::apply(bool active, std::vector<char> accepted)
{
    const size_t rows = size_t(sourceModel() ? sourceModel()->rowCount() : 0);
    int runs = 0;
    bool inRun = false;
    for (size_t row = 0; row < rows; ++row) {
        const bool before = !m_active || row >= m_accepted.size() || m_accepted[row];
        const bool after = !active || row >= accepted.size() || accepted[row];
        if (before != after && !inRun)
            ++runs;
        inRun = before != after;
    }
    m_active = active;
    m_accepted = std::move(accepted);
    if (runs == 0)
        return;
    if (runs <= maxRunsSignalled)
        invalidateRowsFilter();
    else
        invalidate();
}

void FilterProxyModel::setState(const QString &error, bool filtering)
{
    if (error == m_error && filtering == m_filtering)
        return;
    m_error = error;
    m_filtering = filtering;
    emit filterStateChanged(m_error, m_filtering);
}

void FilterProxyModel::dropCaches()
{
    dropSortKeys();
    // As many texts as cells: freed on another thread too.
    auto held = std::make_shared<std::vector<ColumnCache>>();
    held->swap(m_cache);
    QThreadPool::globalInstance()->start([held = std::move(held)]() mutable { held.reset(); });
    m_cache.resize(size_t(sourceModel() ? sourceModel()->columnCount() : 0));
}

void FilterProxyModel::sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                         const QList<int> &roles)
{
    if (topLeft.parent().isValid())
        return;
    if (roles.isEmpty() || roles.contains(sortRole()) || roles.contains(filterRole()))
        sourceChanged();
    if (roles.isEmpty() || roles.contains(sortRole())) {
        const int rows = sourceModel()->rowCount();
        updateSortKeys(topLeft.row(), bottomRight.row(), rows, 0);
    }
    if (!roles.isEmpty() && !roles.contains(filterRole()))
        return;
    bool filtered = false;
    for (int column = topLeft.column(); column <= bottomRight.column(); ++column) {
        if (size_t(column) >= m_cache.size())
            break;
        filtered = filtered || filterKeyColumn() < 0 || filterKeyColumn() == column;
        ColumnCache &cache = m_cache[size_t(column)];
        for (int row = topLeft.row(); row <= bottomRight.row() && size_t(row) < cache.known.size(); ++row) {
            cache.known[size_t(row)] = 0;
            cache.texts[row].clear();
            cache.keys[row].clear();
        }
    }
    if (filtered && !m_text.isEmpty())
        restart();
}

void FilterProxyModel::sourceRowsInserted(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    const int count = last - first + 1;
    const int rowsBefore = sourceModel()->rowCount() - count;
    // Rows added at the end leave the cells being prepared where they are.
    if (first != rowsBefore)
        sourceChanged();
    if (count > rowsKeyedInPlace) {
        for (size_t column = 0; column < m_sortKeys.size(); ++column) {
            if (int(column) != sortColumn() && int(column) != m_tieBreakColumn)
                m_sortKeys[column] = ColumnKeys();
        }
    }
    updateSortKeys(first, last, rowsBefore, count);
    for (ColumnCache &cache : m_cache) {
        if (cache.known.size() < size_t(first))
            continue;
        cache.texts.insert(first, count, QString());
        cache.keys.insert(first, count, QString());
        cache.known.insert(cache.known.begin() + first, size_t(count), 0);
    }
    // Shown until the pass that follows says otherwise.
    if (m_active && m_accepted.size() >= size_t(first))
        m_accepted.insert(m_accepted.begin() + first, size_t(count), 1);
    if (!m_text.isEmpty())
        restart();
    if (count > rowsKeyedInPlace)
        schedulePreparation();
    handArrivingRows(first, last);
    // New rows are read at once, not after the quiet moment.
    if (m_preparation && !m_preparation->finishAsked && m_prepareTimer.interval() != 0) {
        m_prepareTimer.setInterval(0);
        m_prepareTimer.start();
    }
}

void FilterProxyModel::sourceRowsRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    sourceChanged();
    updateSortKeys(first, last, sourceModel()->rowCount() + last - first + 1, -1);
    for (ColumnCache &cache : m_cache) {
        if (cache.known.size() <= size_t(last))
            continue;
        cache.texts.remove(first, last - first + 1);
        cache.keys.remove(first, last - first + 1);
        cache.known.erase(cache.known.begin() + first, cache.known.begin() + last + 1);
    }
    if (m_accepted.size() > size_t(last))
        m_accepted.erase(m_accepted.begin() + first, m_accepted.begin() + last + 1);
    if (!m_text.isEmpty())
        restart();
}

void FilterProxyModel::sourceReshaped()
{
    // The flags no longer name the same rows: every row shows until the
    // next pass ends.
    dropCaches();
    m_active = false;
    m_accepted.clear();
    restart();
    cancelPreparation();
    schedulePreparation();
}
