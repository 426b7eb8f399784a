#ifndef STEPRUNNER_H
#define STEPRUNNER_H

#include "commitsettlement.h"

#include <QSqlError>
#include <QString>

#include <functional>

class QWidget;

// One write the window asks for (a save, a delete, a tag, a question's
// step, a review's step), run as each of them is: on the worker with its
// notice and its give-up (WindowWork); once more when the connection went
// and is brought back (a save, while a failover lasts, a few times); and,
// when its commit got no answer, settled with the server before anything
// runs again (CommitSettlement).
class StepRunner
{
public:
    enum class Verdict {
        Done,        // run() came to its end: its own outcome says how
        Landed,      // its commit got no answer, and the server has it
        GivenUp,     // the user stopped waiting: nothing of it was stored
        Failed,      // *error says why; nothing was stored
        Unconfirmed, // the server has not said yet: it may still land
    };

    struct Step {
        QString what; // the notice's words: "Suppression"
        // On the worker: false when it failed, true when it came to its end.
        std::function<bool()> run;
        std::function<QSqlError()> failure;
        // The commit that got no answer when that was the failure.
        std::function<CommitOutcome::Handle()> unanswered;
        // What the database holds tells whether it landed, when the server
        // cannot say (on the worker).
        CommitSettlement::LandedCheck landed;
        // How many times it runs again once the connection is back.
        int reconnections = 1;
        // The failure when the server stayed silent past its bound with no
        // commit on its way; none: the step's own failure.
        QSqlError silence = QSqlError();
    };

    // How a Failed verdict came about, for a caller that tells them apart.
    enum class Failure {
        Refused,   // the step's own failure, or the server's
        Abandoned, // the connection went, and the user gave up bringing it back
        Unsettled, // its commit got no answer and the server could not be asked: it may have landed
    };

    static Verdict run(QWidget *window, const Step &step, QSqlError *error, Failure *failure = nullptr);

    // A read the window asks for, on the worker with its notice; once more
    // for each time the connection went and is brought back. run() says
    // whether it read, and why not in its error. False when it did not.
    static bool read(QWidget *window, const QString &what, const std::function<bool(QSqlError *)> &run,
                     QSqlError *error, int reconnections = 1);
};

#endif // STEPRUNNER_H
