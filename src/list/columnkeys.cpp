#include "columnkeys.h"

#include "collationkeys.h"
#include "inparts.h"
#include "store/valuetext.h"

#include <QAbstractItemModel>
#include <QHash>

#include <algorithm>
#include <cmath>

SortKey SortKey::of(const QVariant &value, QString *text)
{
    SortKey key;
    if (value.isNull())
        return key;
    // A boolean sorts as its number.
    if (ValueText::isNumber(value) || value.metaType().id() == QMetaType::Bool) {
        key.kind = Number;
        key.number = value.toDouble();
        return key;
    }
    qint64 msecs = 0;
    if (ValueText::sortTime(value, text, &msecs)) {
        key.kind = Date;
        key.number = double(msecs);
        return key;
    }
    if (text->isEmpty())
        return key;
    key.kind = Text;
    return key;
}

int SortKey::compare(const SortKey &left, const SortKey &right)
{
    // The order of the enum decides between kinds: numbers, then dates, then texts, then empty
    // cells.
    if (left.kind != right.kind)
        return left.kind < right.kind ? -1 : 1;
    if (left.kind == Empty)
        return 0;
    return left.number < right.number ? -1 : (right.number < left.number ? 1 : 0);
}

void ColumnKeys::build(const QAbstractItemModel &source, int column, int role, const QCollator &collator)
{
    const int rows = source.rowCount();
    keys.clear();
    ranks.clear();
    keys.reserve(size_t(rows));
    QList<QString> texts(rows);
    for (int row = 0; row < rows; ++row)
        keys.push_back(SortKey::of(source.index(row, column).data(role), &texts[row]));
    rankTexts(collator, texts);
}

void ColumnKeys::rankTexts(const QCollator &collator, const QList<QString> &texts)
{
    // Each distinct text gets one collation key: most columns repeat a few
    // values (a phase, a type, a sponsor).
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
        // A place in distinct for now, not yet a rank: the texts "b", "a", "b" give distinct b, a
        // and the numbers 0, 1, 0.
        keys[row].number = found.value();
    }
    index.clear();
    // A column of mostly different texts has its collation keys made in
    // parts, each with a collator of its own.
    const qsizetype parts = distinct.size() > 20000 ? 4 : 1;
    // Rounded up so that no text is left over: 20001 texts make three parts of 5001 and a last one
    // of 4998.
    const qsizetype perPart = (distinct.size() + parts - 1) / qMax<qsizetype>(1, parts);
    std::vector<CollationKeys> pieces;
    for (qsizetype part = 0; part < parts; ++part)
        pieces.emplace_back(collator.locale(), collator.numericMode());
    auto makeKeys = [&distinct, &pieces, perPart](qsizetype part) {
        CollationKeys &made = pieces[size_t(part)];
        const qsizetype end = qMin(distinct.size(), (part + 1) * perPart);
        made.reserve(int(qMax<qsizetype>(0, end - part * perPart)));
        for (qsizetype i = part * perPart; i < end; ++i)
            made.add(distinct.at(i));
    };
    inParts(int(parts), makeKeys);
    // Joined in the order of the parts, so that key i is again the key of distinct text i, which
    // the sort below relies on.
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
    rankInOrder(order, same, distinct);
}

void ColumnKeys::rankInOrder(const std::vector<int> &ordered, const std::vector<char> &sameAsBefore,
                             const QList<QString> &distinct)
{
    // Texts equal in collation share a rank, kept once in the order.
    std::vector<double> rankOf(distinct.size());
    m_texts.clear();
    m_ranks.clear();
    for (size_t i = 0; i < ordered.size(); ++i) {
        const int text = ordered[i];
        if (i == 0 || !sameAsBefore[i]) {
            m_texts.append(distinct.at(text));
            m_ranks.push_back(double(m_ranks.size()));
        }
        rankOf[size_t(text)] = m_ranks.back();
    }
    // With distinct b, a and the order 1, 0, rankOf holds 1, 0, and the keys numbered 0, 1, 0
    // become 1, 0, 1.
    for (SortKey &key : keys) {
        if (key.kind == SortKey::Text)
            key.number = rankOf[size_t(key.number)];
    }
}

SortKey ColumnKeys::keyOf(const QVariant &value, const QCollator &collator)
{
    QString text;
    SortKey key = SortKey::of(value, &text);
    if (key.kind != SortKey::Text)
        return key;
    // Its place among the column's texts, found by comparing with a few.
    qsizetype low = 0;
    // Texts before low sort before this one and texts from high on sort after it, so without a
    // match low ends as the place to insert.
    qsizetype high = m_texts.size();
    while (low < high) {
        const qsizetype middle = (low + high) / 2;
        const int compared = collator.compare(text, m_texts.at(middle));
        if (compared == 0) {
            key.number = m_ranks[size_t(middle)];
            return key;
        }
        if (compared < 0)
            high = middle;
        else
            low = middle + 1;
    }
    // One less than the first rank, one more than the last, or the middle of two: between 3 and 4
    // it is 3.5. A column without texts starts at 0.
    auto between = [this, low] {
        if (m_ranks.empty())
            return 0.0;
        if (low == 0)
            return m_ranks.front() - 1;
        if (size_t(low) == m_ranks.size())
            return m_ranks.back() + 1;
        return (m_ranks[size_t(low) - 1] + m_ranks[size_t(low)]) / 2;
    };
    double rank = between();
    // Halving the same gap again and again ends with a middle that rounds to one of its
    // neighbours, and two different texts would then share a rank.
    const bool roomLeft = low == 0 || m_ranks[size_t(low) - 1] < rank;
    const bool roomRight = size_t(low) == m_ranks.size() || rank < m_ranks[size_t(low)];
    if (!roomLeft || !roomRight) {
        // No room left between two ranks: number them again, in order.
        const std::vector<double> before = m_ranks;
        for (size_t i = 0; i < m_ranks.size(); ++i)
            m_ranks[i] = double(i);
        for (SortKey &cell : keys) {
            // A cell's new number is the place of its old rank: ranks 0, 0.5, 1 become 0, 1, 2,
            // and a cell at 0.5 gets 1. Only the keys held here are renumbered, not one returned
            // earlier and kept elsewhere.
            if (cell.kind == SortKey::Text)
                cell.number = double(std::lower_bound(before.begin(), before.end(), cell.number) - before.begin());
        }
        rank = between();
    }
    // Text and rank go in at the same place, which keeps the two lists parallel for the next
    // search. Putting the returned key into keys is left to the caller.
    m_texts.insert(low, text);
    m_ranks.insert(m_ranks.begin() + low, rank);
    key.number = rank;
    return key;
}

bool ColumnKeys::sortedBefore(const std::vector<SortKey> &keys, const std::vector<SortKey> *ties, bool ascending,
                              size_t leftRow, size_t rightRow)
{
    if (leftRow >= keys.size() || rightRow >= keys.size())
        return false;
    const SortKey &left = keys[leftRow];
    const SortKey &right = keys[rightRow];
    const int order = SortKey::compare(left, right);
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
    // Turned round for a descending sort too: tie keys 1 and 2 answer false here and true when
    // exchanged, so the reversed order still has 1 first.
    const int tie = SortKey::compare((*ties)[leftRow], (*ties)[rightRow]);
    return ascending ? tie < 0 : tie > 0;
}

void ColumnKeys::makeRanks()
{
    // Most columns hold one kind of whole numbers within a small range:
    // ranked texts, ids, counts. Those are ranked by counting.
    bool oneKind = true;
    SortKey::Kind kind = SortKey::Empty;
    double low = 0;
    double high = -1;
    for (const SortKey &key : keys) {
        if (key.kind == SortKey::Empty)
            continue;
        if (kind == SortKey::Empty) {
            kind = key.kind;
            low = high = key.number;
        }
        if (key.kind != kind || key.number != std::floor(key.number)) {
            oneKind = false;
            break;
        }
        low = std::min(low, key.number);
        high = std::max(high, key.number);
    }
    if (oneKind && high - low < 4.0 * double(keys.size()) + 16) {
        std::vector<int> present(size_t(high - low + 1 > 0 ? high - low + 1 : 0), 0);
        for (const SortKey &key : keys) {
            if (key.kind != SortKey::Empty)
                present[size_t(key.number - low)] = 1;
        }
        int next = 0;
        for (int &value : present)
            value = value ? next++ : -1;
        nonEmptyRanks = next;
        ranks.resize(keys.size());
        bool empty = false;
        for (size_t row = 0; row < keys.size(); ++row) {
            const SortKey &key = keys[row];
            empty = empty || key.kind == SortKey::Empty;
            ranks[row] = key.kind == SortKey::Empty ? nonEmptyRanks : present[size_t(key.number - low)];
        }
        rankCount = nonEmptyRanks + (empty ? 1 : 0);
        return;
    }
    std::vector<int> rows(keys.size());
    for (size_t row = 0; row < rows.size(); ++row)
        rows[row] = int(row);
    std::sort(rows.begin(), rows.end(),
              [this](int left, int right) { return SortKey::compare(keys[size_t(left)], keys[size_t(right)]) < 0; });
    ranks.assign(keys.size(), 0);
    int rank = -1;
    nonEmptyRanks = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const SortKey &key = keys[size_t(rows[i])];
        if (i == 0 || SortKey::compare(keys[size_t(rows[i - 1])], key) != 0) {
            ++rank;
            if (key.kind != SortKey::Empty)
                nonEmptyRanks = rank + 1;
        }
        ranks[size_t(rows[i])] = rank;
    }
    rankCount = rank + 1;
}

namespace {

// rows again, stably, by bucket (below buckets).
template <typename Bucket>
std::vector<int> countingSort(const std::vector<int> &rows, int buckets, const Bucket &bucketOf)
{
    std::vector<int> starts(size_t(buckets) + 1, 0);
    for (const int row : rows)
        ++starts[size_t(bucketOf(row)) + 1];
    for (size_t bucket = 1; bucket < starts.size(); ++bucket)
        starts[bucket] += starts[bucket - 1];
    std::vector<int> sorted(rows.size());
    for (const int row : rows)
        sorted[size_t(starts[size_t(bucketOf(row))]++)] = row;
    return sorted;
}

} // namespace

std::vector<int> ColumnKeys::sortedRows(const ColumnKeys &column, const ColumnKeys *ties, bool ascending)
{
    std::vector<int> rows(column.ranks.size());
    for (size_t row = 0; row < rows.size(); ++row)
        rows[row] = int(row);
    if (ties && ties->ranks.size() == rows.size()) {
        const std::vector<int> &tieRanks = ties->ranks;
        rows = countingSort(rows, ties->rankCount, [&tieRanks](int row) { return tieRanks[size_t(row)]; });
    }
    const std::vector<int> &ranks = column.ranks;
    if (ascending)
        return countingSort(rows, column.rankCount, [&ranks](int row) { return ranks[size_t(row)]; });
    // Reversed but for the empty cells, which stay last.
    const int last = column.nonEmptyRanks - 1;
    return countingSort(rows, column.rankCount, [&ranks, last](int row) {
        const int rank = ranks[size_t(row)];
        return rank <= last ? last - rank : rank;
    });
}
