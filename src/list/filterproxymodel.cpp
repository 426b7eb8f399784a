#include "filterproxymodel.h"

#include "filterpass.h"
#include "sqltablemodel.h"
#include "textfolding.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace {

// More rows at once than this drop the keys of the columns not sorted on,
// which a preparation then makes off this thread.
const int rowsKeyedInPlace = 256;

// Above this many runs of rows that appear or disappear, one layout change
// is cheaper than the base class's removal and insertion of every run, which
// costs the whole list once per run.
const int maxRunsSignalled = 16;

} // namespace

FilterProxyModel::FilterProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent), m_collator(QLocale(QLocale::French, QLocale::France)),
      m_preparation(new CellPreparation(QLocale(QLocale::French, QLocale::France), this))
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
    connect(m_preparation, &CellPreparation::prepared, this, &FilterProxyModel::adopt);
    // A pass that waited for the workers reads what they left.
    connect(m_preparation, &CellPreparation::stopped, this, &FilterProxyModel::resumePass);
}

FilterProxyModel::~FilterProxyModel()
{
    cancelPass();
    m_pool.waitForDone();
    delete m_preparation;
}

void FilterProxyModel::schedulePreparation()
{
    m_preparation->schedule(sourceModel(), sortRole(), filterRole());
}

void FilterProxyModel::restartPreparation()
{
    m_preparation->cancel();
    schedulePreparation();
}

void FilterProxyModel::sourceChanged()
{
    m_preparation->sourceChanged();
}

void FilterProxyModel::resumePass()
{
    if (m_pass && !m_pass->matching && !m_sliceTimer.isActive())
        m_sliceTimer.start();
}

void FilterProxyModel::adopt(CellPreparation::Result *result)
{
    const size_t columns = result->keys.size();
    if (result->sortRole == sortRole()) {
        // The same order as keys built here: a sort shown stays right. The
        // old keys go with the result, freed off this thread.
        m_sortKeys.resize(std::max(m_sortKeys.size(), columns));
        for (size_t column = 0; column < columns; ++column)
            std::swap(m_sortKeys[column], result->keys[column]);
    }
    if (result->filterRole == filterRole() && m_cache.size() == columns) {
        for (size_t column = 0; column < columns; ++column) {
            ColumnCache &cache = m_cache[column];
            result->shown[column].swap(cache.texts);
            result->folded[column].swap(cache.keys);
            cache.known.assign(size_t(result->rows), 3);
        }
    }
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
        m_sourceConnections << connect(list, &SqlTableModel::allRowsRead, m_preparation,
                                       [this] { m_preparation->finishSoon(); });
    // A table's cells have no parent: a sort need not ask for one.
    m_flatSource = qobject_cast<QAbstractTableModel *>(source) || qobject_cast<QAbstractListModel *>(source);
    QSortFilterProxyModel::setSourceModel(source);
    restart();
    restartPreparation();
}

void FilterProxyModel::sort(int column, Qt::SortOrder order)
{
    // Keys the workers have mostly made are not built here again.
    m_preparation->waitForResult();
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

const std::vector<SortKey> &FilterProxyModel::sortKeys(int column) const
{
    const int rows = sourceModel()->rowCount();
    if (m_sortKeys.size() <= size_t(column))
        m_sortKeys.resize(size_t(column) + 1);
    ColumnKeys &built = m_sortKeys[size_t(column)];
    // Not prepared yet (a short list, or a sort during a load): built here.
    if (built.keys.size() != size_t(rows))
        built.build(*sourceModel(), column, sortRole(), m_collator);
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
                const SortKey key =
                    m_sortKeys[column].keyOf(sourceModel()->index(row, int(column)).data(role), m_collator);
                m_sortKeys[column].keys[size_t(row)] = key;
            }
        } else if (change < 0) {
            keys.erase(keys.begin() + first, keys.begin() + last + 1);
        } else {
            for (int row = first; row <= last; ++row) {
                const SortKey key =
                    m_sortKeys[column].keyOf(sourceModel()->index(row, int(column)).data(role), m_collator);
                m_sortKeys[column].keys[size_t(row)] = key;
            }
        }
    }
}

bool FilterProxyModel::lessThan(const QModelIndex &sourceLeft, const QModelIndex &sourceRight) const
{
    if (m_sorting.keys)
        return ColumnKeys::sortedBefore(*m_sorting.keys, m_sorting.ties, m_sorting.ascending,
                                        size_t(sourceLeft.row()), size_t(sourceRight.row()));
    const int column = sourceLeft.column();
    if (!sourceModel() || column < 0 || (!m_flatSource && sourceLeft.parent().isValid()))
        return QSortFilterProxyModel::lessThan(sourceLeft, sourceRight);
    const int tieColumn = tieBreakFor(column);
    // Room for both first: a second lookup must not move the first's keys.
    m_sortKeys.resize(std::max(m_sortKeys.size(), size_t(std::max(column, tieColumn) + 1)));
    const std::vector<SortKey> &keys = sortKeys(column);
    return ColumnKeys::sortedBefore(keys, tieColumn >= 0 ? &sortKeys(tieColumn) : nullptr,
                                    sortOrder() == Qt::AscendingOrder, size_t(sourceLeft.row()),
                                    size_t(sourceRight.row()));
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
        const QRegularExpression expression(m_text, FilterPass::expressionOptions);
        if (!expression.isValid()) {
            setState(tr("Expression invalide : %1 (caractère %2)")
                         .arg(expression.errorString())
                         .arg(expression.patternErrorOffset() + 1),
                     false);
            return;
        }
    }
    auto pass = std::make_shared<FilterPass>();
    pass->regex = m_regexMode;
    pass->pattern = m_regexMode ? m_text : TextFolding::fold(m_text);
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
    if (m_preparation->finishSoon())
        return;
    m_sliceTimer.start();
}

void FilterProxyModel::readSlice()
{
    const std::shared_ptr<FilterPass> pass = m_pass;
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
                cache.keys[row] = TextFolding::fold(cache.texts.at(row));
                known |= 2;
            }
        }
        if ((row & 15) == 0 && timer.elapsed() >= CellPreparation::sliceMs)
            return;
    }
    m_sliceTimer.stop();
    startMatching();
}

void FilterProxyModel::startMatching()
{
    const std::shared_ptr<FilterPass> pass = m_pass;
    pass->matching = true;
    for (const int column : std::as_const(pass->columns)) {
        const ColumnCache &cache = m_cache[size_t(column)];
        pass->cells << (pass->regex ? cache.texts : cache.keys);
    }
    // The proxy waits for its workers before it goes, so this outlives them.
    m_pool.start([this, pass] {
        if (pass->match())
            QMetaObject::invokeMethod(this, [this, pass] { finishPass(pass); }, Qt::QueuedConnection);
    });
}

void FilterProxyModel::finishPass(const std::shared_ptr<FilterPass> &pass)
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
    m_preparation->rowsArrived(first, last);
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
    restartPreparation();
}
