#ifndef VALUETEXT_H
#define VALUETEXT_H

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

// How the values the drivers give read, whatever the engine: a QDate, a
// QDateTime, SQLite's text for both, numbers, booleans, null. The rules of
// dates in one place, and one text a use. The uses differ on purpose:
//  - the form compares days (a day-and-time by its day), the trail and the
//    CSV keep the time;
//  - the form and the trail write a boolean as the database's integer, the
//    CSV as the list shows it ("true");
//  - only the CSV guards its text against formulas (CsvExport::inertText),
//    never its numbers or dates;
//  - sort keys read a date kept as text as the moment it names.
class ValueText
{
public:
    // What a form compares, what it loaded with what is stored and what
    // was typed: a missing value and an empty text alike, numbers whatever
    // their type, a date whether the driver gives a QDate, a QDateTime or
    // text (SQLite).
    static QString comparisonText(const QVariant &value);
    // A value as the trail keeps it: dates in ISO form, the time with them;
    // a null text for none.
    static QString trailText(const QVariant &value);
    // A CSV cell: dates in ISO form, numbers in the C locale, the same
    // digits the database holds. *isText: a text, which the CSV guards.
    static QString csvText(const QVariant &value, bool *isText);
    // For a sort key: true when value is a date, a day-and-time, or a text
    // that reads as one ("2024-03-05", maybe with a time), with the moment
    // in *msecs, a day from its start in local time. False for any other
    // value, whose text goes to *text then (a date's text is left alone).
    static bool sortTime(const QVariant &value, QString *text, qint64 *msecs);

    // The day a date column's value names, as a driver gives it: a QDate, a
    // QDateTime's day, or on SQLite the ISO text it keeps. Invalid for none
    // or for text that is no date.
    static QDate dayOf(const QVariant &value);

    // A time stored as UTC wall time (the trail's changed_at, a review's or
    // a question's), as the driver gives it: a QDateTime read in the
    // session's zone, or SQLite's text. Invalid when it is no time.
    static QDateTime utcTime(const QVariant &value);

    // The rules the uses share.
    // A day as ISO 8601 writes it: "2024-03-05".
    static QString dayText(const QDate &day);
    // A day-and-time as ISO 8601 writes it: "2024-03-05T10:42:05".
    static QString timeText(const QDateTime &time);
    // A boolean as the database's integer: "1" or "0".
    static QString boolText(bool value);
    // A number type of the drivers', a boolean aside.
    static bool isNumber(const QVariant &value);
    // A date as SQLite keeps it, as text: "2024-03-05", maybe followed by a
    // time. The day it starts with; invalid for none.
    static QDate textDay(const QString &text);
    // The day of a text that holds a day alone, or that day at midnight
    // ("2024-03-05 00:00:00"): a list shows it as a day. Invalid otherwise.
    static QDate dayAlone(const QString &text);

private:
    // The form's and the trail's text, a day-and-time whole or as its day.
    static QString formText(const QVariant &value, bool withTime);
    // Laid out as a date kept as text, its digits aside.
    static bool looksLikeDate(const QString &text);
    // The moment such a text names, in local time; invalid for none.
    static QDateTime textMoment(const QString &text);
};

#endif // VALUETEXT_H
