#ifndef LISTWAIT_H
#define LISTWAIT_H

#include "browse/abstractformtablewidget.h"
#include "list/sqltablemodel.h"

#include <QTest>

// Browsers load their lists on a worker thread: the rows are all there once
// the model says so.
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

#endif // LISTWAIT_H
