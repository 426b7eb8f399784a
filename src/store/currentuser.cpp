#include "currentuser.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>

namespace {

// Read from list loads off the GUI thread too.
std::atomic<int> userId{CurrentUser::fallbackId};
QMutex loginMutex;
QString loginName;

} // namespace

int CurrentUser::id()
{
    return userId.load();
}

QString CurrentUser::login()
{
    QMutexLocker locker(&loginMutex);
    return loginName;
}

void CurrentUser::set(int id, const QString &login)
{
    userId.store(id);
    QMutexLocker locker(&loginMutex);
    loginName = login;
}
