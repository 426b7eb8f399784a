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
// is cheaper than a removal or insertion of every run, which costs the
// whole list once per run.
const int maxRunsSignalled = 16;

// Longest a sort waits for the workers finishing its keys before it lets
// the event loop go on, to be shown when they are done.
const int sortWaitMs = 15;

} // namespace

FilterProxyModel::FilterProxyModel(QObject *parent)
    : QAbstractProxyModel(parent), m_collator(QLocale(QLocale::French, QLocale::France)),
      m_preparation(new CellPreparation(QLocale(QLocale::French, QLocale::France), this))
{
    m_collator.setNumericMode(true);
    m_sliceTimer.setInterval(0);
    connect(&m_sliceTimer, &QTimer::timeout, this, &FilterProxyModel::readSlice);
    // A cancelled worker may still be inside one match; the next pass need
    // not wait for it.
    m_pool.setMaxThreadCount(2);
    connect(m_preparation, &CellPreparation::prepared, this, &FilterProxyModel::adopt);
    // A pass that waited for the workers reads what they left.
    connect(m_preparation, &CellPreparation::stopped, this, &FilterProxyModel::resumePass);
    // Later: a cancelled preparation is mostly scheduled again at once.
    connect(m_preparation, &CellPreparation::stopped, this, &FilterProxyModel::sortWhenReady, Qt::QueuedConnection);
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
    if (m_sortWaiting)
        applySort();
}

void FilterProxyModel::setExpressionBudget(int milliseconds)
{
    m_budgetMs = qMax(1, milliseconds);
}

void FilterProxyModel::setSourceModel(QAbstractItemModel *source)
{
    beginResetModel();
    for (const QMetaObject::Connection &connection : std::as_const(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
    cancelPass();
    QAbstractProxyModel::setSourceModel(source);
    dropCaches();
    m_active = false;
    m_accepted.clear();
    if (source) {
        m_sourceConnections
            << connect(source, &QAbstractItemModel::dataChanged, this, &FilterProxyModel::sourceDataChanged)
            << connect(source, &QAbstractItemModel::headerDataChanged, this,
                       [this](Qt::Orientation orientation, int first, int last) {
                           if (orientation == Qt::Horizontal) {
                               emit headerDataChanged(orientation, first, last);
                               return;
                           }
                           // A row's header (its tag) where the row is shown.
                           int firstPlace = -1;
                           int lastPlace = -1;
                           for (int row = std::max(0, first); row <= last && size_t(row) < m_places.size(); ++row) {
                               const int place = m_places[size_t(row)];
                               if (place < 0)
                                   continue;
                               firstPlace = firstPlace < 0 ? place : std::min(firstPlace, place);
                               lastPlace = std::max(lastPlace, place);
                           }
                           if (firstPlace >= 0)
                               emit headerDataChanged(orientation, firstPlace, lastPlace);
                       })
            << connect(source, &QAbstractItemModel::rowsInserted, this, &FilterProxyModel::sourceRowsInserted)
            << connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                       &FilterProxyModel::sourceRowsAboutToBeRemoved)
            << connect(source, &QAbstractItemModel::rowsRemoved, this, &FilterProxyModel::sourceRowsRemoved)
            << connect(source, &QAbstractItemModel::modelAboutToBeReset, this, &FilterProxyModel::sourceAboutToBeReset)
            << connect(source, &QAbstractItemModel::modelReset, this, &FilterProxyModel::sourceReset)
            << connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this,
                       &FilterProxyModel::sourceLayoutAboutToBeChanged)
            << connect(source, &QAbstractItemModel::layoutChanged, this, &FilterProxyModel::sourceLayoutChanged)
            << connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this, &FilterProxyModel::sourceAboutToBeReset)
            << connect(source, &QAbstractItemModel::rowsMoved, this, &FilterProxyModel::sourceReset)
            // As the base class does: no row left, and nothing said, the
            // views going too.
            << connect(source, &QObject::destroyed, this, [this] {
                   cancelPass();
                   m_preparation->cancel();
                   m_order.clear();
                   m_shown.clear();
                   m_places.clear();
                   m_accepted.clear();
                   m_active = false;
               });
        for (auto about : {&QAbstractItemModel::columnsAboutToBeInserted, &QAbstractItemModel::columnsAboutToBeRemoved})
            m_sourceConnections << connect(source, about, this, &FilterProxyModel::sourceAboutToBeReset);
        for (auto done : {&QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
            m_sourceConnections << connect(source, done, this, &FilterProxyModel::sourceReset);
        m_sourceConnections << connect(source, &QAbstractItemModel::columnsAboutToBeMoved, this,
                                       &FilterProxyModel::sourceAboutToBeReset)
                            << connect(source, &QAbstractItemModel::columnsMoved, this, &FilterProxyModel::sourceReset);
    }
    // Once a list's last rows are in, the workers finish without waiting
    // for a quiet moment.
    if (const auto *list = qobject_cast<const SqlTableModel *>(source))
        m_sourceConnections << connect(list, &SqlTableModel::allRowsRead, m_preparation,
                                       [this] { m_preparation->finishSoon(); });
    sortRows();
    rebuildShown();
    endResetModel();
    restart();
    restartPreparation();
}

void FilterProxyModel::setSortRole(int role)
{
    if (role == m_sortRole)
        return;
    m_sortRole = role;
    dropSortKeys();
    restartPreparation();
    emit sortRoleChanged(role);
    invalidate();
}

void FilterProxyModel::setFilterRole(int role)
{
    if (role == m_filterRole)
        return;
    m_filterRole = role;
    dropCaches();
    restartPreparation();
    emit filterRoleChanged(role);
    restart();
}

void FilterProxyModel::setFilterKeyColumn(int column)
{
    if (column == m_filterKeyColumn)
        return;
    m_filterKeyColumn = column;
    restart();
}

void FilterProxyModel::invalidate()
{
    changeLayout([this] {
        sortRows();
        rebuildShown();
    });
}

void FilterProxyModel::sort(int column, Qt::SortOrder order)
{
    const int columns = sourceModel() ? sourceModel()->columnCount() : 0;
    m_askedColumn = column >= 0 ? column : -1;
    m_askedOrder = order;
    // Keys the workers are making are not made here again: the sort is
    // shown when they are done, and they finish without waiting for a
    // quiet moment.
    const int rows = sourceModel() ? sourceModel()->rowCount() : 0;
    const auto ready = [this, rows](int keyColumn) {
        return keyColumn < 0
            || (size_t(keyColumn) < m_sortKeys.size() && m_sortKeys[size_t(keyColumn)].keys.size() == size_t(rows)
                && m_sortKeys[size_t(keyColumn)].ranked());
    };
    if (m_askedColumn >= 0 && m_askedColumn < columns && !(ready(m_askedColumn) && ready(tieBreakFor(m_askedColumn)))
        && m_preparation->isCurrent()) {
        // Mostly done at the end of a load: a moment's wait shows the sort
        // at once. adopt() shows it when the result comes.
        m_sortWaiting = true;
        m_preparation->waitForResult(sortWaitMs);
        return;
    }
    applySort();
}

void FilterProxyModel::applySort()
{
    m_sortWaiting = false;
    m_sortColumn = m_askedColumn;
    m_sortOrder = m_askedOrder;
    changeLayout(
        [this] {
            sortRows();
            rebuildShown();
        },
        QAbstractItemModel::VerticalSortHint);
}

void FilterProxyModel::sortWhenReady()
{
    // Workers stopped without a result, and none runs again: the keys are
    // made here.
    if (m_sortWaiting && !m_preparation->isCurrent())
        applySort();
}

void FilterProxyModel::setTieBreakColumn(int column)
{
    if (column == m_tieBreakColumn)
        return;
    m_tieBreakColumn = column;
    invalidate();
}

const ColumnKeys &FilterProxyModel::rankedKeys(int column)
{
    sortKeys(column);
    ColumnKeys &keys = m_sortKeys[size_t(column)];
    // A short list, a sort during a load or after a change: ranked here.
    if (!keys.ranked())
        keys.makeRanks();
    return keys;
}

void FilterProxyModel::sortRows()
{
    const int rows = sourceModel() ? sourceModel()->rowCount() : 0;
    const int column = sortedColumn();
    if (column < 0) {
        m_order.resize(size_t(rows));
        for (int row = 0; row < rows; ++row)
            m_order[size_t(row)] = row;
        return;
    }
    const int tieColumn = tieBreakFor(column);
    // Room for both first: a second lookup must not move the first's keys.
    m_sortKeys.resize(std::max(m_sortKeys.size(), size_t(std::max(column, tieColumn) + 1)));
    const ColumnKeys &keys = rankedKeys(column);
    const ColumnKeys *ties = tieColumn >= 0 ? &rankedKeys(tieColumn) : nullptr;
    m_order = ColumnKeys::sortedRows(keys, ties, m_sortOrder == Qt::AscendingOrder);
}

bool FilterProxyModel::inOrder(int left, int right) const
{
    if (const int column = sortedColumn(); column >= 0) {
        const std::vector<SortKey> &keys = m_sortKeys[size_t(column)].keys;
        const int tieColumn = tieBreakFor(column);
        const std::vector<SortKey> *ties = tieColumn >= 0 ? &m_sortKeys[size_t(tieColumn)].keys : nullptr;
        // As a comparison sort would ask, the other way round when descending.
        const bool ascending = m_sortOrder == Qt::AscendingOrder;
        const size_t a = size_t(ascending ? left : right);
        const size_t b = size_t(ascending ? right : left);
        if (ColumnKeys::sortedBefore(keys, ties, ascending, a, b))
            return true;
        if (ColumnKeys::sortedBefore(keys, ties, ascending, b, a))
            return false;
    }
    return left < right;
}

void FilterProxyModel::rebuildShown()
{
    m_shown.clear();
    if (!m_active) {
        m_shown = m_order;
    } else {
        m_shown.reserve(m_order.size());
        for (const int row : m_order) {
            if (isShown(row))
                m_shown.push_back(row);
        }
    }
    rebuildPlaces();
}

void FilterProxyModel::rebuildPlaces()
{
    m_places.assign(size_t(sourceModel() ? sourceModel()->rowCount() : 0), -1);
    for (size_t place = 0; place < m_shown.size(); ++place) {
        if (size_t(m_shown[place]) < m_places.size())
            m_places[size_t(m_shown[place])] = int(place);
    }
}

template <typename Change>
void FilterProxyModel::changeLayout(const Change &change, QAbstractItemModel::LayoutChangeHint hint)
{
    emit layoutAboutToBeChanged({}, hint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> sources;
    sources.reserve(size_t(before.size()));
    for (const QModelIndex &index : before)
        sources.push_back(size_t(index.row()) < m_shown.size() ? m_shown[size_t(index.row())] : -1);
    change();
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const int source = sources[size_t(i)];
        const int place = source >= 0 && size_t(source) < m_places.size() ? m_places[size_t(source)] : -1;
        after << (place < 0 ? QModelIndex() : createIndex(place, before.at(i).column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, hint);
}

void FilterProxyModel::placeAgain(int first, int last)
{
    if (sortedColumn() < 0 || m_order.size() != size_t(sourceModel()->rowCount()))
        return;
    std::vector<char> moving(m_order.size(), 0);
    std::vector<int> rows;
    for (int row = first; row <= last; ++row) {
        moving[size_t(row)] = 1;
        rows.push_back(row);
    }
    std::vector<int> order;
    order.reserve(m_order.size());
    for (const int row : m_order) {
        if (!moving[size_t(row)])
            order.push_back(row);
    }
    // One row still between its neighbours stays.
    bool moved = rows.size() > 1;
    for (size_t place = 0, kept = 0; place < m_order.size() && !moved; ++place) {
        const int row = m_order[place];
        if (!moving[size_t(row)]) {
            ++kept;
            continue;
        }
        moved = (kept > 0 && !inOrder(order[kept - 1], row)) || (kept < order.size() && !inOrder(row, order[kept]));
        break;
    }
    if (!moved)
        return;
    std::sort(rows.begin(), rows.end(), [this](int left, int right) { return inOrder(left, right); });
    std::vector<int> merged;
    merged.reserve(m_order.size());
    auto next = order.begin();
    for (const int row : rows) {
        const auto place =
            std::lower_bound(next, order.end(), row, [this](int kept, int placed) { return inOrder(kept, placed); });
        merged.insert(merged.end(), next, place);
        merged.push_back(row);
        next = place;
    }
    merged.insert(merged.end(), next, order.end());
    changeLayout(
        [this, &merged] {
            m_order.swap(merged);
            rebuildShown();
        },
        QAbstractItemModel::VerticalSortHint);
}

QModelIndex FilterProxyModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || size_t(row) >= m_shown.size() || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex FilterProxyModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

QModelIndex FilterProxyModel::sibling(int row, int column, const QModelIndex &) const
{
    return index(row, column);
}

int FilterProxyModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int FilterProxyModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->columnCount();
}

bool FilterProxyModel::hasChildren(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_shown.empty() && columnCount() > 0;
}

QModelIndex FilterProxyModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || !sourceModel() || size_t(proxyIndex.row()) >= m_shown.size())
        return QModelIndex();
    return sourceModel()->index(m_shown[size_t(proxyIndex.row())], proxyIndex.column());
}

QModelIndex FilterProxyModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.parent().isValid() || size_t(sourceIndex.row()) >= m_places.size())
        return QModelIndex();
    const int place = m_places[size_t(sourceIndex.row())];
    return place < 0 ? QModelIndex() : createIndex(place, sourceIndex.column());
}

QVariant FilterProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!sourceModel())
        return QVariant();
    if (orientation == Qt::Horizontal)
        return sourceModel()->headerData(section, orientation, role);
    if (section < 0 || size_t(section) >= m_shown.size())
        return QVariant();
    return sourceModel()->headerData(m_shown[size_t(section)], orientation, role);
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
        ColumnKeys &built = m_sortKeys[column];
        std::vector<SortKey> &keys = built.keys;
        if (keys.size() != size_t(rowsBefore)) {
            built = ColumnKeys();
            continue;
        }
        if (change > 0) {
            // Room first: a new rank may renumber every key of the column.
            keys.insert(keys.begin() + first, size_t(last - first + 1), SortKey());
            built.ranks.clear();
            for (int row = first; row <= last; ++row) {
                const SortKey key = built.keyOf(sourceModel()->index(row, int(column)).data(role), m_collator);
                built.keys[size_t(row)] = key;
            }
        } else if (change < 0) {
            keys.erase(keys.begin() + first, keys.begin() + last + 1);
            // The others keep their order.
            if (built.ranks.size() == size_t(rowsBefore))
                built.ranks.erase(built.ranks.begin() + first, built.ranks.begin() + last + 1);
            else
                built.ranks.clear();
        } else {
            for (int row = first; row <= last; ++row) {
                const SortKey key = built.keyOf(sourceModel()->index(row, int(column)).data(role), m_collator);
                if (SortKey::compare(key, built.keys[size_t(row)]) != 0)
                    built.ranks.clear();
                built.keys[size_t(row)] = key;
            }
        }
    }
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

QList<int> FilterProxyModel::passColumns() const
{
    const int count = sourceModel() ? sourceModel()->columnCount() : 0;
    QList<int> columns;
    if (m_filterKeyColumn < 0) {
        for (int column = 0; column < count; ++column)
            columns << column;
    } else if (m_filterKeyColumn < count) {
        columns << m_filterKeyColumn;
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
            QMetaObject::invokeMethod(
                this, [this, pass] { finishPass(pass); }, Qt::QueuedConnection);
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
    const auto shownAfter = [active, &accepted](int row) {
        return !active || size_t(row) >= accepted.size() || accepted[size_t(row)];
    };
    // Runs of rows that appear or disappear, in the order shown.
    int runs = 0;
    bool inRun = false;
    for (const int row : m_order) {
        const bool changes = isShown(row) != shownAfter(row);
        if (changes && !inRun)
            ++runs;
        inRun = changes;
    }
    if (runs == 0) {
        m_active = active;
        m_accepted = std::move(accepted);
        return;
    }
    if (runs > maxRunsSignalled) {
        changeLayout([&] {
            m_active = active;
            m_accepted = std::move(accepted);
            rebuildShown();
        });
        return;
    }
    // The rows that go first, from the last, then those that come.
    for (size_t end = m_shown.size(); end > 0;) {
        if (shownAfter(m_shown[end - 1])) {
            --end;
            continue;
        }
        size_t begin = end - 1;
        while (begin > 0 && !shownAfter(m_shown[begin - 1]))
            --begin;
        beginRemoveRows(QModelIndex(), int(begin), int(end) - 1);
        m_shown.erase(m_shown.begin() + qsizetype(begin), m_shown.begin() + qsizetype(end));
        rebuildPlaces();
        endRemoveRows();
        end = begin;
    }
    std::vector<char> wasShown(m_places.size(), 0);
    for (const int row : m_shown)
        wasShown[size_t(row)] = 1;
    m_active = active;
    m_accepted = std::move(accepted);
    size_t place = 0;
    for (size_t at = 0; at < m_order.size();) {
        const int row = m_order[at];
        if (!isShown(row)) {
            ++at;
            continue;
        }
        if (wasShown[size_t(row)]) {
            ++at;
            ++place;
            continue;
        }
        std::vector<int> coming;
        while (at < m_order.size() && (!isShown(m_order[at]) || !wasShown[size_t(m_order[at])])) {
            if (isShown(m_order[at]))
                coming.push_back(m_order[at]);
            ++at;
        }
        beginInsertRows(QModelIndex(), int(place), int(place + coming.size()) - 1);
        m_shown.insert(m_shown.begin() + qsizetype(place), coming.begin(), coming.end());
        rebuildPlaces();
        endInsertRows();
        place += coming.size();
    }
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
        const int sorted = sortedColumn();
        const int tieColumn = sorted >= 0 ? tieBreakFor(sorted) : -1;
        const auto covers = [&](int column) { return column >= topLeft.column() && column <= bottomRight.column(); };
        if (sorted >= 0 && (covers(sorted) || (tieColumn >= 0 && covers(tieColumn)))) {
            sortKeys(sorted);
            if (tieColumn >= 0)
                sortKeys(tieColumn);
            placeAgain(topLeft.row(), bottomRight.row());
        }
    }
    // The rows changed, where they are shown now.
    int firstPlace = -1;
    int lastPlace = -1;
    for (int row = topLeft.row(); row <= bottomRight.row() && size_t(row) < m_places.size(); ++row) {
        const int place = m_places[size_t(row)];
        if (place < 0)
            continue;
        firstPlace = firstPlace < 0 ? place : std::min(firstPlace, place);
        lastPlace = std::max(lastPlace, place);
    }
    if (firstPlace >= 0)
        emit dataChanged(index(firstPlace, topLeft.column()), index(lastPlace, bottomRight.column()), roles);
    if (!roles.isEmpty() && !roles.contains(filterRole()))
        return;
    bool filtered = false;
    for (int column = topLeft.column(); column <= bottomRight.column(); ++column) {
        if (size_t(column) >= m_cache.size())
            break;
        filtered = filtered || m_filterKeyColumn < 0 || m_filterKeyColumn == column;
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
        // Freed off this thread, as every key of a long list.
        auto held = std::make_shared<std::vector<ColumnKeys>>();
        for (size_t column = 0; column < m_sortKeys.size(); ++column) {
            if (int(column) != m_sortColumn && int(column) != m_tieBreakColumn && !m_sortKeys[column].keys.empty()) {
                held->push_back(ColumnKeys());
                std::swap(held->back(), m_sortKeys[column]);
            }
        }
        if (!held->empty())
            QThreadPool::globalInstance()->start([held = std::move(held)]() mutable { held.reset(); });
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

    // The rows there were keep their order under their new numbers; the new
    // ones find their places among them.
    for (int &row : m_order)
        row += row >= first ? count : 0;
    for (int &row : m_shown)
        row += row >= first ? count : 0;
    std::vector<int> coming;
    for (int row = first; row <= last; ++row)
        coming.push_back(row);
    std::vector<int> order;
    order.reserve(m_order.size() + coming.size());
    if (sortedColumn() < 0) {
        order.insert(order.end(), m_order.begin(), m_order.begin() + std::min<qsizetype>(first, m_order.size()));
        order.insert(order.end(), coming.begin(), coming.end());
        order.insert(order.end(), m_order.begin() + std::min<qsizetype>(first, m_order.size()), m_order.end());
    } else {
        sortKeys(sortedColumn());
        if (const int tieColumn = tieBreakFor(sortedColumn()); tieColumn >= 0)
            sortKeys(tieColumn);
        std::sort(coming.begin(), coming.end(), [this](int left, int right) { return inOrder(left, right); });
        auto next = m_order.cbegin();
        for (const int row : coming) {
            const auto place = std::lower_bound(next, m_order.cend(), row,
                                                [this](int kept, int placed) { return inOrder(kept, placed); });
            order.insert(order.end(), next, place);
            order.push_back(row);
            next = place;
        }
        order.insert(order.end(), next, m_order.cend());
    }
    m_order.swap(order);
    int runs = 0;
    bool inRun = false;
    for (const int row : m_order) {
        if (!isShown(row))
            continue;
        const bool isNew = row >= first && row <= last;
        runs += isNew && !inRun;
        inRun = isNew;
    }
    if (runs > maxRunsSignalled) {
        changeLayout([this] { rebuildShown(); });
    } else if (runs > 0) {
        rebuildPlaces();
        size_t place = 0;
        for (size_t at = 0; at < m_order.size();) {
            const int row = m_order[at];
            const bool isNew = row >= first && row <= last;
            if (!isShown(row) || !isNew) {
                place += isShown(row);
                ++at;
                continue;
            }
            std::vector<int> run;
            while (at < m_order.size() && (!isShown(m_order[at]) || (m_order[at] >= first && m_order[at] <= last))) {
                if (isShown(m_order[at]))
                    run.push_back(m_order[at]);
                ++at;
            }
            beginInsertRows(QModelIndex(), int(place), int(place + run.size()) - 1);
            m_shown.insert(m_shown.begin() + qsizetype(place), run.begin(), run.end());
            rebuildPlaces();
            endInsertRows();
            place += run.size();
        }
    } else {
        rebuildPlaces();
    }
    if (!m_text.isEmpty())
        restart();
    if (count > rowsKeyedInPlace)
        schedulePreparation();
    m_preparation->rowsArrived(first, last);
}

void FilterProxyModel::sourceRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    // Out of the proxy while the source still has them, as views expect.
    m_order.erase(
        std::remove_if(m_order.begin(), m_order.end(), [first, last](int row) { return row >= first && row <= last; }),
        m_order.end());
    int runs = 0;
    bool inRun = false;
    for (const int row : m_shown) {
        const bool going = row >= first && row <= last;
        runs += going && !inRun;
        inRun = going;
    }
    if (runs > maxRunsSignalled) {
        changeLayout([this] { rebuildShown(); });
        return;
    }
    for (size_t end = m_shown.size(); end > 0;) {
        const auto going = [&](size_t place) { return m_shown[place] >= first && m_shown[place] <= last; };
        if (!going(end - 1)) {
            --end;
            continue;
        }
        size_t begin = end - 1;
        while (begin > 0 && going(begin - 1))
            --begin;
        beginRemoveRows(QModelIndex(), int(begin), int(end) - 1);
        m_shown.erase(m_shown.begin() + qsizetype(begin), m_shown.begin() + qsizetype(end));
        rebuildPlaces();
        endRemoveRows();
        end = begin;
    }
}

void FilterProxyModel::sourceRowsRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    const int count = last - first + 1;
    sourceChanged();
    updateSortKeys(first, last, sourceModel()->rowCount() + count, -1);
    for (ColumnCache &cache : m_cache) {
        if (cache.known.size() <= size_t(last))
            continue;
        cache.texts.remove(first, count);
        cache.keys.remove(first, count);
        cache.known.erase(cache.known.begin() + first, cache.known.begin() + last + 1);
    }
    if (m_accepted.size() > size_t(last))
        m_accepted.erase(m_accepted.begin() + first, m_accepted.begin() + last + 1);
    for (int &row : m_order)
        row -= row > last ? count : 0;
    for (int &row : m_shown)
        row -= row > last ? count : 0;
    rebuildPlaces();
    if (!m_text.isEmpty())
        restart();
}

void FilterProxyModel::sourceAboutToBeReset()
{
    beginResetModel();
}

void FilterProxyModel::sourceReset()
{
    // The flags no longer name the same rows: every row shows until the
    // next pass ends.
    dropCaches();
    m_active = false;
    m_accepted.clear();
    // The first rows are few: the sort asked for is made at once.
    m_sortWaiting = false;
    m_sortColumn = m_askedColumn;
    m_sortOrder = m_askedOrder;
    sortRows();
    rebuildShown();
    endResetModel();
    restart();
    restartPreparation();
}

void FilterProxyModel::sourceLayoutAboutToBeChanged()
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_layoutProxies = persistentIndexList();
    m_layoutSources.clear();
    for (const QModelIndex &index : std::as_const(m_layoutProxies))
        m_layoutSources << QPersistentModelIndex(mapToSource(index));
}

void FilterProxyModel::sourceLayoutChanged()
{
    dropCaches();
    m_active = false;
    m_accepted.clear();
    sortRows();
    rebuildShown();
    QModelIndexList after;
    for (const QPersistentModelIndex &source : std::as_const(m_layoutSources))
        after << mapFromSource(source);
    changePersistentIndexList(m_layoutProxies, after);
    m_layoutProxies.clear();
    m_layoutSources.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    restart();
    restartPreparation();
}
