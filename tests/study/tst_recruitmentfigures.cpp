#include "databasetest.h"
#include "recruitmentfixture.h"
#include "study/recruitmentfigures.h"

#include <QSqlError>
#include <QtTest>

class TestRecruitmentFigures : public DatabaseTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void centresAndTotal_data();
    void centresAndTotal();
    void cumulativeCountsByDay();
    void projection_data();
    void projection();
    void aProtocolWithoutTargetIsNeverLate();

private:
    RecruitmentFigures::Figures figures;
};

void TestRecruitmentFigures::initTestCase()
{
    if (!openDatabase())
        return;
    QVERIFY_DB(database, seed(QStringList(recruitmentFixture().cbegin(), recruitmentFixture().cend())));
    QSqlError error;
    QVERIFY2(RecruitmentFigures::read(1, QDate(2026, 7, 1), &figures, &error), qPrintable(error.text()));
}

void TestRecruitmentFigures::centresAndTotal_data()
{
    QTest::addColumn<int>("line"); // index into the centres, -1 for the total
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("planned");
    QTest::addColumn<int>("included");
    QTest::addColumn<int>("withdrawn");
    QTest::addColumn<QDate>("lastInclusion");
    QTest::addColumn<double>("perMonth");
    QTest::addColumn<bool>("reached");
    QTest::addColumn<QDate>("earliest"); // the target's date falls in [earliest, latest]
    QTest::addColumn<QDate>("latest");
    QTest::addColumn<bool>("late");

    // Six inclusions in 181 days; the target met on 2 May, the day of the
    // sixth, before July.
    QTest::newRow("target met in time") << 0 << "C-01" << 6 << 6 << 1 << QDate(2026, 5, 2) << 6 / (181 / 30.4375)
                                        << true << QDate(2026, 5, 2) << QDate(2026, 5, 2) << false;
    // One in four months: the five left take 20 months, past September.
    QTest::newRow("opened later, slow") << 1 << "C-02" << 6 << 1 << 0 << QDate(2026, 4, 10) << 1 / (122 / 30.4375)
                                        << false << QDate(2028, 2, 15) << QDate(2028, 3, 20) << true;
    QTest::newRow("not opened") << 2 << "C-03" << 4 << 0 << 0 << QDate() << 0.0 << false << QDate() << QDate() << false;
    // Its centres plan sixteen, summed; its own target is twelve: seven of
    // them, five more at 1.18 a month, in November, after July.
    QTest::newRow("the protocol") << -1 << "ORVELIA" << 16 << 7 << 1 << QDate(2026, 5, 2) << 7 / (181 / 30.4375)
                                  << false << QDate(2026, 11, 1) << QDate(2026, 11, 15) << true;
}

void TestRecruitmentFigures::centresAndTotal()
{
    QFETCH(int, line);
    QFETCH(QString, name);
    QFETCH(int, planned);
    QFETCH(int, included);
    QFETCH(int, withdrawn);
    QFETCH(QDate, lastInclusion);
    QFETCH(double, perMonth);
    QFETCH(bool, reached);
    QFETCH(QDate, earliest);
    QFETCH(QDate, latest);
    QFETCH(bool, late);
    QCOMPARE(figures.centres.size(), 3);
    QCOMPARE(figures.target, 12);
    const RecruitmentFigures::Line &shown = line < 0 ? figures.total : figures.centres.at(line);
    QCOMPARE(shown.name, name);
    QCOMPARE(shown.planned, planned);
    QCOMPARE(shown.included, included);
    QCOMPARE(shown.withdrawn, withdrawn);
    QCOMPARE(shown.lastInclusion, lastInclusion);
    QVERIFY2(qAbs(shown.perMonth - perMonth) < 0.01, qPrintable(QString::number(shown.perMonth)));
    QCOMPARE(shown.reached, reached);
    QCOMPARE(shown.targetDate.isValid(), earliest.isValid());
    if (earliest.isValid())
        QVERIFY2(shown.targetDate >= earliest && shown.targetDate <= latest, qPrintable(shown.targetDate.toString()));
    QCOMPARE(shown.late, late);
}

namespace {

QString steps(const QList<RecruitmentFigures::Day> &days)
{
    QStringList shown;
    for (const RecruitmentFigures::Day &day : days)
        shown << day.day.toString(Qt::ISODate) + "=" + QString::number(day.count);
    return shown.join(' ');
}

} // namespace

void TestRecruitmentFigures::cumulativeCountsByDay()
{
    // From the start, a step on each day of inclusion, to the day of the
    // figures: never on the first of a month that had none yet.
    QCOMPARE(steps(figures.total.cumulative),
             QString("2026-01-01=0 2026-01-10=1 2026-01-20=2 2026-02-05=3 2026-03-15=4 2026-04-01=5 2026-04-10=6 "
                     "2026-05-02=7 2026-07-01=7"));
    QCOMPARE(steps(figures.centres.at(1).cumulative), QString("2026-03-01=0 2026-04-10=1 2026-07-01=1"));
    QVERIFY(figures.centres.at(2).cumulative.isEmpty());
}

void TestRecruitmentFigures::projection_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<int>("goal");           // -1: none
    QTest::addColumn<QString>("inclusions"); // day=count ...
    QTest::addColumn<QString>("cumulative");
    QTest::addColumn<QDate>("targetDate");
    QTest::addColumn<bool>("reached");
    QTest::addColumn<bool>("late");

    // Seen on 1 March 2026, inclusions planned over six months.
    // Three in the month since the start: the seven left in 72 days.
    QTest::newRow("inclusions before the start count on it")
        << QDate(2026, 2, 1) << 10 << "2026-01-15=2 2026-02-10=1"
        << "2026-02-01=2 2026-02-10=3 2026-03-01=3" << QDate(2026, 5, 12) << false << false;
    QTest::newRow("goal met on the day of the inclusion that meets it")
        << QDate(2026, 1, 1) << 3 << "2026-01-05=1 2026-02-17=2 2026-02-20=1"
        << "2026-01-01=0 2026-01-05=1 2026-02-17=3 2026-02-20=4 2026-03-01=4" << QDate(2026, 2, 17) << true << false;
    // One in 59 days: the four left in 236 days, after 1 July.
    QTest::newRow("a day of inclusion on the day of the figures")
        << QDate(2026, 1, 1) << 5 << "2026-03-01=1"
        << "2026-01-01=0 2026-03-01=1" << QDate(2026, 10, 23) << false << true;
    QTest::newRow("inclusions after the day of the figures not drawn")
        << QDate(2026, 1, 1) << -1 << "2026-02-01=1 2026-04-01=1"
        << "2026-01-01=0 2026-02-01=1 2026-03-01=1" << QDate() << false << false;
    QTest::newRow("a goal of none is met on the start")
        << QDate(2026, 1, 1) << 0 << ""
        << "2026-01-01=0 2026-03-01=0" << QDate(2026, 1, 1) << true << false;
    QTest::newRow("no inclusion: never reached, late") << QDate(2026, 1, 1) << 4 << ""
                                                       << "2026-01-01=0 2026-03-01=0" << QDate() << false << true;
    QTest::newRow("not started yet") << QDate(2026, 4, 1) << 4 << ""
                                     << "" << QDate() << false << true;
    QTest::newRow("never started") << QDate() << 4 << "2026-02-01=1"
                                   << "" << QDate() << false << false;
}

void TestRecruitmentFigures::projection()
{
    QFETCH(QDate, start);
    QFETCH(int, goal);
    QFETCH(QString, inclusions);
    QFETCH(QString, cumulative);
    QFETCH(QDate, targetDate);
    QFETCH(bool, reached);
    QFETCH(bool, late);
    RecruitmentFigures::Line line;
    line.start = start;
    QMap<QDate, int> byDay;
    for (const QString &each : inclusions.split(' ', Qt::SkipEmptyParts)) {
        const QStringList parts = each.split('=');
        byDay[QDate::fromString(parts.at(0), Qt::ISODate)] += parts.at(1).toInt();
        line.included += parts.at(1).toInt();
    }
    RecruitmentFigures::project(&line, goal, 6, QDate(2026, 3, 1), byDay);
    QCOMPARE(steps(line.cumulative), cumulative);
    QCOMPARE(line.reached, reached);
    QCOMPARE(line.targetDate, targetDate);
    QCOMPARE(line.late, late);
}

void TestRecruitmentFigures::aProtocolWithoutTargetIsNeverLate()
{
    RecruitmentFigures::Figures other;
    QSqlError error;
    QVERIFY2(RecruitmentFigures::read(2, QDate(2026, 7, 1), &other, &error), qPrintable(error.text()));
    // Its start is its first centre's opening.
    QCOMPARE(other.total.start, QDate(2026, 2, 1));
    QCOMPARE(other.target, -1);
    // Its one centre plans none: no sum either.
    QCOMPARE(other.total.planned, -1);
    QCOMPARE(other.total.included, 1);
    QVERIFY(!other.total.late && !other.total.targetDate.isValid());
    QVERIFY(!other.centres.first().late);
    QVERIFY(!RecruitmentFigures::read(99, QDate(2026, 7, 1), &other, &error));
    QVERIFY(error.isValid());
}

QTEST_GUILESS_MAIN(TestRecruitmentFigures)
#include "tst_recruitmentfigures.moc"
