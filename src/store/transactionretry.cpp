#include "transactionretry.h"

#include "logging.h"
#include "sqlfailure.h"

#include <QDebug>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>

TransactionRetry::TransactionRetry(Waiter *waiter) : m_waiter(waiter)
{
    m_started.start();
}

bool TransactionRetry::isRetryable(const QSqlError &error)
{
    // Only servers roll a transaction back against another's, or end a lock
    // wait (55P03, MariaDB's 1205), with codes of their own that no SQLite
    // code shares: a new run usually gets through.
    const SqlFailure::Cause cause = SqlFailure::cause(error, QString());
    if (cause == SqlFailure::RolledBack || (cause == SqlFailure::Busy && error.nativeErrorCode() == "55P03"))
        return true;
    // The statement's bound met (PostgreSQL's 57014, MariaDB's 1969): in a
    // write transaction, whose statements each touch a row or two by key,
    // that is a wait for row locks that one holder after another kept
    // (commits held up by a failover), though no single wait reached the
    // lock bound. A waiter queued behind another one waits on the row's
    // own lock, which PostgreSQL names in no context line.
    const QString code = error.nativeErrorCode();
    return code == "57014" || code == "1969";
}

int TransactionRetry::pauseMs(int failedRuns, double fraction)
{
    const int shift = std::clamp(failedRuns - 1, 0, 16);
    const int step = std::min(longestPauseMs, firstPauseMs << shift);
    const double within = std::clamp(fraction, 0.0, 1.0);
    return std::clamp(int(step / 2 + within * (step - step / 2)), 1, longestPauseMs);
}

bool TransactionRetry::again(const QSqlError &error)
{
    // Only an SQLite file is busy without the server saying more: a
    // server's lock wait has already waited its time.
    if (m_waiter && SqlFailure::defaultEngine() == "sqlite" && SqlFailure::cause(error, "sqlite") == SqlFailure::Busy) {
        if (m_started.elapsed() >= maxBusySeconds * 1000 || !m_waiter->wait(busyPauseMs, error))
            return false;
        ++m_attempts;
        return true;
    }
    if (!isRetryable(error))
        return false;
    if (m_attempts >= maxAttempts || m_runStartedMs >= maxSeconds * 1000) {
        qCDebug(storeLog) << "transaction rolled back by the server" << m_attempts << "times in" << m_started.elapsed()
                          << "ms, given up:" << error.text();
        return false;
    }
    const int pause = pauseMs(m_attempts, QRandomGenerator::global()->generateDouble());
    qCDebug(storeLog) << "transaction rolled back by the server, run" << m_attempts + 1 << "in" << pause
                      << "ms:" << error.text();
    QThread::msleep(pause);
    ++m_attempts;
    m_runStartedMs = m_started.elapsed();
    return true;
}
