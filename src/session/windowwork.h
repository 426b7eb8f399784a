#ifndef WINDOWWORK_H
#define WINDOWWORK_H

#include "store/connectionwatch.h"
#include "store/sqlsession.h"

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

// The window's own database work, run off its thread: for the time of one
// piece of work the default connection belongs to a worker thread, which
// runs the same code the window would have run, while the window keeps
// repainting and takes no input. Once the work lasts, a notice says what is
// being done; after a few seconds it offers to give up. A server that says
// nothing for longer than a statement's bound (ConnectionWatch) is left as
// a lost connection; the work itself may last longer, while the server
// answers. Either way its socket is shut (ConnectionCut), which ends the
// wait at once; the work's transaction does not commit, and the server
// rolls it back.
//
// The work must not touch widgets: the caller reads what it needs before,
// and shows the outcome after. A local file's work runs on the window's
// thread, as ever: waiting for it has a notice of its own (FileWaitNotice).
class WindowWork : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        Done,
        GivenUp,  // the user stopped waiting: nothing of it was stored
        TimedOut, // the server stayed silent: as a lost connection
    };

    // window: where the notice shows; what: "Enregistrement de la fiche",
    // for the notice.
    // boundMs: how long the server may stay silent, a statement's bound by
    // default; longer for a connect through several servers.
    static Outcome run(QWidget *window, const QString &what, const std::function<void()> &work,
                       int boundMs = defaultBoundMs);

    static constexpr int defaultBoundMs = ConnectionWatch::silentBoundMs(SqlSession::statementSeconds);

    // Leaves the piece running now, as its notice's button does: for
    // another notice of the same wait (a reconnection's). Nothing when no
    // piece runs.
    static void giveUp();

    // A piece done within this is waited for without turning the event loop.
    static constexpr int quickWaitMs = 10;
    static constexpr int noticeAfterMs = 300;
    static constexpr int giveUpAfterMs = 3000;

private:
    explicit WindowWork(QObject *parent = nullptr);
};

#endif // WINDOWWORK_H
