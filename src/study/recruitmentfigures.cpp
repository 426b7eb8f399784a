#include "recruitmentfigures.h"

#include "store/schema.h"
#include "store/sqlstatement.h"
#include "store/valuetext.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace {

constexpr double daysPerMonth = 30.4375;

int planned(const QVariant &value)
{
    return value.isNull() ? -1 : std::max(0, value.toInt());
}

bool fail(const QSqlQuery &query, QSqlError *error)
{
    *error = query.lastError();
    return false;
}

} // namespace

void RecruitmentFigures::project(Line *line, int goal, int periodMonths, const QDate &asOf,
                                 const QMap<QDate, int> &byDay)
{
    line->cumulative.clear();
    line->reached = false;
    line->targetDate = QDate();
    line->late = false;
    line->perMonth = 0;
    if (!line->start.isValid())
        return;
    const auto reach = [&](int sum, const QDate &day) {
        if (goal >= 0 && !line->reached && sum >= goal) {
            line->reached = true;
            line->targetDate = day;
        }
    };
    // Inclusions dated before the start count from the start.
    int sum = 0;
    auto it = byDay.cbegin();
    for (; it != byDay.cend() && it.key() <= line->start; ++it)
        sum += it.value();
    if (line->start <= asOf) {
        line->cumulative << Day{line->start, sum};
        reach(sum, line->start);
        for (; it != byDay.cend() && it.key() <= asOf; ++it) {
            if (it.value() == 0)
                continue;
            sum += it.value();
            line->cumulative << Day{it.key(), sum};
            reach(sum, it.key());
        }
        if (line->cumulative.last().day < asOf)
            line->cumulative << Day{asOf, sum};
    }
    const double months = std::max(1.0, line->start.daysTo(asOf) / daysPerMonth);
    line->perMonth = line->included / months;
    if (goal < 0)
        return;
    if (!line->reached && line->perMonth > 0)
        line->targetDate = asOf.addDays(qint64(std::ceil((goal - line->included) / line->perMonth * daysPerMonth)));
    if (periodMonths > 0) {
        const QDate plannedEnd = line->start.addMonths(periodMonths);
        line->late = !line->targetDate.isValid() || line->targetDate > plannedEnd;
    }
}

bool RecruitmentFigures::read(int protocolId, const QDate &asOf, Figures *figures, QSqlError *error, QSqlDatabase db)
{
    *figures = Figures();
    figures->asOf = asOf;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!SqlStatement::exec(query,
                            "SELECT nom, nb_patient_cible, date_debut_inclusion, duree_inclusion FROM protocoles "
                            "WHERE id = ?",
                            {protocolId}))
        return fail(query, error);
    if (!query.next()) {
        *error = query.lastError().isValid()
            ? query.lastError()
            : QSqlError(QString("no protocol %1").arg(protocolId), QString(), QSqlError::StatementError);
        return false;
    }
    figures->protocol = query.value(0).toString();
    Line &total = figures->total;
    total.name = figures->protocol;
    figures->target = planned(query.value(1));
    total.start = ValueText::dayOf(query.value(2));
    figures->inclusionMonths = std::max(0, query.value(3).toInt());
    query.finish();

    if (!SqlStatement::exec(query,
                            "SELECT id, numero, date_ouverture, nb_patient_prevu FROM centres WHERE protocole_id = ? "
                            "ORDER BY numero, id",
                            {protocolId}))
        return fail(query, error);
    QDate firstOpening;
    while (query.next()) {
        Line centre;
        centre.id = query.value(0).toInt();
        centre.name = query.value(1).toString();
        centre.start = ValueText::dayOf(query.value(2));
        centre.planned = planned(query.value(3));
        figures->centres << centre;
        if (centre.start.isValid() && (!firstOpening.isValid() || centre.start < firstOpening))
            firstOpening = centre.start;
    }
    if (query.lastError().isValid())
        return fail(query, error);
    query.finish();
    // Without a start of its own, the protocol starts with its first centre.
    if (!total.start.isValid())
        total.start = firstOpening;

    // Every patient in one pass, by centre and day of inclusion (none for
    // those not included yet, who may have left already).
    if (!SqlStatement::exec(query,
                            "SELECT p.centre_id, p.date_inclusion, COUNT(p.date_inclusion), "
                            "SUM(CASE WHEN s.arret = 1 THEN 1 ELSE 0 END) FROM patients p "
                            "JOIN centres c ON p.centre_id = c.id LEFT JOIN statuts_patient s ON s.id = p.status "
                            "WHERE c.protocole_id = ? GROUP BY p.centre_id, p.date_inclusion",
                            {protocolId}))
        return fail(query, error);
    QMap<int, QMap<QDate, int>> byCentre;
    QMap<QDate, int> all;
    QHash<int, int> lineOf;
    for (int i = 0; i < figures->centres.size(); ++i)
        lineOf.insert(figures->centres.at(i).id, i);
    while (query.next()) {
        const auto found = lineOf.constFind(query.value(0).toInt());
        if (found == lineOf.constEnd())
            continue;
        Line &centre = figures->centres[*found];
        const int count = query.value(2).toInt();
        centre.included += count;
        centre.withdrawn += query.value(3).toInt();
        const QDate day = ValueText::dayOf(query.value(1));
        if (!day.isValid())
            continue;
        if (!centre.lastInclusion.isValid() || day > centre.lastInclusion)
            centre.lastInclusion = day;
        byCentre[centre.id][day] += count;
        all[day] += count;
    }
    if (query.lastError().isValid())
        return fail(query, error);
    for (const Line &centre : std::as_const(figures->centres)) {
        if (centre.planned >= 0)
            total.planned = std::max(0, total.planned) + centre.planned;
        total.included += centre.included;
        total.withdrawn += centre.withdrawn;
        if (centre.lastInclusion.isValid()
            && (!total.lastInclusion.isValid() || centre.lastInclusion > total.lastInclusion))
            total.lastInclusion = centre.lastInclusion;
    }

    for (Line &centre : figures->centres)
        project(&centre, centre.planned, figures->inclusionMonths, asOf, byCentre.value(centre.id));
    project(&total, figures->target, figures->inclusionMonths, asOf, all);
    return true;
}
