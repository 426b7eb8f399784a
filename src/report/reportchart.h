#ifndef REPORTCHART_H
#define REPORTCHART_H

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>

// A line chart over days as a report draws it: every series named in the
// legend, however many, and whole numbers up the side.
struct ReportChart {
    struct Point {
        QDate day;
        double value = 0;
    };
    struct Series {
        QString name;
        QList<Point> points; // by day
        QColor colour;
        Qt::PenStyle style = Qt::SolidLine;
        double width = 1; // in points
        // A count that holds until the next point: drawn as stairs, not as
        // a slope that would rise before the day it changed.
        bool steps = false;
    };
    // Values up the side: 0, step, 2 step... top.
    struct Ticks {
        int step = 1;
        int top = 1;
    };

    QString title;
    QDate first; // the days shown; null: those of the points
    QDate last;
    QList<Series> series;

    // At most `most` steps of 1, 2 or 5 times a power of ten from 0 to the
    // first step at or above highest, so that a count is never read
    // between two ticks.
    static Ticks wholeTicks(double highest, int most = 10);
    // The nth series' colour, the same on the screen and on paper.
    static QColor colour(int n);
};

#endif // REPORTCHART_H
