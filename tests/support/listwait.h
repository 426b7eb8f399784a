#ifndef LISTWAIT_H
#define LISTWAIT_H

#include "browse/abstractformtablewidget.h"
#include "browse/sqltablemodel.h"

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

#endif // LISTWAIT_H
