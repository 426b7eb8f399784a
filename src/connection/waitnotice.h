#ifndef WAITNOTICE_H
#define WAITNOTICE_H

#include "store/transactionretry.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

// A wait the user is shown, once it is felt: what is awaited, for how long
// so far, and a way to give up. Modal to its window only: the window keeps
// repainting but takes no second command meanwhile. The subclasses say
// what is awaited.
class WaitNotice : public QObject, public TransactionRetry::Waiter
{
    Q_OBJECT
public:
    ~WaitNotice() override;

    // Waits about ms, showing the notice once the wait has lasted
    // showAfterMs since the object was made; false once the user gave up.
    bool wait(int ms, const QSqlError &why) override;
    bool cancelled() const { return m_cancelled; }
    qint64 waitedMs() const { return m_since.elapsed(); }

    static constexpr int showAfterMs = 300;

protected:
    // text holds %1 for the seconds waited.
    WaitNotice(QWidget *parent, const QString &objectName, const QString &title, const QString &text);

private:
    QWidget *m_window;
    QString m_objectName;
    QString m_title;
    QString m_text;
    QPointer<QProgressDialog> m_dialog;
    QElapsedTimer m_since;
    bool m_cancelled = false;
};

#endif // WAITNOTICE_H
