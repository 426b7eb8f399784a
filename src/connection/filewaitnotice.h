#ifndef FILEWAITNOTICE_H
#define FILEWAITNOTICE_H

#include "store/transactionretry.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class QProgressDialog;
class QWidget;

// Shown while the database file is locked by another program (a copy being
// made, another tool writing): how long the wait lasts, and a way to give
// up. It appears once the wait is felt, and is modal to its window only:
// the window keeps repainting but takes no second command meanwhile.
class FileWaitNotice : public QObject, public TransactionRetry::Waiter
{
    Q_OBJECT
public:
    explicit FileWaitNotice(QWidget *parent);
    ~FileWaitNotice() override;

    bool wait(int ms, const QSqlError &why) override;
    bool cancelled() const { return m_cancelled; }

    // After the connection's own brief wait (SqlSession::windowBusyWaitMs).
    static constexpr int showAfterMs = 300;

private:
    QWidget *m_window;
    QPointer<QProgressDialog> m_dialog;
    QElapsedTimer m_since;
    bool m_cancelled = false;
};

#endif // FILEWAITNOTICE_H
