#include "valuetext.h"

#include <QTimeZone>

QDateTime ValueText::utcTime(const QVariant &value)
{
    // Made once: QTimeZone::utc() builds a zone from its name each time.
    static const QTimeZone utc = QTimeZone::utc();
    QDateTime time;
    if (value.metaType().id() == QMetaType::QDateTime) {
        time = value.toDateTime();
        if (!time.isValid())
            return QDateTime();
        // Stored as UTC wall time: the driver's local reading is
        // relabelled, not converted.
        time.setTimeZone(utc);
        return time;
    }
    // Text, as SQLite keeps it and as a write's RETURNING gives it:
    // "2026-12-21 10:42:05.123". Read as UTC at once: a local time made on
    // the way costs a look at the system's zone each.
    const QString text = value.toString().trimmed();
    const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
    const QTime clock = text.size() > 11 ? QTime::fromString(text.mid(11), Qt::ISODateWithMs) : QTime(0, 0);
    if (!day.isValid() || !clock.isValid())
        return QDateTime();
    return QDateTime(day, clock, utc);
}
