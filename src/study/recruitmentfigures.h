#ifndef RECRUITMENTFIGURES_H
#define RECRUITMENTFIGURES_H

#include <QDate>
#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

// How a protocol recruits, in all and centre by centre: the inclusions
// day by day against what was planned. Read in three statements, whatever
// the number of patients: the protocol, its centres, and its patients
// grouped by centre and day of inclusion.
//
// Two figures of patients, each with its own name on every screen:
// "prévus", the patients a centre plans to include (and, for the protocol,
// those its centres plan, summed), and "attendus", the protocol's own
// target.
class RecruitmentFigures
{
public:
    struct Day {
        QDate day;
        int count = 0; // inclusions up to its end
    };
    struct Line {
        int id = 0; // the centre's; 0 for the protocol's total
        QString name;
        QDate start;      // the centre's opening, the protocol's start of inclusions; null: not started
        int planned = -1; // "prévus": the centre's, or the sum of its centres' for the total; -1: none given
        int included = 0;
        int withdrawn = 0; // patients whose status ends their study early
        QDate lastInclusion;
        double perMonth = 0; // inclusions a month since the start
        // Against the line's goal: a centre's planned patients, the
        // protocol's target for the total.
        bool reached = false;
        QDate targetDate;  // the day the goal was reached, or will be at this pace; null: never
        bool late = false; // the goal falls after the planned end of inclusions
        // The count on the start, on each day of inclusion after it, and on
        // the day of the figures; a count holds until the next day listed.
        QList<Day> cumulative;
    };
    struct Figures {
        QString protocol;
        int target = -1;         // "attendus": the protocol's target of patients; -1: none
        int inclusionMonths = 0; // the planned period; 0 when none
        QDate asOf;
        Line total;
        QList<Line> centres;
    };

    static bool read(int protocolId, const QDate &asOf, Figures *figures, QSqlError *error,
                     QSqlDatabase db = QSqlDatabase::database());
    // Cumulative counts, rate, goal's date and lateness of a line whose
    // counts are set, from its inclusions by day; goal -1 for none.
    static void project(Line *line, int goal, int periodMonths, const QDate &asOf, const QMap<QDate, int> &byDay);
};

#endif // RECRUITMENTFIGURES_H
