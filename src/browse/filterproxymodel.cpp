/*
 * Filters and sorts a table's rows without holding up the window. A new text, mode, column or
 * source change can lead to restart(), which opens a Pass: readSlice() fills a cache of cell texts
 * in short slices on the model's thread, startMatching() hands them to a worker, and finishPass()
 * returns through the event loop to give apply() one flag per row. filterAcceptsRow() merely reads
 * those flags, so the previous result stays on screen while a pass runs. Sorting is separate: it
 * compares keys built once per column and patched as source rows change.
 */
#include "filterproxymodel.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLocale>
#include <QRegularExpression>
#include <QStringView>

#include <atomic>

namespace {

// Longest the event loop waits on one slice of reading cells.
const int sliceMs = 5;

// Above this many runs of rows that appear or disappear, one layout change
// is cheaper than the base class's removal and insertion of every run, which
// costs the whole list once per run.
const int maxRunsSignalled = 16;

// Shared by the check in restart() and the worker's own expression, so what was found valid is
// what runs. With Unicode properties, \w also matches é.
const QRegularExpression::PatternOptions expressionOptions =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;

// What a literal search compares: compatibility decomposition without the
// combining marks, case-folded; so "Étude", "ÉTUDE" and "etude" are equal.
QString folded(const QString &text)
{
    // Plain ASCII has no marks to strip, so one scan spares it the decomposition.
    bool ascii = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return text.toCaseFolded(); // shares the text when nothing changes
    // Form KD splits É into E and a combining accent. Without the marks "Été" is "Ete", which
    // folds to "ete".
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString bare;
    bare.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            bare.append(c);
    }
    return bare.toCaseFolded();
}

} // namespace

// One text being applied: read on the model's thread, matched on a worker,
// which only ever touches this.
struct FilterProxyModel::Pass {
    // Decides what cells holds: texts as read for an expression, folded keys for a literal search.
    bool regex = false;
    QString pattern; // the expression, or the folded text
    QList<int> columns;
    int rows = 0;
    int nextRow = 0; // next row to read
    int budgetMs = 0;
    QList<QList<QString>> cells; // per column: texts or keys, copies of the cache
    // Set on the model's thread while the worker reads it, hence atomic. The other fields change
    // hands when the worker starts and when finishPass() is queued.
    std::atomic<bool> cancelled{false};
    bool tooCostly = false;
    std::vector<char> accepted;
};

FilterProxyModel::FilterProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent), m_collator(QLocale(QLocale::French, QLocale::France))
{
    // Digits compare by value: "Centre 2" comes before "Centre 10".
    m_collator.setNumericMode(true);
    connect(this, &QSortFilterProxyModel::sortRoleChanged, this, [this] {
        dropSortKeys();
        invalidate();
    });
    // An interval of 0 fires once the pending events are handled, so input and painting get their
    // turn between two slices.
    m_sliceTimer.setInterval(0);
    connect(&m_sliceTimer, &QTimer::timeout, this, &FilterProxyModel::readSlice);
    // A cancelled worker may still be inside one match; the next pass need
    // not wait for it.
    m_pool.setMaxThreadCount(2);
    // The handler lives as long as the notifier, which is why it is kept in a member.
    m_columnNotifier = bindableFilterKeyColumn().addNotifier([this] { restart(); });
    connect(this, &QSortFilterProxyModel::filterRoleChanged, this, [this] {
        dropCaches();
        restart();
    });
}

FilterProxyModel::~FilterProxyModel()
{
    // Cancelled first, so that the wait lasts for the match in progress and not for the rest of
    // the rows. The wait is needed because the worker's lambda uses this.
    cancelPass();
    m_pool.waitForDone();
}

void FilterProxyModel::setExpressionBudget(int milliseconds)
{
    // Each pass takes its own copy in restart(), so a new budget counts from the next pass.
    m_budgetMs = qMax(1, milliseconds);
}

void FilterProxyModel::setSourceModel(QAbstractItemModel *source)
{
    for (const QMetaObject::Connection &connection : std::as_const(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
    // A pass reads by row and column number in the old source, so it ends before the source is
    // replaced.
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
                   // Caches and sort keys are found by column number, which may now mean another
                   // column.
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
    QSortFilterProxyModel::setSourceModel(source);
    restart();
}

void FilterProxyModel::setTieBreakColumn(int column)
{
    if (column == m_tieBreakColumn)
        return;
    m_tieBreakColumn = column;
    invalidate();
}

// Both containers go together, since a text key is an index from one into the other. The swap
// leaves the members empty and ready for use at once.
void FilterProxyModel::dropSortKeys()
{
    if (m_textKeys.empty() && m_sortKeys.empty())
        return;
    // Hundreds of thousands of keys take long to free: not on the window's
    // thread.
    auto held = std::make_shared<std::pair<decltype(m_sortKeys), decltype(m_textKeys)>>();
    held->first.swap(m_sortKeys);
    held->second.swap(m_textKeys);
    QThreadPool::globalInstance()->start([held]() mutable { held.reset(); });
}

FilterProxyModel::SortKey FilterProxyModel::sortKeyOf(const QVariant &value) const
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
        // A plain date counts as the start of its day in local time, on the same millisecond scale
        // as a QDateTime, so the two can be mixed in one column.
        key.number = double(value.toDate().startOfDay().toMSecsSinceEpoch());
        return key;
    case QMetaType::QDateTime:
        key.kind = SortKey::Date;
        key.number = double(value.toDateTime().toMSecsSinceEpoch());
        return key;
    default:
        break;
    }
    const QString text = value.toString();
    if (text.isEmpty())
        return key;
    // Dates a driver gives as text: "2024-03-05", maybe with a time.
    if (text.size() >= 10 && text.at(4) == u'-' && text.at(7) == u'-' && text.at(0).isDigit()) {
        // Position 10 holds the separator: "2024-03-05 14:30:00" becomes "2024-03-05T14:30:00" for
        // the ISO parser. Text of this shape that is no date, such as "2024-13-45", comes out
        // invalid and is sorted as text below.
        const QDateTime when = text.size() == 10 ? QDate::fromString(text, Qt::ISODate).startOfDay()
                                                 : QDateTime::fromString(QString(text).replace(10, 1, u'T'), Qt::ISODate);
        if (when.isValid()) {
            key.kind = SortKey::Date;
            key.number = double(when.toMSecsSinceEpoch());
            return key;
        }
    }
    key.kind = SortKey::Text;
    // The key keeps a position in m_textKeys, so entries there must not move until dropSortKeys()
    // empties both.
    key.text = int(m_textKeys.size());
    m_textKeys.push_back(m_collator.sortKey(text));
    return key;
}

// Builds a column's keys at its first comparison, and again when their number differs from the row
// count. The resize can move the lists, so a reference got for one column must not be held across
// a call for another.
const std::vector<FilterProxyModel::SortKey> &FilterProxyModel::sortKeys(int column) const
{
    const int rows = sourceModel()->rowCount();
    if (m_sortKeys.size() <= size_t(column))
        m_sortKeys.resize(size_t(column) + 1);
    std::vector<SortKey> &keys = m_sortKeys[size_t(column)];
    if (keys.size() == size_t(rows))
        return keys;
    keys.clear();
    keys.reserve(size_t(rows));
    const int role = sortRole();
    for (int row = 0; row < rows; ++row)
        keys.push_back(sortKeyOf(sourceModel()->index(row, column).data(role)));
    return keys;
}

// The source already has its new rows here; rowsBefore is the count it had. Only the sign of
// change matters: positive for insertion, negative for removal, 0 for new values in place.
void FilterProxyModel::updateSortKeys(int first, int last, int rowsBefore, int change)
{
    // Keys of rows that came, went or changed, so that one changed row of
    // a long list does not have every key built again.
    const int role = sortRole();
    for (size_t column = 0; column < m_sortKeys.size(); ++column) {
        std::vector<SortKey> &keys = m_sortKeys[column];
        // This column was not built for the rows as they were, so patching would misplace keys.
        // Emptied, it is built whole by sortKeys() when next compared.
        if (keys.size() != size_t(rowsBefore)) {
            keys.clear();
            continue;
        }
        if (change > 0) {
            // Gathered apart and inserted in one go, so the keys behind them move once.
            std::vector<SortKey> added;
            added.reserve(size_t(last - first + 1));
            for (int row = first; row <= last; ++row)
                added.push_back(sortKeyOf(sourceModel()->index(row, int(column)).data(role)));
            keys.insert(keys.begin() + first, added.begin(), added.end());
        } else if (change < 0) {
            keys.erase(keys.begin() + first, keys.begin() + last + 1);
        } else {
            for (int row = first; row <= last; ++row)
                keys[size_t(row)] = sortKeyOf(sourceModel()->index(row, int(column)).data(role));
        }
    }
}

// Negative, zero or positive, as left sorts before, with or after right. Cells of different kinds
// follow the order of the enum, so a column mixing numbers and text sorts in blocks.
int FilterProxyModel::compareCells(int column, int leftRow, int rightRow) const
{
    const std::vector<SortKey> &keys = sortKeys(column);
    if (size_t(leftRow) >= keys.size() || size_t(rightRow) >= keys.size())
        return 0;
    const SortKey &left = keys[size_t(leftRow)];
    const SortKey &right = keys[size_t(rightRow)];
    if (left.kind != right.kind)
        return left.kind < right.kind ? -1 : 1;
    switch (left.kind) {
    case SortKey::Number:
    case SortKey::Date:
        return left.number < right.number ? -1 : (right.number < left.number ? 1 : 0);
    case SortKey::Text:
        return m_textKeys[size_t(left.text)].compare(m_textKeys[size_t(right.text)]);
    default:
        return 0;
    }
}

bool FilterProxyModel::lessThan(const QModelIndex &sourceLeft, const QModelIndex &sourceRight) const
{
    const bool ascending = sortOrder() == Qt::AscendingOrder;
    const int column = sourceLeft.column();
    if (!sourceModel() || column < 0 || sourceLeft.parent().isValid())
        return QSortFilterProxyModel::lessThan(sourceLeft, sourceRight);
    const int order = compareCells(column, sourceLeft.row(), sourceRight.row());
    if (order != 0) {
        const bool leftEmpty = sortKeys(column)[size_t(sourceLeft.row())].kind == SortKey::Empty;
        // Ascending, the pair (5, empty) gives true and (empty, 5) false, so 5 comes first.
        // Descending, the base class asks about (empty, 5) to know whether 5 goes first, and
        // leftEmpty answers true.
        const bool rightEmpty = sortKeys(column)[size_t(sourceRight.row())].kind == SortKey::Empty;
        // A descending sort asks the other way round; empty stays last.
        if (leftEmpty || rightEmpty)
            return ascending ? rightEmpty : leftEmpty;
        return order < 0;
    }
    if (m_tieBreakColumn < 0 || m_tieBreakColumn == column
        || m_tieBreakColumn >= sourceModel()->columnCount())
        return false;
    // Equal cells in the tie-break order, ascending whatever the direction.
    const int tie = compareCells(m_tieBreakColumn, sourceLeft.row(), sourceRight.row());
    // The test is turned round for a descending sort to undo the base class's swapped question:
    // equal cells with tie-break values 3 and 7 stay 3, 7 in both directions.
    return ascending ? tie < 0 : tie > 0;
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

// Called by the base class for each row, so it does no matching. A row beyond the flags is shown,
// as are child rows.
bool FilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!m_active || sourceParent.isValid())
        return true;
    return size_t(sourceRow) >= m_accepted.size() || m_accepted[size_t(sourceRow)];
}

// A negative key column means all columns. One past the last gives an empty list, which restart()
// treats as no filter.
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

// Replaces whatever pass is running. The flags are left alone unless the filter is off, so the
// list keeps its last result while the new pass runs or when the expression is invalid.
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
            // The offset counts from 0 and the message from 1: offset 4 is shown as character 5.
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
    // dropCaches() also gives the cache one entry per column, which the indexing below relies on.
    if (m_cache.size() != size_t(sourceModel()->columnCount()))
        dropCaches();
    for (const int column : columns) {
        ColumnCache &cache = m_cache[size_t(column)];
        // Storage is made for searched columns alone. A cache of the right length is kept, so
        // typing another letter reads no cell again.
        if (cache.known.size() != size_t(pass->rows)) {
            cache.texts = QList<QString>(pass->rows);
            cache.keys = QList<QString>(pass->rows);
            cache.known.assign(size_t(pass->rows), 0);
        }
    }
    m_pass = pass;
    setState(QString(), true);
    m_sliceTimer.start();
}

void FilterProxyModel::readSlice()
{
    const std::shared_ptr<Pass> pass = m_pass;
    if (!pass) {
        m_sliceTimer.stop();
        return;
    }
    QAbstractItemModel *source = sourceModel();
    const int role = filterRole();
    // Bit 1 of known says the text was read, bit 2 that its folded key was made. An expression
    // needs the first, a literal search the second, which is made from the text.
    const unsigned char needed = pass->regex ? 1 : 2;
    QElapsedTimer timer;
    timer.start();
    while (pass->nextRow < pass->rows) {
        // The position is kept in the pass, so the next timer shot goes on where this slice
        // stopped.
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
        // The clock is read once in 16 rows, to keep its cost out of the loop.
        if ((row & 15) == 0 && timer.elapsed() >= sliceMs)
            return;
    }
    m_sliceTimer.stop();
    startMatching();
}

void FilterProxyModel::startMatching()
{
    const std::shared_ptr<Pass> pass = m_pass;
    for (const int column : std::as_const(pass->columns)) {
        // The lists share their data with the cache until one side writes. A later change to the
        // cache then detaches it and leaves the worker's copy as it was.
        const ColumnCache &cache = m_cache[size_t(column)];
        pass->cells << (pass->regex ? cache.texts : cache.keys);
    }
    // The proxy waits for its workers before it goes, so this outlives them.
    m_pool.start([this, pass] {
        QElapsedTimer timer;
        timer.start();
        const QRegularExpression expression(pass->regex ? pass->pattern : QString(), expressionOptions);
        pass->accepted.assign(size_t(pass->rows), 0);
        for (int row = 0; row < pass->rows; ++row) {
            // Nothing is queued for a cancelled pass: its successor, if any, reports instead.
            if (pass->cancelled.load(std::memory_order_relaxed))
                return;
            for (const QList<QString> &column : std::as_const(pass->cells)) {
                const bool match = pass->regex ? expression.match(column.at(row)).hasMatch()
                                               : QStringView(column.at(row)).contains(pass->pattern);
                if (match) {
                    pass->accepted[size_t(row)] = 1;
                    break;
                }
            }
            // One match cannot be interrupted, but PCRE2's own match limit
            // ends it (as no match) within tens of ms; the budget bounds the
            // sum of them.
            if (pass->regex && timer.elapsed() > pass->budgetMs) {
                // The rows left are unflagged, so finishPass() discards these flags rather than
                // hide rows that were never tested.
                pass->tooCostly = true;
                break;
            }
        }
        // Queued, so that finishPass() runs on the model's thread, which owns m_pass and the
        // flags.
        QMetaObject::invokeMethod(this, [this, pass] { finishPass(pass); }, Qt::QueuedConnection);
    });
}

void FilterProxyModel::finishPass(const std::shared_ptr<Pass> &pass)
{
    // A worker may have queued its result just before its pass was cancelled or replaced; such a
    // result is dropped here.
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
        // The worker holds its own reference to the pass, so it can still read the flag after the
        // reset.
        m_pass->cancelled = true;
        m_pass.reset();
    }
}

// Takes the new flags and tells the base class in the cheaper way. A run is a stretch of
// neighbouring rows whose visibility changes: going from 1,1,0,0 to 1,0,1,0 changes rows 1 and 2,
// which is one run.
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
    // Stored before the base class is told, because it calls filterAcceptsRow() at once.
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
    QThreadPool::globalInstance()->start([held]() mutable { held.reset(); });
    // Sized for the source set at this moment. During setSourceModel() that is still the old one,
    // and restart() compares the size again.
    m_cache.resize(size_t(sourceModel() ? sourceModel()->columnCount() : 0));
}

void FilterProxyModel::sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                         const QList<int> &roles)
{
    if (topLeft.parent().isValid())
        return;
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
        // A change in a column that is not searched clears its cached cells but starts no pass.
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
    // With 10 rows and two inserted at 3 and 4, rowCount() is already 12, so 12 - 2 gives the 10
    // that the keys must match.
    updateSortKeys(first, last, sourceModel()->rowCount() - count, count);
    for (ColumnCache &cache : m_cache) {
        if (cache.known.size() < size_t(first))
            continue;
        cache.texts.insert(first, count, QString());
        cache.keys.insert(first, count, QString());
        // Zero marks the new cells as unread; the cells around them keep what was read.
        cache.known.insert(cache.known.begin() + first, size_t(count), 0);
    }
    // Shown until the pass that follows says otherwise.
    if (m_active && m_accepted.size() >= size_t(first))
        m_accepted.insert(m_accepted.begin() + first, size_t(count), 1);
    if (!m_text.isEmpty())
        restart();
}

void FilterProxyModel::sourceRowsRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    // The rows are already gone: 8 left after removing 3 to 4 gives 8 + 4 - 3 + 1, the 10 there
    // were.
    updateSortKeys(first, last, sourceModel()->rowCount() + last - first + 1, -1);
    for (ColumnCache &cache : m_cache) {
        if (cache.known.size() <= size_t(last))
            continue;
        cache.texts.remove(first, last - first + 1);
        cache.keys.remove(first, last - first + 1);
        cache.known.erase(cache.known.begin() + first, cache.known.begin() + last + 1);
    }
    // Later flags move up with their rows, so the base class finds the right ones when it handles
    // the removal next.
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
    // Cleared before restart(), which returns without touching the flags when the expression is
    // invalid.
    m_active = false;
    m_accepted.clear();
    restart();
}
