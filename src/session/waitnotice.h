#ifndef WAITNOTICE_H
#define WAITNOTICE_H

#include "store/transactionretry.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QString>

class QCloseEvent;
class QWidget;

// The dialog of a wait, modal to its window: its button gives up, and so do
// Escape and the window's close button once giving up is offered. The
// window's input hold (WindowWork) lets the mouse and the keys reach it.
class WaitDialog : public QProgressDialog
{
    Q_OBJECT
public:
    WaitDialog(QWidget *parent, const QString &objectName, const QString &title, const QString &button);

    bool giveUpOffered() const { return m_offered; }
    // The button enabled, and the focus on it: Space and Enter press it.
    void setGiveUpOffered(bool offered);

    // Whether the widget is one of a wait dialog or inside one.
    static bool holds(const QWidget *widget);

protected:
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_offered = true;
};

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
    QPointer<WaitDialog> m_dialog;
    QElapsedTimer m_since;
    bool m_cancelled = false;
};

#endif // WAITNOTICE_H
