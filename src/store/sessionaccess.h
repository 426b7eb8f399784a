#ifndef SESSIONACCESS_H
#define SESSIONACCESS_H

#include <QString>

// Whether this run may write to its database, and why not: a file or
// folder protected against writing, a damaged file opened only to be read,
// a database older than the program until it is upgraded. Screens offer
// no write while it is refused, and a write transaction does not begin.
class SessionAccess
{
public:
    static bool canWrite();
    // The sentence the screens show; empty while writes are allowed.
    static QString readOnlyReason();
    static void setReadOnly(const QString &reason);
    static void allowWrites();
};

#endif // SESSIONACCESS_H
