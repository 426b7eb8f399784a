#include "recruitmentfixture.h"
#include "study/recruitmentfigures.h"
#include "databasetest.h"

#include <QSqlError>
#include <QtTest>

class TestRecruitmentFigures : public DatabaseTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void centresAndTotal_data();
    void centresAndTotal();
    void cumulativeCountsByMonth();
    void aProtocolWithoutTargetIsNeverLate();

private:
    RecruitmentFigures::Figures figures;
};

void TestRecruitmentFigures::initTestCase()
{
    if (!openDatabase())
        return;
    QVERIFY_DB(database, seed(recruitmentFixture()));
    QSqlError error;
    QVERIFY2(RecruitmentFigures::read(1, QDate(2026, 7, 1), &figures, &error), qPrintable(error.text()));
}

void TestRecruitmentFigures::centresAndTotal_data()
{
    QTest::addColumn<int>("line"); // index into the centres, -1 for the total
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("included");
    QTest::addColumn<int>("withdrawn");
    QTest::addColumn<QDate>("lastInclusion");
    QTest::addColumn<double>("perMonth");
    QTest::addColumn<bool>("reached");
    QTest::addColumn<QDate>("earliest"); // the target's date falls in [earliest, latest]
    QTest::addColumn<QDate>("latest");
    QTest::addColumn<bool>("late");

    // Six inclusions in 181 days; the target met in May, before July.
    QTest::newRow("target met in time") << 0 << "C-01" << 6 << 1 << QDate(2026, 5, 2) << 6 / (181 / 30.4375) << true
                                        << QDate(2026, 5, 1) << QDate(2026, 5, 1) << false;
    // One in four months: the five left take 20 months, past September.
    QTest::newRow("opened later, slow") << 1 << "C-02" << 1 << 0 << QDate(2026, 4, 10) << 1 / (122 / 30.4375) << false
                                        << QDate(2028, 2, 15) << QDate(2028, 3, 20) << true;
    QTest::newRow("not opened") << 2 << "C-03" << 0 << 0 << QDate() << 0.0 << false << QDate() << QDate() << false;
    // Seven of twelve: five more at 1.18 a month, in November, after July.
    QTest::newRow("the protocol") << -1 << "ORVELIA" << 7 << 1 << QDate(2026, 5, 2) << 7 / (181 / 30.4375) << false
                                  << QDate(2026, 11, 1) << QDate(2026, 11, 15) << true;
}

void TestRecruitmentFigures::centresAndTotal()
{
    QFETCH(int, line);
    QFETCH(QString, name);
    QFETCH(int, included);
    QFETCH(int, withdrawn);
    QFETCH(QDate, lastInclusion);
    QFETCH(double, perMonth);
    QFETCH(bool, reached);
    QFETCH(QDate, earliest);
    QFETCH(QDate, latest);
    QFETCH(bool, late);
    QCOMPARE(figures.centres.size(), 3);
    const RecruitmentFigures::Line &shown = line < 0 ? figures.total : figures.centres.at(line);
    QCOMPARE(shown.name, name);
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

void TestRecruitmentFigures::cumulativeCountsByMonth()
{
    QStringList total;
    for (const RecruitmentFigures::Month &month : figures.total.cumulative)
        total << month.month.toString("yyyy-MM") + "=" + QString::number(month.count);
    QCOMPARE(total, QStringList({"2026-01=2", "2026-02=3", "2026-03=4", "2026-04=6", "2026-05=7", "2026-06=7",
                                 "2026-07=7"}));
    QStringList late;
    for (const RecruitmentFigures::Month &month : figures.centres.at(1).cumulative)
        late << month.month.toString("yyyy-MM") + "=" + QString::number(month.count);
    QCOMPARE(late, QStringList({"2026-03=0", "2026-04=1", "2026-05=1", "2026-06=1", "2026-07=1"}));
    QVERIFY(figures.centres.at(2).cumulative.isEmpty());
}

void TestRecruitmentFigures::aProtocolWithoutTargetIsNeverLate()
{
    RecruitmentFigures::Figures other;
    QSqlError error;
    QVERIFY2(RecruitmentFigures::read(2, QDate(2026, 7, 1), &other, &error), qPrintable(error.text()));
    // Its start is its first centre's opening.
    QCOMPARE(other.total.start, QDate(2026, 2, 1));
    QCOMPARE(other.total.planned, -1);
    QCOMPARE(other.total.included, 1);
    QVERIFY(!other.total.late && !other.total.targetDate.isValid());
    QVERIFY(!other.centres.first().late);
    QVERIFY(!RecruitmentFigures::read(99, QDate(2026, 7, 1), &other, &error));
    QVERIFY(error.isValid());
}

QTEST_GUILESS_MAIN(TestRecruitmentFigures)
#include "tst_recruitmentfigures.moc"
