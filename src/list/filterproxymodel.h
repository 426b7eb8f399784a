#ifndef FILTERPROXYMODEL_H
#define FILTERPROXYMODEL_H

#include "cellpreparation.h"
#include "columnkeys.h"

#include <QAbstractProxyModel>
#include <QCollator>
#include <QList>
#include <QMetaObject>
#include <QPersistentModelIndex>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <memory>
#include <vector>

struct FilterPass;

// The rows of a list whose cell in filterKeyColumn() (every column when -1)
// holds the typed text, filtered without ever blocking the event loop.
//
// By default the text matches literally: a substring, whatever the case and
// the accents ("etude" finds "Étude", "(ancien" is just text; TextFolding).
// In regular expression mode the text is a case-insensitive expression on
// the cell as shown; an invalid one, or one that cannot be evaluated on
// every row within expressionBudget(), is reported by errorText() and not
// applied.
//
// A new text starts a pass (FilterPass): the cells are read in slices of a
// few ms between events, then matched on a worker thread; the rows shown
// change once, when the pass ends. Until then the previous result stays
// (all rows after the source is reset), and a newer text drops the running
// pass.
//
// A change of filterKeyColumn() or filterRole() starts a pass.
//
// A long source's sort keys and folded texts are made on workers as its
// rows arrive (CellPreparation), so that the first sort and the first
// keystroke after a load find them ready; a sort asked for before the
// workers are done waits a moment for their last rows rather than making
// the keys again, and is shown when they are done if that is not enough
// (isSorting()).
//
// Sorting reads sortRole() (ColumnKeys): numbers and dates (also ISO date
// text) by value, other text in French collation, digits by their number;
// empty cells come last in both directions. Equal cells keep the order of
// tieBreakColumn() ascending, when one is set, then the source's.
//
// The window's thread never sorts a long list: the workers that make a
// column's keys also rank them (ColumnKeys::makeRanks), and a sort is two
// counting passes over those ranks, shown in one layout change. Rows that
// come, go or change after it take their place by a binary search. The
// order of every source row is kept, the filter's flags only hide some of
// them: a new filter result is shown without sorting again.
//
// The source is read as a table: its top-level rows, none of their
// children.
class FilterProxyModel : public QAbstractProxyModel
{
    Q_OBJECT
public:
    explicit FilterProxyModel(QObject *parent = nullptr);
    // Waits for a worker in the middle of one match, a few ms at worst.
    ~FilterProxyModel() override;

    QString filterText() const { return m_text; }
    bool isRegularExpressionMode() const { return m_regexMode; }

    // Why the text is not applied, for the user; empty when it is.
    QString errorText() const { return m_error; }
    // True from a new text until its rows are shown or it is refused.
    bool isFiltering() const { return m_filtering; }

    // Longest a pass of a regular expression may match rows before the
    // expression is refused as too costly. 1000 ms unless set.
    int expressionBudget() const { return m_budgetMs; }
    void setExpressionBudget(int milliseconds);

    void setSourceModel(QAbstractItemModel *sourceModel) override;

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // The sort asked for last; -1 while the rows keep the source's order.
    int sortColumn() const { return m_askedColumn; }
    Qt::SortOrder sortOrder() const { return m_askedOrder; }
    // A sort asked for while the workers make its keys is shown once they
    // are done, in one layout change: true until then.
    bool isSorting() const { return m_sortWaiting; }
    int sortRole() const { return m_sortRole; }
    void setSortRole(int role);
    int filterRole() const { return m_filterRole; }
    void setFilterRole(int role);
    // The column the text is looked for in, every one when -1; 0 unless set.
    int filterKeyColumn() const { return m_filterKeyColumn; }
    void setFilterKeyColumn(int column);
    // Sorts and filters every row again.
    void invalidate();

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    int tieBreakColumn() const { return m_tieBreakColumn; }
    void setTieBreakColumn(int column);

public slots:
    void setFilterText(const QString &text);
    void setRegularExpressionMode(bool on);

signals:
    // On every change of errorText() or isFiltering().
    void filterStateChanged(const QString &errorText, bool filtering);
    void sortRoleChanged(int role);
    void filterRoleChanged(int role);

private:
    // The cells of one column as filtered: text and folded key, each read
    // once and kept until the source changes them.
    struct ColumnCache {
        QList<QString> texts;
        QList<QString> keys;
        std::vector<unsigned char> known; // per row: 1 text, 2 key
    };

    const std::vector<SortKey> &sortKeys(int column) const;
    // The column's keys with their ranks, made here when no worker did.
    const ColumnKeys &rankedKeys(int column);
    bool isShown(int sourceRow) const
    {
        return !m_active || size_t(sourceRow) >= m_accepted.size() || m_accepted[size_t(sourceRow)];
    }
    // Whether source row left comes before right in the order asked.
    bool inOrder(int left, int right) const;
    // m_order of every source row, sorted anew from the ranks.
    void sortRows();
    // The column the rows shown are sorted by, -1 when none (or not there).
    int sortedColumn() const
    {
        return sourceModel() && m_sortColumn < sourceModel()->columnCount() ? m_sortColumn : -1;
    }
    // Shows the sort asked for.
    void applySort();
    void sortWhenReady();
    // The rows shown and their places, from m_order and the flags.
    void rebuildShown();
    void rebuildPlaces();
    // Runs change, which may move, show or hide rows (not add or remove
    // source rows), as one layout change that the persistent indexes follow.
    // hint: VerticalSortHint when only the order changes.
    template <typename Change>
    void changeLayout(const Change &change,
                      QAbstractItemModel::LayoutChangeHint hint = QAbstractItemModel::NoLayoutChangeHint);
    // Rows whose sort keys changed take their place again.
    void placeAgain(int first, int last);
    void sourceAboutToBeReset();
    void sourceReset();
    void sourceLayoutAboutToBeChanged();
    void sourceLayoutChanged();
    void sourceRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
    // rowsBefore: the source's rows before the change; change > 0 for rows
    // first..last inserted, < 0 removed, 0 changed.
    void updateSortKeys(int first, int last, int rowsBefore, int change);
    int tieBreakFor(int column) const;
    void dropSortKeys();
    void schedulePreparation();
    void restartPreparation();
    void sourceChanged();
    // What the workers made replaces what this thread would make again.
    void adopt(CellPreparation::Result *result);
    void resumePass();

    void restart();
    void readSlice();
    void startMatching();
    void finishPass(const std::shared_ptr<FilterPass> &pass);
    void cancelPass();
    void apply(bool active, std::vector<char> accepted);
    void setState(const QString &error, bool filtering);
    void dropCaches();
    void sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);
    void sourceRowsInserted(const QModelIndex &parent, int first, int last);
    void sourceRowsRemoved(const QModelIndex &parent, int first, int last);

    QList<int> passColumns() const;

    QString m_text;
    bool m_regexMode = false;
    QString m_error;
    bool m_filtering = false;
    int m_budgetMs = 1000;

    // The result shown: when active, one flag per source row.
    bool m_active = false;
    std::vector<char> m_accepted;

    std::vector<ColumnCache> m_cache; // by source column
    std::shared_ptr<FilterPass> m_pass;
    QTimer m_sliceTimer;
    QThreadPool m_pool;
    QList<QMetaObject::Connection> m_sourceConnections;

    // The sort shown, and the one asked for, which waits for the workers'
    // keys when they are being made.
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    int m_askedColumn = -1;
    Qt::SortOrder m_askedOrder = Qt::AscendingOrder;
    bool m_sortWaiting = false;
    int m_sortRole = Qt::DisplayRole;
    int m_filterRole = Qt::DisplayRole;
    int m_filterKeyColumn = 0;
    // Every source row in the order shown; the rows shown, those of them
    // the filter keeps; per source row, its row in the proxy or -1.
    std::vector<int> m_order;
    std::vector<int> m_shown;
    std::vector<int> m_places;
    // The source's persistent indexes through its own layout change.
    QList<QPersistentModelIndex> m_layoutSources;
    QModelIndexList m_layoutProxies;

    int m_tieBreakColumn = -1;
    QCollator m_collator;
    // Per column, prepared on workers after a load or built on the first
    // comparison, then following the source's changes.
    mutable std::vector<ColumnKeys> m_sortKeys;

    CellPreparation *m_preparation;
};

#endif // FILTERPROXYMODEL_H
