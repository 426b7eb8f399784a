#ifndef RECRUITMENTFIGURES_H
#define RECRUITMENTFIGURES_H

#include <QDate>
#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

// How a protocol recruits, in all and centre by centre: the inclusions
// month by month against what was planned. Read in three statements,
// whatever the number of patients: the protocol, its centres, and its
// patients grouped by centre and month.
class RecruitmentFigures
{
public:
    struct Month {
        QDate month; // its first day
        int count = 0; // inclusions up to its end
    };
    struct Line {
        int id = 0; // the centre's; 0 for the protocol's total
        QString name;
        QDate start;      // the centre's opening, the protocol's start of inclusions; null: not started
        int planned = -1; // -1: no target
        int included = 0;
        int withdrawn = 0; // patients whose status ends their study early
        QDate lastInclusion;
        double perMonth = 0; // inclusions a month since the start
        bool reached = false;
        QDate targetDate; // the month the target was reached, or the day it will be at this pace; null: never
        bool late = false; // the target falls after the planned end of inclusions
        QList<Month> cumulative; // from the start's month to the day of the figures
    };
    struct Figures {
        QString protocol;
        int inclusionMonths = 0; // the planned period; 0 when none
        QDate asOf;
        Line total;
        QList<Line> centres;
    };

    static bool read(int protocolId, const QDate &asOf, Figures *figures, QSqlError *error,
                     QSqlDatabase db = QSqlDatabase::database());
    // Rate, target date and lateness of a line whose counts are set, from
    // its inclusions by month (first days).
    static void project(Line *line, int periodMonths, const QDate &asOf, const QMap<QDate, int> &byMonth);
};

#endif // RECRUITMENTFIGURES_H
