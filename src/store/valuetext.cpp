#include "valuetext.h"

#include <QTimeZone>

QString ValueText::comparisonText(const QVariant &value)
{
    // A form's dates are days: a driver's day-and-time compares by its day.
    return formText(value, false);
}

QString ValueText::trailText(const QVariant &value)
{
    return formText(value, true);
}

QString ValueText::formText(const QVariant &value, bool withTime)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return dayText(value.toDate());
    case QMetaType::QDateTime:
        return withTime ? timeText(value.toDateTime()) : dayText(value.toDateTime().date());
    case QMetaType::Bool:
        return boolText(value.toBool());
    default:
        return value.toString();
    }
}

QString ValueText::csvText(const QVariant &value, bool *isText)
{
    *isText = false;
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return dayText(value.toDate());
    case QMetaType::QTime:
        return value.toTime().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return timeText(value.toDateTime());
    default:
        break;
    }
    *isText = !isNumber(value);
    return value.toString();
}

bool ValueText::sortTime(const QVariant &value, QString *text, qint64 *msecs)
{
    // A server's null date is as much no moment as SQLite's.
    if (value.isNull()) {
        text->clear();
        return false;
    }
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        *msecs = value.toDate().startOfDay().toMSecsSinceEpoch();
        return true;
    case QMetaType::QDateTime:
        *msecs = value.toDateTime().toMSecsSinceEpoch();
        return true;
    default:
        break;
    }
    *text = value.toString();
    const QDateTime when = textMoment(*text);
    if (!when.isValid())
        return false;
    *msecs = when.toMSecsSinceEpoch();
    text->clear();
    return true;
}

QDate ValueText::dayOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QDate();
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate();
    case QMetaType::QDateTime:
        return value.toDateTime().date();
    default:
        return textDay(value.toString());
    }
}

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
    const QDate day = textDay(text);
    const QTime clock = text.size() > 11 ? QTime::fromString(text.mid(11), Qt::ISODateWithMs) : QTime(0, 0);
    if (!day.isValid() || !clock.isValid())
        return QDateTime();
    return QDateTime(day, clock, utc);
}

QString ValueText::dayText(const QDate &day)
{
    return day.toString(Qt::ISODate);
}

QString ValueText::timeText(const QDateTime &time)
{
    return time.toString(Qt::ISODate);
}

QString ValueText::boolText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

bool ValueText::isNumber(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool ValueText::looksLikeDate(const QString &text)
{
    return text.size() >= 10 && text.at(4) == u'-' && text.at(7) == u'-' && text.at(0).isDigit();
}

QDate ValueText::textDay(const QString &text)
{
    return QDate::fromString(text.left(10), Qt::ISODate);
}

QDateTime ValueText::textMoment(const QString &text)
{
    if (!looksLikeDate(text))
        return QDateTime();
    if (text.size() == 10)
        return textDay(text).startOfDay();
    // ISO's T in place of SQLite's blank.
    return QDateTime::fromString(QString(text).replace(10, 1, u'T'), Qt::ISODate);
}

QDate ValueText::dayAlone(const QString &text)
{
    const bool alone = text.size() == 10 || (text.size() == 19 && text.endsWith(QLatin1String("00:00:00")));
    return alone && looksLikeDate(text) ? textDay(text) : QDate();
}
