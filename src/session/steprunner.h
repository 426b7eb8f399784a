#ifndef STEPRUNNER_H
#define STEPRUNNER_H

#include "commitsettlement.h"

#include <QSqlError>
#include <QString>

#include <functional>

class QWidget;

// One write the window asks for (a delete, a tag, a question's step, a
// review's step), run as each of them is: on the worker with its notice and
// its give-up (WindowWork); once more when the connection went and is
// brought back; and, when its commit got no answer, settled with the
// server before anything runs again (CommitSettlement).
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
    };

    static Verdict run(QWidget *window, const Step &step, QSqlError *error);
};

#endif // STEPRUNNER_H
