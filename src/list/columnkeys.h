#ifndef COLUMNKEYS_H
#define COLUMNKEYS_H

#include <QCollator>
#include <QList>
#include <QString>
#include <QVariant>

#include <vector>

class QAbstractItemModel;

// One cell as a list sorts it: its kind first, then its value. Numbers and
// dates (ISO date text too) by value, texts by their rank in collation
// order; empty cells last.
struct SortKey {
    enum Kind : unsigned char {
        Number,
        Date,
        Text,
        Empty
    } kind = Empty;
    double number = 0; // a number, a date's milliseconds or a text's rank

    // The kind and value of a cell; a text's rank is left to the caller,
    // who gets the text in *text.
    static SortKey of(const QVariant &value, QString *text);
    static int compare(const SortKey &left, const SortKey &right);
};

// The sort keys of one column, and its distinct texts in collation order,
// each with its rank: a changed cell finds its rank without the column
// being sorted again.
class ColumnKeys
{
public:
    std::vector<SortKey> keys;
    // Per row, the keys' order as whole numbers: equal keys share one, the
    // empty cells have the last (nonEmptyRanks). Made off the window's
    // thread where it can be, so that a sort there only counts; cleared
    // when a changed key leaves them behind.
    std::vector<int> ranks;
    int nonEmptyRanks = 0;
    int rankCount = 0;

    // Every row of the column, read from the source with role, ranked.
    void build(const QAbstractItemModel &source, int column, int role, const QCollator &collator);
    // Ranks the Text keys from their texts (one per row, empty otherwise).
    void rankTexts(const QCollator &collator, const QList<QString> &texts);
    // Turns the Text keys' numbers in distinct into ranks, from those
    // numbers in collation order and whether each equals the one before.
    void rankInOrder(const std::vector<int> &ordered, const std::vector<char> &sameAsBefore,
                     const QList<QString> &distinct);
    // A value's key in this column; a text not seen yet gets a rank of its
    // own between its neighbours (the column is numbered again when no
    // room is left between two).
    SortKey keyOf(const QVariant &value, const QCollator &collator);

    // Whether leftRow sorts before rightRow: empty cells stay last in both
    // directions, equal cells follow ties ascending when given.
    // Sorts the keys once: the one comparison sort a column needs.
    void makeRanks();
    bool ranked() const { return ranks.size() == keys.size(); }

    // Every row, by rank in the direction asked (empty cells last), equal
    // ranks in the order of ties (ranked, ascending) when given, then by
    // row: two counting passes, no comparison.
    static std::vector<int> sortedRows(const ColumnKeys &column, const ColumnKeys *ties, bool ascending);

    static bool sortedBefore(const std::vector<SortKey> &keys, const std::vector<SortKey> *ties, bool ascending,
                             size_t leftRow, size_t rightRow);

private:
    QList<QString> m_texts;      // distinct texts, in collation order
    std::vector<double> m_ranks; // theirs
};

#endif // COLUMNKEYS_H
