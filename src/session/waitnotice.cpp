#include "waitnotice.h"

#include "typeahead.h"
#include "windowwork.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

WaitDialog::WaitDialog(QWidget *parent, const QString &objectName, const QString &title, const QString &button)
    : QProgressDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(title);
    setCancelButtonText(button);
    setRange(0, 0);
    setMinimumDuration(0);
    setAutoClose(false);
    setAutoReset(false);
    setWindowModality(Qt::WindowModal);
    // Given up, the notice stays until its owner ends it: what was waited
    // for may take a moment more to stop.
    disconnect(this, SIGNAL(canceled()), this, SLOT(cancel()));
}

void WaitDialog::setGiveUpOffered(bool offered)
{
    if (offered == m_offered)
        return;
    m_offered = offered;
    if (auto *button = findChild<QPushButton *>()) {
        button->setEnabled(offered);
        if (offered)
            button->setFocus(Qt::OtherFocusReason);
    }
}

bool WaitDialog::holds(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (qobject_cast<const WaitDialog *>(widget))
            return true;
        if (widget->isWindow())
            return false;
    }
    return false;
}

void WaitDialog::reject()
{
    // Escape: as the button, once it may be pressed; the notice stays.
    if (m_offered)
        emit canceled();
}

void WaitDialog::closeEvent(QCloseEvent *event)
{
    event->ignore();
    if (m_offered)
        emit canceled();
}

WaitNotice::WaitNotice(QWidget *parent, const QString &objectName, const QString &title, const QString &text)
    : QObject(parent), m_window(parent), m_objectName(objectName), m_title(title), m_text(text)
{
    // From the start of what waits: the first, brief, tries count.
    m_since.start();
}

WaitNotice::~WaitNotice()
{
    delete m_dialog;
}

bool WaitNotice::wait(int ms, const QSqlError &)
{
    if (m_cancelled)
        return false;
    // What is typed meanwhile goes to the form once the wait is over.
    const TypeAhead::Hold typing(m_window);
    if (!m_dialog && m_since.elapsed() >= showAfterMs) {
        m_dialog = new WaitDialog(m_window, m_objectName, m_title, tr("annuler"));
        connect(m_dialog, &QProgressDialog::canceled, this, [this] {
            m_cancelled = true;
            // What runs meanwhile for it (a reconnection's try) ends too.
            WindowWork::giveUp();
        });
        m_dialog->show();
    }
    if (m_dialog)
        m_dialog->setLabelText(m_text.arg(m_since.elapsed() / 1000));
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    if (m_dialog)
        connect(m_dialog, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
    loop.exec();
    return !m_cancelled;
}
