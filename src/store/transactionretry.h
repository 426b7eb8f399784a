#ifndef TRANSACTIONRETRY_H
#define TRANSACTIONRETRY_H

#include <QElapsedTimer>
#include <QSqlError>

// When to run a failed write transaction again, as a whole: only when the
// server rolled it back against another client's (SqlFailure::RolledBack),
// or ended its wait for another's locks, which a second run usually gets
// through. On a Galera cluster that is how two nodes that took the same
// next id or wrote the same record meet, since locks do not span the nodes.
// The pause between runs grows and is jittered, so that the clients that
// met do not meet again in step; the runs are bounded in number and in
// time, after which the caller reports the failure as it would have.
//
//     TransactionRetry retry;
//     while (!runTheTransaction() && retry.again(theError)) {}
//
// A local file that another program is writing (SQLite's busy file) is
// waited for too, when the caller gives a Waiter: it can show the wait and
// let the user give up. Nothing was written then, so a new run is safe.
class TransactionRetry
{
public:
    class Waiter
    {
    public:
        virtual ~Waiter() = default;
        // Waits about ms, `why` being the last refusal; false once the user
        // gave up.
        virtual bool wait(int ms, const QSqlError &why) = 0;
    };

    // Enough for the time below to be the bound: the nodes of a cluster that
    // keep committing one record in turn can make another node's client
    // lose some fifty runs in three seconds before they are done.
    static constexpr int maxAttempts = 100;
    // No new run starts after one that began this long after the first: a
    // lock wait that timed out already took SqlSession::lockWaitSeconds, one
    // that met the statement's bound SqlSession::statementSeconds, and
    // either gets its new run.
    static constexpr int maxSeconds = 12;
    static constexpr int firstPauseMs = 5;
    static constexpr int longestPauseMs = 100;

    // How long a busy file is waited for before the failure is reported.
    static constexpr int maxBusySeconds = 120;
    static constexpr int busyPauseMs = 250;

    explicit TransactionRetry(Waiter *waiter = nullptr);

    // Runs a write as a whole until it ends otherwise than `failed`, or
    // until again() gives up on *error, which the write sets.
    template <typename Outcome, typename Write>
    static Outcome retried(Waiter *waiter, Outcome failed, QSqlError *error, Write write)
    {
        TransactionRetry retry(waiter);
        Outcome outcome = failed;
        do {
            *error = QSqlError();
            outcome = write();
        } while (outcome == failed && retry.again(*error));
        return outcome;
    }

    // After a failed run: whether to run again, having paused first.
    bool again(const QSqlError &error);
    // Runs made so far, the first included.
    int attempts() const { return m_attempts; }

    static bool isRetryable(const QSqlError &error);
    // The pause after the given number of failed runs, for a random
    // fraction in [0, 1): between half and all of a doubling step.
    static int pauseMs(int failedRuns, double fraction);

private:
    int m_attempts = 1;
    QElapsedTimer m_started;
    qint64 m_runStartedMs = 0; // when the latest run began, from the first
    Waiter *m_waiter = nullptr;
};

#endif // TRANSACTIONRETRY_H
