#include "windowwork.h"

#include "typeahead.h"
#include "waitnotice.h"

#include "store/connectioncut.h"
#include "store/schema.h"
#include "store/serverhosts.h"
#include "store/sqltransaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace {

void spinPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Spent watching for the piece's end before sleeping on it.
constexpr int spinUs = 2000;

// What one piece of work shares between the window's thread and the worker.
struct Piece {
    const std::function<void()> *work = nullptr;
    QSqlDriver *driver = nullptr;
    QThread *home = nullptr;
    std::atomic<bool> abandoned{false};
    // Set under the worker's mutex, read without it too.
    std::atomic<bool> done{false};
    // Under the worker's mutex: the event loop the window waits in, if it
    // came to that.
    QEventLoop *loop = nullptr;
};

// The thread the window's work runs on, one piece at a time. Between pieces
// it sleeps on a condition, not in an event loop: handing a piece over and
// back costs a wake-up each way, no event dispatch on either thread.
class WorkerThread : public QThread
{
public:
    explicit WorkerThread(QObject *parent) : QThread(parent) { setObjectName("cardine-window-work"); }

    ~WorkerThread() override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_one();
        wait();
    }

    void hand(Piece *piece)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_piece = piece;
        }
        m_wake.notify_one();
    }

    bool waitDone(const Piece *piece, int watchUs, int ms)
    {
        // Most pieces end within a few round trips: watched for, they are
        // seen done at once, without the wake-up of a sleeping thread.
        QElapsedTimer spin;
        spin.start();
        while (spin.nsecsElapsed() < watchUs * 1000LL) {
            if (piece->done.load(std::memory_order_acquire))
                return true;
            spinPause();
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_done.wait_for(lock, std::chrono::milliseconds(ms), [piece] { return piece->done.load(); });
    }

    bool isDone(const Piece *piece)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return piece->done;
    }

    // From now on the piece's end quits loop; false when it has ended already.
    bool quitWhenDone(Piece *piece, QEventLoop *loop)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (piece->done)
            return false;
        piece->loop = loop;
        return true;
    }

protected:
    void run() override
    {
        for (;;) {
            Piece *piece = nullptr;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return m_piece || m_quit; });
                if (m_quit)
                    return;
                std::swap(piece, m_piece);
            }
            SqlTransaction::setAbandonFlag(&piece->abandoned);
            (*piece->work)();
            SqlTransaction::setAbandonFlag(nullptr);
            // What the work left for this thread's objects, as an event loop
            // would have delivered it.
            QCoreApplication::sendPostedEvents();
            // Back to the window before it is told: what it does next may read.
            piece->driver->moveToThread(piece->home);
            std::lock_guard<std::mutex> lock(m_mutex);
            // The piece is the window's to drop once done shows: read first.
            // The loop stays, the window leaves it only through the lock.
            QEventLoop *loop = piece->loop;
            piece->done.store(true, std::memory_order_release);
            if (loop)
                QMetaObject::invokeMethod(loop, &QEventLoop::quit, Qt::QueuedConnection);
            m_done.notify_all();
        }
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    Piece *m_piece = nullptr;
    bool m_quit = false;
};

WorkerThread *worker(QCoreApplication *app)
{
    // Ends with the application, which owns it.
    static QPointer<WorkerThread> thread;
    if (!thread) {
        thread = new WorkerThread(app);
        thread->start();
    }
    return thread;
}

bool busy = false;

// The piece running now: giveUp() leaves it.
std::function<void()> *leaveRunning = nullptr;

// What the user does while a piece runs waits, but for the notices of a
// wait: a second click on "save" must not start a second save meanwhile.
// The system hands a press or a key first to the window it lands in, which
// is no widget: a notice's window takes it, and passes it on to the notice's
// widgets, which take it too.
class InputHold : public QObject
{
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
            const bool notices = WaitDialog::holds(widgetOf(watched));
            // A notice takes its keys before any shortcut of the window
            // (Escape there gives up): a shortcut would eat them unused.
            if (notices && event->type() == QEvent::ShortcutOverride)
                event->accept();
            return !notices;
        }
        default:
            return false;
        }
    }

private:
    static QWidget *widgetOf(QObject *watched)
    {
        if (auto *widget = qobject_cast<QWidget *>(watched))
            return widget;
        if (!watched->isWindowType())
            return nullptr;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->windowHandle() == watched)
                return top;
        }
        return nullptr;
    }
};

} // namespace

WindowWork::WindowWork(QObject *parent) : QObject(parent)
{ }

void WindowWork::giveUp()
{
    if (leaveRunning)
        (*leaveRunning)();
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
    const struct Busy {
        Busy() { busy = true; }
        ~Busy() { busy = false; }
    } held;
    WorkerThread *thread = worker(app);
    // Taken before the worker has the connection: what the server last
    // said on it is read from the kernel, never from the driver's state.
    const ConnectionCut::Socket socket = ConnectionCut::socketOf(driver);
    Piece piece;
    piece.work = &work;
    piece.driver = driver;
    piece.home = app->thread();
    QElapsedTimer clock;
    clock.start();
    driver->moveToThread(thread);
    thread->hand(&piece);
    // A short piece is waited for as it is, shorter than a frame: no event
    // loop turn, no timer, nothing that the window had put off runs
    // meanwhile and holds up the piece's end.
    // With one core the watch would hold the worker off it.
    static const int watchUs = QThread::idealThreadCount() > 1 ? spinUs : 0;
    if (thread->waitDone(&piece, watchUs, quickWaitMs))
        return Outcome::Done;
    QEventLoop loop;
    if (!thread->quitWhenDone(&piece, &loop))
        return Outcome::Done;

    InputHold hold;
    app->installEventFilter(&hold);
    // Typing is kept for the form, not held back with the rest.
    const TypeAhead::Hold typing(window);
    Outcome outcome = Outcome::Done;
    std::unique_ptr<WaitDialog> notice;
    const bool withWidgets = qobject_cast<QApplication *>(app) != nullptr;
    QTimer tick;
    tick.setInterval(50);
    // Given up or silent for too long: the socket shut, the piece ends at
    // once, its transaction uncommitted.
    const auto leave = [&](Outcome why) {
        if (outcome != Outcome::Done)
            return;
        outcome = why;
        piece.abandoned = true;
        ConnectionCut::cut(driver);
    };
    std::function<void()> giveUpNow = [&] { leave(Outcome::GivenUp); };
    std::function<void()> *const outer = std::exchange(leaveRunning, &giveUpNow);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (thread->isDone(&piece)) {
            loop.quit();
            return;
        }
        const qint64 waited = clock.elapsed();
        // The bound is on the server's silence: a piece of several
        // statements, or runs of one transaction, lasts as long as the
        // server answers each in time. A socket that is no longer the one
        // taken (a reconnection) or says nothing of its traffic counts the
        // whole piece.
        ConnectionCut::Traffic traffic;
        const qint64 silent = ConnectionCut::traffic(socket, &traffic) ? traffic.quietMs() : waited;
        if (silent >= boundMs && outcome == Outcome::Done) {
            // The next connection goes to another server first.
            ServerHosts::noteSilent(db);
            leave(Outcome::TimedOut);
        }
        // A process without widgets (a tool, a bench) waits unseen.
        if (!notice && waited >= noticeAfterMs && withWidgets) {
            notice = std::make_unique<WaitDialog>(window, "windowWorkNotice", tr("Attente du serveur"),
                                                  tr("ne plus attendre"));
            notice->setProperty("cardineWaitNotice", true);
            notice->setGiveUpOffered(false);
            QObject::connect(notice.get(), &QProgressDialog::canceled, &loop, [&] { giveUpNow(); });
            notice->show();
        }
        if (notice) {
            // A connection still being made has no socket to shut yet: it
            // ends with its connect timeout.
            if (outcome == Outcome::GivenUp)
                notice->setLabelText(
                    tr("%1 : abandon… (%2 s)\nCe qui a été saisi est gardé.").arg(what).arg(waited / 1000));
            else
                notice->setLabelText(tr("%1… (%2 s)\nCe qui a été saisi est gardé.").arg(what).arg(waited / 1000));
            notice->setGiveUpOffered(waited >= giveUpAfterMs && outcome == Outcome::Done);
        }
    });
    tick.start();
    // The window repaints meanwhile.
    while (!thread->isDone(&piece))
        loop.exec();
    tick.stop();
    leaveRunning = outer;
    app->removeEventFilter(&hold);
    notice.reset();
    return outcome;
}
