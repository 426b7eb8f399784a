#ifndef FROZENPROCESS_H
#define FROZENPROCESS_H

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <signal.h>

// Stops a process (a server) as a frozen machine would, and returns once
// every one of its threads has stopped: kill() returns before they do, and
// on a loaded machine a server may answer a few more statements meanwhile.
inline bool freezeProcess(qint64 pid, int timeoutMs = 5000)
{
    if (::kill(pid_t(pid), SIGSTOP) != 0)
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    const QString tasks = QString("/proc/%1/task").arg(pid);
    for (;;) {
        bool allStopped = true;
        for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile stat(tasks + "/" + task + "/stat");
            if (!stat.open(QIODevice::ReadOnly))
                continue; // a thread gone meanwhile
            // "tid (name) state ...": the name may hold blanks.
            const QByteArray line = stat.readAll();
            const qsizetype at = line.lastIndexOf(')') + 2;
            const char state = at > 1 && at < line.size() ? line.at(at) : '?';
            if (state != 'T' && state != 't' && state != 'Z' && state != 'X')
                allStopped = false;
        }
        if (allStopped)
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(1);
    }
}

#endif // FROZENPROCESS_H
