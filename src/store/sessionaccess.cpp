/*
 * One process-wide text holds the whole state: empty means writes are allowed, and every access
 * takes the mutex.
 */
#include "sessionaccess.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

// Read by the window's thread and by the workers' transactions.
QMutex accessMutex;
QString reason;

} // namespace

bool SessionAccess::canWrite()
{
    QMutexLocker locker(&accessMutex);
    return reason.isEmpty();
}

QString SessionAccess::readOnlyReason()
{
    QMutexLocker locker(&accessMutex);
    return reason;
}

void SessionAccess::setReadOnly(const QString &why)
{
    QMutexLocker locker(&accessMutex);
    // An empty reason would read as permission to write, so a fixed text replaces it.
    reason = why.isEmpty() ? QStringLiteral("read-only") : why;
}

void SessionAccess::allowWrites()
{
    QMutexLocker locker(&accessMutex);
    reason.clear();
}
