#ifndef VALUETEXT_H
#define VALUETEXT_H

#include <QDateTime>
#include <QVariant>

// How the values the drivers give read, whatever the engine: the rules of
// times in one place.
class ValueText
{
public:
    // A time stored as UTC wall time (the trail's changed_at, a review's or
    // a question's), as the driver gives it: a QDateTime read in the
    // session's zone, or SQLite's text. Invalid when it is no time.
    static QDateTime utcTime(const QVariant &value);
};

#endif // VALUETEXT_H
