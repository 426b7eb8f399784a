#include "waitnotice.h"

#include "typeahead.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

WaitNotice::WaitNotice(QWidget *parent, const QString &objectName, const QString &title, const QString &text)
    : QObject(parent), m_window(parent), m_objectName(objectName), m_title(title), m_text(text)
{
    // From the start of what waits: the first, brief, tries count.
    m_since.start();
}

WaitNotice::~WaitNotice()
{
    // The window may already have destroyed its child dialog; the QPointer is then null and
    // nothing happens.
    delete m_dialog;
}

bool WaitNotice::wait(int ms, const QSqlError &)
{
    if (m_cancelled)
        return false;
    // What is typed meanwhile goes to the form once the wait is over.
    const TypeAhead::Hold typing(m_window);
    if (!m_dialog && m_since.elapsed() >= showAfterMs) {
        m_dialog = new QProgressDialog(m_window);
        m_dialog->setObjectName(m_objectName);
        m_dialog->setWindowTitle(m_title);
        m_dialog->setCancelButtonText(tr("annuler"));
        m_dialog->setRange(0, 0);
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->setWindowModality(Qt::WindowModal);
        connect(m_dialog, &QProgressDialog::canceled, this, [this] { m_cancelled = true; });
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
