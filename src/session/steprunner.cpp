#include "steprunner.h"

#include "reconnector.h"
#include "windowwork.h"

StepRunner::Verdict StepRunner::run(QWidget *window, const Step &step, QSqlError *error, Failure *failure)
{
    Failure unread = Failure::Refused;
    Failure &how = failure ? *failure : unread;
    how = Failure::Refused;
    *error = QSqlError();
    for (int attempt = 0; attempt <= step.reconnections; ++attempt) {
        bool ended = false;
        const WindowWork::Outcome waited = WindowWork::run(window, step.what, [&] { ended = step.run(); });
        const CommitOutcome::Handle handle = !ended && step.unanswered ? step.unanswered() : CommitOutcome::Handle();
        // Given up while the commit was on its way: it may land all the same.
        if (waited == WindowWork::Outcome::GivenUp)
            return handle.isValid() ? Verdict::Unconfirmed : Verdict::GivenUp;
        if (ended)
            return Verdict::Done;
        *error = waited == WindowWork::Outcome::TimedOut && !handle.isValid() && step.silence.isValid()
            ? step.silence
            : step.failure();
        if (handle.isValid()) {
            QSqlError why;
            switch (CommitSettlement::settle(window, handle, step.landed, &why)) {
            case CommitSettlement::Verdict::Landed:
                return Verdict::Landed;
            case CommitSettlement::Verdict::NotLanded:
                // Rolled back with the connection: it runs again.
                if (attempt < step.reconnections)
                    continue;
                return Verdict::Failed;
            case CommitSettlement::Verdict::Pending:
                return Verdict::Unconfirmed;
            case CommitSettlement::Verdict::Failed:
                *error = why;
                how = Failure::Unsettled;
                return Verdict::Failed;
            }
        }
        if (attempt >= step.reconnections || !Reconnector::isLost(*error))
            return Verdict::Failed;
        if (!Reconnector::instance()->restore(window)) {
            how = Failure::Abandoned;
            return Verdict::Failed;
        }
    }
    return Verdict::Failed;
}

bool StepRunner::read(QWidget *window, const QString &what, const std::function<bool(QSqlError *)> &run,
                      QSqlError *error, int reconnections)
{
    bool read = false;
    for (int attempt = 0; attempt <= reconnections; ++attempt) {
        *error = QSqlError();
        WindowWork::run(window, what, [&] { read = run(error); });
        if (read || attempt >= reconnections || !Reconnector::isLost(*error)
            || !Reconnector::instance()->restore(window))
            break;
    }
    return read;
}
