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

QDate monthOf(const QDate &day)
{
    return QDate(day.year(), day.month(), 1);
}

QString monthExpression(const QString &engine)
{
    if (engine == "postgresql")
        return QStringLiteral("to_char(p.date_inclusion, 'YYYY-MM')");
    if (engine == "mysql")
        return QStringLiteral("DATE_FORMAT(p.date_inclusion, '%Y-%m')");
    return QStringLiteral("strftime('%Y-%m', p.date_inclusion)");
}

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

void RecruitmentFigures::project(Line *line, int periodMonths, const QDate &asOf, const QMap<QDate, int> &byMonth)
{
    line->cumulative.clear();
    if (!line->start.isValid())
        return;
    // Inclusions dated before the start count from its first month.
    int sum = 0;
    const QDate first = monthOf(line->start);
    for (auto it = byMonth.cbegin(); it != byMonth.cend() && it.key() < first; ++it)
        sum += it.value();
    for (QDate month = first; month <= asOf; month = month.addMonths(1)) {
        sum += byMonth.value(month, 0);
        line->cumulative << Month{month, sum};
        if (line->planned > 0 && !line->reached && sum >= line->planned) {
            line->reached = true;
            line->targetDate = month;
        }
    }
    const double months = std::max(1.0, line->start.daysTo(asOf) / daysPerMonth);
    line->perMonth = line->included / months;
    if (line->planned < 0)
        return;
    if (!line->reached && line->planned == 0) {
        line->reached = true;
        line->targetDate = first;
    }
    if (!line->reached && line->perMonth > 0)
        line->targetDate =
            asOf.addDays(qint64(std::ceil((line->planned - line->included) / line->perMonth * daysPerMonth)));
    if (periodMonths > 0) {
        const QDate plannedEnd = line->start.addMonths(periodMonths);
        line->late = !line->targetDate.isValid() || line->targetDate > plannedEnd;
    }
}

bool RecruitmentFigures::read(int protocolId, const QDate &asOf, Figures *figures, QSqlError *error,
                              QSqlDatabase db)
{
    *figures = Figures();
    figures->asOf = asOf;
    const QString engine = Schema::engineForDriver(db.driverName());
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
    total.planned = planned(query.value(1));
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

    // Every patient in one pass, by centre and month of inclusion (none for
    // those not included yet, who may have left already).
    const QString month = monthExpression(engine);
    if (!SqlStatement::exec(query,
                            "SELECT p.centre_id, " + month + ", COUNT(p.date_inclusion), "
                            "SUM(CASE WHEN s.arret = 1 THEN 1 ELSE 0 END), MAX(p.date_inclusion) FROM patients p "
                            "JOIN centres c ON p.centre_id = c.id LEFT JOIN statuts_patient s ON s.id = p.status "
                            "WHERE c.protocole_id = ? GROUP BY p.centre_id, " + month,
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
        const QDate last = ValueText::dayOf(query.value(4));
        if (last.isValid() && (!centre.lastInclusion.isValid() || last > centre.lastInclusion))
            centre.lastInclusion = last;
        if (query.value(1).isNull())
            continue;
        const QDate first = QDate::fromString(query.value(1).toString() + "-01", Qt::ISODate);
        byCentre[centre.id][first] += count;
        all[first] += count;
    }
    if (query.lastError().isValid())
        return fail(query, error);
    for (const Line &centre : std::as_const(figures->centres)) {
        total.included += centre.included;
        total.withdrawn += centre.withdrawn;
        if (centre.lastInclusion.isValid()
            && (!total.lastInclusion.isValid() || centre.lastInclusion > total.lastInclusion))
            total.lastInclusion = centre.lastInclusion;
    }

    for (Line &centre : figures->centres)
        project(&centre, figures->inclusionMonths, asOf, byCentre.value(centre.id));
    project(&total, figures->inclusionMonths, asOf, all);
    return true;
}
