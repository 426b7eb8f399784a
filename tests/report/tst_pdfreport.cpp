#include "pdftext.h"
#include "report/chartpainter.h"
#include "report/pdfreport.h"

#include <QFile>
#include <QImage>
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
    void aChartImageNamesEverySeries_data();
    void aChartImageNamesEverySeries();
    void aFileNotWrittenIsSaidAndLeftAsItWas_data();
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
        table.rows << ReportTable::Row{
            {QString("N-%1").arg(i, 3, 10, QChar('0')), "01/02/2026", QString::number(i % 7), QString::number(i % 5)},
            false,
            QColor()};
    table.rows << ReportTable::Row{{"total", "", "999", "888"}, true, QColor()};
    return table;
}

ReportChart curves(int count)
{
    ReportChart chart;
    chart.title = QString("%1 courbes").arg(count);
    for (int i = 0; i < count; ++i) {
        ReportChart::Series series;
        series.name = QString("Centre-%1").arg(i + 1);
        series.colour = ReportChart::colour(i);
        series.steps = true;
        series.points = {{QDate(2026, 1, 1), 0}, {QDate(2026, 1, 10 + i % 20), double(i % 9)}, {QDate(2026, 7, 1), 9}};
        chart.series << series;
    }
    return chart;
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
    PdfReport report("Courbes");
    report.addChart(curves(40));
    const QString path = folder.filePath("legend.pdf");
    QString error;
    QVERIFY2(report.write(path, &error), qPrintable(error));
    QStringList pages;
    QVERIFY2(readPdfText(path, &pages, &error), qPrintable(error));
    const QString text = pages.join('\n');
    for (int i = 0; i < 40; ++i)
        QVERIFY2(QRegularExpression(QString("\\bCentre-%1\\b").arg(i + 1)).match(text).hasMatch(), qPrintable(text));
    QVERIFY(text.contains("40 courbes"));
    // Whole numbers up the side, from 0 to 9.
    for (const char *tick : {"0", "3", "5", "9"})
        QVERIFY2(QRegularExpression(QString("^\\s*%1\\s*$").arg(tick), QRegularExpression::MultilineOption)
                     .match(text)
                     .hasMatch(),
                 tick);
}

void TestPdfReport::aChartImageNamesEverySeries_data()
{
    QTest::addColumn<int>("series");
    QTest::newRow("two") << 2;
    QTest::newRow("forty") << 40;
}

void TestPdfReport::aChartImageNamesEverySeries()
{
    QFETCH(int, series);
    const ReportChart chart = curves(series);
    QString error;
    const QString svg = folder.filePath(QString("courbes-%1.svg").arg(series));
    QVERIFY2(writeChartImage(chart, svg, &error), qPrintable(error));
    QFile file(svg);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY(text.contains("<svg"));
    for (int i = 0; i < series; ++i)
        QVERIFY2(text.contains(QString(">Centre-%1<").arg(i + 1)), qPrintable(QString::number(i + 1)));

    // The PNG as wide whatever the series, and taller by the legend's rows
    // that a long legend takes rather than names cut off.
    const QString png = folder.filePath(QString("courbes-%1.png").arg(series));
    QVERIFY2(writeChartImage(chart, png, &error), qPrintable(error));
    const QImage image(png, "PNG");
    QVERIFY(!image.isNull());
    const QString two = folder.filePath("courbes-reference.png");
    QVERIFY2(writeChartImage(curves(2), two, &error), qPrintable(error));
    const QImage reference(two, "PNG");
    QCOMPARE(image.width(), reference.width());
    if (series > 10)
        QVERIFY2(image.height() > reference.height(), qPrintable(QString::number(image.height())));
    else
        QCOMPARE(image.height(), reference.height());
}

void TestPdfReport::aFileNotWrittenIsSaidAndLeftAsItWas_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a report") << "rapport.pdf";
    QTest::newRow("a chart as PNG") << "graphique.png";
    QTest::newRow("a chart as SVG") << "graphique.svg";
}

void TestPdfReport::aFileNotWrittenIsSaidAndLeftAsItWas()
{
    QFETCH(QString, name);
    const auto write = [&](const QString &path, QString *error) {
        if (!name.endsWith(".pdf"))
            return writeChartImage(curves(3), path, error);
        PdfReport report("Rien");
        report.addTable(tableOf(3));
        return report.write(path, error);
    };
    QString error;
    const QString nowhere = folder.filePath("absent/" + name);
    QVERIFY(!write(nowhere, &error));
    QVERIFY2(error.contains("absent") && error.contains(name), qPrintable(error));
    QVERIFY(!QFile::exists(nowhere));

    // Replaced whole, once written.
    const QString path = folder.filePath("existing-" + name);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("before");
    }
    QVERIFY2(write(path, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY2(bytes.startsWith("%PDF") || bytes.startsWith("\x89PNG") || bytes.startsWith("<?xml"),
             bytes.left(16).toHex().constData());
    QVERIFY(!bytes.contains("before"));
}

QTEST_MAIN(TestPdfReport)
#include "tst_pdfreport.moc"
