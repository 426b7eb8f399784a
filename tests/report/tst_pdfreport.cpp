#include "pdftext.h"
#include "report/pdfreport.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TestPdfReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wholeTicks_data();
    void wholeTicks();
    void aLongTableRunsOnPagesUnderItsHeader_data();
    void aLongTableRunsOnPagesUnderItsHeader();
    void theLegendNamesEverySeries();
    void aFileNotWrittenIsSaidAndLeftAsItWas();

private:
    QTemporaryDir folder;
};

namespace {

ReportTable tableOf(int rows)
{
    ReportTable table;
    table.headers = QStringList{"numéro", "ouverture", "prévus", "inclus"};
    table.alignments = {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight};
    for (int i = 1; i <= rows; ++i)
        table.rows << ReportTable::Row{{QString("N-%1").arg(i, 3, 10, QChar('0')), "01/02/2026",
                                        QString::number(i % 7), QString::number(i % 5)}};
    table.rows << ReportTable::Row{{"total", "", "999", "888"}, true};
    return table;
}

} // namespace

void TestPdfReport::initTestCase()
{
    QVERIFY(folder.isValid());
}

void TestPdfReport::wholeTicks_data()
{
    QTest::addColumn<double>("highest");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("top");

    QTest::newRow("nothing yet") << 0.0 << 1 << 1;
    QTest::newRow("a few, one by one") << 7.0 << 1 << 7;
    QTest::newRow("ten, one by one") << 10.0 << 1 << 10;
    QTest::newRow("twelve by two") << 12.0 << 2 << 12;
    // Was drawn 0/7/15/22/30.
    QTest::newRow("thirty by five") << 30.0 << 5 << 30;
    QTest::newRow("one past a step rounds up") << 31.0 << 5 << 35;
    QTest::newRow("a fraction rounds up") << 6.2 << 1 << 7;
    QTest::newRow("hundreds") << 440.0 << 50 << 450;
    QTest::newRow("thousands") << 50000.0 << 5000 << 50000;
}

void TestPdfReport::wholeTicks()
{
    QFETCH(double, highest);
    QFETCH(int, step);
    QFETCH(int, top);
    const ReportChart::Ticks ticks = ReportChart::wholeTicks(highest);
    QCOMPARE(ticks.step, step);
    QCOMPARE(ticks.top, top);
}

void TestPdfReport::aLongTableRunsOnPagesUnderItsHeader_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<int>("fewestPages");

    QTest::newRow("one page") << 5 << true << 1;
    QTest::newRow("sixty rows, landscape") << 60 << true << 2;
    QTest::newRow("three hundred rows, portrait") << 300 << false << 5;
}

void TestPdfReport::aLongTableRunsOnPagesUnderItsHeader()
{
    QFETCH(int, rows);
    QFETCH(bool, landscape);
    QFETCH(int, fewestPages);
    PdfReport report("Un long tableau");
    report.setNote("Données du 01/07/2026");
    report.setLandscape(landscape);
    report.addParagraph("Avant le tableau.");
    report.addTable(tableOf(rows));
    const QString path = folder.filePath(QString("table-%1.pdf").arg(rows));
    QString error;
    QVERIFY2(report.write(path, &error), qPrintable(error));

    QStringList pages;
    QVERIFY2(readPdfText(path, &pages, &error), qPrintable(error));
    QCOMPARE(pages.size(), report.pageCount());
    QVERIFY2(pages.size() >= fewestPages, qPrintable(QString::number(pages.size())));
    // Every row once, in order, each page numbered and headed by the
    // table's header, the total at the end.
    const QRegularExpression header("numéro\\s+ouverture\\s+prévus\\s+inclus");
    const QRegularExpression row("N-(\\d{3})\\s+01/02/2026\\s+(\\d)\\s+(\\d)");
    int next = 1;
    for (int p = 0; p < pages.size(); ++p) {
        const QString &page = pages.at(p);
        QVERIFY2(header.match(page).hasMatch(), qPrintable(QString("page %1: %2").arg(p + 1).arg(page)));
        QVERIFY2(page.contains(QString("page %1 sur %2").arg(p + 1).arg(pages.size())), qPrintable(page));
        QVERIFY2(page.contains("Un long tableau") && page.contains("Données du 01/07/2026"), qPrintable(page));
        for (auto it = row.globalMatch(page); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            QCOMPARE(match.captured(1).toInt(), next);
            QCOMPARE(match.captured(2).toInt(), next % 7);
            QCOMPARE(match.captured(3).toInt(), next % 5);
            ++next;
        }
    }
    QCOMPARE(next, rows + 1);
    QVERIFY(QRegularExpression("total\\s+999\\s+888").match(pages.last()).hasMatch());
    QVERIFY(pages.first().contains("Avant le tableau."));
}

void TestPdfReport::theLegendNamesEverySeries()
{
    ReportChart chart;
    chart.title = "Quarante courbes";
    for (int i = 0; i < 40; ++i) {
        ReportChart::Series series;
        series.name = QString("Centre-%1").arg(i + 1);
        series.colour = ReportChart::colour(i);
        series.steps = true;
        series.points = {{QDate(2026, 1, 1), 0}, {QDate(2026, 1, 10 + i % 20), double(i % 9)}, {QDate(2026, 7, 1), 9}};
        chart.series << series;
    }
    PdfReport report("Courbes");
    report.addChart(chart);
    const QString path = folder.filePath("legend.pdf");
    QString error;
    QVERIFY2(report.write(path, &error), qPrintable(error));
    QStringList pages;
    QVERIFY2(readPdfText(path, &pages, &error), qPrintable(error));
    const QString text = pages.join('\n');
    for (int i = 0; i < 40; ++i)
        QVERIFY2(QRegularExpression(QString("\\bCentre-%1\\b").arg(i + 1)).match(text).hasMatch(), qPrintable(text));
    QVERIFY(text.contains("Quarante courbes"));
    // Whole numbers up the side, from 0 to 9.
    for (const char *tick : {"0", "3", "5", "9"})
        QVERIFY2(QRegularExpression(QString("^\\s*%1\\s*$").arg(tick), QRegularExpression::MultilineOption)
                     .match(text)
                     .hasMatch(),
                 tick);
}

void TestPdfReport::aFileNotWrittenIsSaidAndLeftAsItWas()
{
    PdfReport report("Rien");
    report.addTable(tableOf(3));
    QString error;
    const QString nowhere = folder.filePath("absent/rapport.pdf");
    QVERIFY(!report.write(nowhere, &error));
    QVERIFY2(error.contains("absent") && error.contains("rapport.pdf"), qPrintable(error));
    QVERIFY(!QFile::exists(nowhere));

    // Replaced whole, once written.
    const QString path = folder.filePath("existing.pdf");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("before");
    }
    QVERIFY2(report.write(path, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("%PDF"));
}

QTEST_MAIN(TestPdfReport)
#include "tst_pdfreport.moc"
