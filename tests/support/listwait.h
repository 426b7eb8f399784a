#ifndef LISTWAIT_H
#define LISTWAIT_H

#include "browse/abstractformtablewidget.h"
#include "list/sqltablemodel.h"

#include <QTableView>
#include <QTest>

#include <algorithm>

// Browsers load their lists on a worker thread: the rows are all there once
// the model says so. Then what a test reads of a browser's list.
inline bool waitForLoad(const SqlTableModel *model, int timeoutMs = 20000)
{
    const bool done = QTest::qWaitFor([model] { return !model->isLoading(); }, timeoutMs);
    if (!done)
        qWarning("the list did not load within %d ms", timeoutMs);
    return done;
}

inline bool waitForLoad(const AbstractFormTableWidget *browser, int timeoutMs = 20000)
{
    return waitForLoad(browser->tableModel(), timeoutMs);
}

// Every list under root: a window, a browser, a form with lists inside.
inline bool waitForLists(const QObject *root, int timeoutMs = 20000)
{
    const bool done = QTest::qWaitFor(
        [root] {
            for (const SqlTableModel *model : root->findChildren<SqlTableModel *>()) {
                if (model->isLoading())
                    return false;
            }
            return true;
        },
        timeoutMs);
    if (!done)
        qWarning("the lists did not load within %d ms", timeoutMs);
    return done;
}

// The ids a browser lists once loaded, in order.
inline QList<int> listedIds(AbstractFormTableWidget *browser)
{
    waitForLists(browser);
    QList<int> ids;
    for (int row = 0; row < browser->tableModel()->rowCount(); ++row)
        ids << browser->tableModel()->index(row, 0).data(SqlTableModel::IdRole).toInt();
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Selects the rows of those ids in a browser's table, as a user would.
inline void selectIds(AbstractFormTableWidget *browser, const QList<int> &ids)
{
    waitForLists(browser);
    auto *table = browser->findChild<QTableView *>("tableView");
    table->clearSelection();
    QAbstractItemModel *shown = table->model();
    for (int row = 0; row < shown->rowCount(); ++row) {
        if (ids.contains(shown->index(row, 0).data(SqlTableModel::IdRole).toInt()))
            table->selectionModel()->select(shown->index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

#endif // LISTWAIT_H
