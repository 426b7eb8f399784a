#include "filewaitnotice.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

FileWaitNotice::FileWaitNotice(QWidget *parent)
    : QObject(parent), m_window(parent)
{
    // From the start of what waits: the driver's own brief wait counts.
    m_since.start();
}

FileWaitNotice::~FileWaitNotice()
{
    delete m_dialog;
}

bool FileWaitNotice::wait(int ms, const QSqlError &)
{
    if (m_cancelled)
        return false;
    if (!m_dialog && m_since.elapsed() >= showAfterMs) {
        m_dialog = new QProgressDialog(m_window);
        m_dialog->setObjectName("fileWaitNotice");
        m_dialog->setWindowTitle(tr("Fichier occupé"));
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
        m_dialog->setLabelText(tr("Le fichier est en cours d'écriture par un autre programme… (%1 s)\n"
                                  "Ce qui a été saisi est gardé.")
                                   .arg(m_since.elapsed() / 1000));
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    if (m_dialog)
        connect(m_dialog, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
    loop.exec();
    return !m_cancelled;
}
