#include "windowwork.h"

#include "store/connectioncut.h"
#include "store/schema.h"
#include "store/serverhosts.h"
#include "store/sqltransaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

namespace {

// The thread the window's work runs on, one piece at a time.
struct Worker {
    QThread *thread = nullptr;
    QObject *receiver = nullptr;
};

Worker &worker()
{
    static Worker worker;
    if (!worker.thread) {
        // Lives as long as the program; ended with it.
        worker.thread = new QThread;
        worker.thread->setObjectName("cardine-window-work");
        worker.receiver = new QObject;
        worker.receiver->moveToThread(worker.thread);
        worker.thread->start();
    }
    return worker;
}

bool busy = false;

struct Piece {
    std::atomic<bool> done{false};
    std::atomic<bool> abandoned{false};
};

// What the user does while a piece runs waits, but for the notice's button:
// a second click on "save" must not start a second save meanwhile.
class InputHold : public QObject
{
public:
    QPointer<QWidget> notice;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel: {
            auto *widget = qobject_cast<QWidget *>(watched);
            return !(notice && widget && (widget == notice || notice->isAncestorOf(widget)));
        }
        default:
            return false;
        }
    }
};

} // namespace

WindowWork::WindowWork(QObject *parent)
    : QObject(parent)
{
}

WindowWork::Outcome WindowWork::run(QWidget *window, const QString &what, const std::function<void()> &work,
                                    int boundMs)
{
    QCoreApplication *app = QCoreApplication::instance();
    // Not from the window's thread (a piece of work run inside another):
    // it runs where it is.
    if (!app || QThread::currentThread() != app->thread()) {
        work();
        return Outcome::Done;
    }
    // One piece at a time: a second one, from an event handled meanwhile,
    // waits for the first.
    while (busy)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents, 20);
    QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    QSqlDriver *driver = db.isValid() ? db.driver() : nullptr;
    if (!driver || Schema::engineForDriver(db.driverName()) == "sqlite") {
        work();
        return Outcome::Done;
    }
    busy = true;
    QThread *windowThread = app->thread();
    auto piece = std::make_shared<Piece>();
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    driver->moveToThread(worker().thread);
    QMetaObject::invokeMethod(worker().receiver, [piece, work, driver, windowThread, waiting] {
        SqlTransaction::setAbandonFlag(&piece->abandoned);
        work();
        SqlTransaction::setAbandonFlag(nullptr);
        // Back to the window before it is told: what it does next may read.
        driver->moveToThread(windowThread);
        piece->done = true;
        QMetaObject::invokeMethod(waiting, &QEventLoop::quit, Qt::QueuedConnection);
    });

    InputHold hold;
    app->installEventFilter(&hold);
    QElapsedTimer clock;
    clock.start();
    Outcome outcome = Outcome::Done;
    std::unique_ptr<QProgressDialog> notice;
    const bool withWidgets = qobject_cast<QApplication *>(app) != nullptr;
    QTimer tick;
    tick.setInterval(50);
    // Given up or silent for too long: the socket shut, the piece ends at
    // once, its transaction uncommitted.
    const auto leave = [&](Outcome why) {
        if (outcome != Outcome::Done)
            return;
        outcome = why;
        piece->abandoned = true;
        ConnectionCut::cut(driver);
    };
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (piece->done) {
            loop.quit();
            return;
        }
        const qint64 waited = clock.elapsed();
        if (waited >= boundMs && outcome == Outcome::Done) {
            // The next connection goes to another server first.
            ServerHosts::noteSilent(db);
            leave(Outcome::TimedOut);
        }
        // A process without widgets (a tool, a bench) waits unseen.
        if (!notice && waited >= noticeAfterMs && withWidgets) {
            notice = std::make_unique<QProgressDialog>(window);
            notice->setObjectName("windowWorkNotice");
            notice->setProperty("cardineWaitNotice", true);
            notice->setWindowTitle(tr("Attente du serveur"));
            notice->setRange(0, 0);
            notice->setMinimumDuration(0);
            notice->setAutoClose(false);
            notice->setAutoReset(false);
            notice->setWindowModality(Qt::WindowModal);
            notice->setCancelButtonText(tr("ne plus attendre"));
            QObject::connect(notice.get(), &QProgressDialog::canceled, &loop, [&] { leave(Outcome::GivenUp); });
            hold.notice = notice.get();
            notice->show();
        }
        if (notice) {
            notice->setLabelText(tr("%1… (%2 s)\nCe qui a été saisi est gardé.").arg(what).arg(waited / 1000));
            if (auto *button = notice->findChild<QPushButton *>())
                button->setEnabled(waited >= giveUpAfterMs && outcome == Outcome::Done);
        }
    });
    tick.start();
    // The window repaints meanwhile.
    while (!piece->done)
        loop.exec();
    tick.stop();
    app->removeEventFilter(&hold);
    notice.reset();
    busy = false;
    return outcome;
}
