#include "databasetest.h"
#include "fields/abstractfieldwidget.h"
#include "fields/fieldlistwidget.h"
#include "forms/centreform.h"
#include "forms/protocoleform.h"
#include "guitest.h"
#include "list/csvexport.h"
#include "pdftext.h"
#include "pythoncsv.h"
#include "recruitment/recruitmentbutton.h"
#include "recruitment/recruitmentview.h"
#include "recruitmentfixture.h"
#include "store/sqlhelper.h"

#include <QApplication>
#include <QChart>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QValueAxis>
#include <QtTest>

class TestRecruitmentView : public DatabaseTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tableShowsTheFigures_data();
    void tableShowsTheFigures();
    void chartStepsOnTheDaysOfInclusion();
    void filesAreTheSameAtAnySizeOrSelection_data();
    void filesAreTheSameAtAnySizeOrSelection();
    void aLongTableRunsOnPages();
    void returnInTheTableWritesNothing();
    void eachExportWritesItsOwnFormat_data();
    void eachExportWritesItsOwnFormat();
    void filesAreWrittenAndReadBack_data();
    void filesAreWrittenAndReadBack();
    void aFailedReadIsSaid();
    void formsOpenTheirProtocolsView_data();
    void formsOpenTheirProtocolsView();
    void buttonsOnTheirKeysAndReturnOnNone_data();
    void buttonsOnTheirKeysAndReturnOnNone();

private:
    QTemporaryDir folder;
    // The report's text and the chart's image from a view never shown.
    QString reference;
    QByteArray referenceChart;
};

namespace {

// A third protocol of sixty centres, one patient in every third.
QStringList sixtyCentres()
{
    QStringList centres;
    QStringList patients;
    for (int i = 1; i <= 60; ++i) {
        centres << QString("(%1, 'S-%2', 3, 1, '2026-01-%3', 2)")
                       .arg(100 + i)
                       .arg(i, 2, 10, QChar('0'))
                       .arg(1 + i % 28, 2, 10, QChar('0'));
        if (i % 3 == 0)
            patients << QString("(%1, %2, 'S-P%3', 1, '2026-03-%4')")
                            .arg(100 + i)
                            .arg(100 + i)
                            .arg(i)
                            .arg(1 + i % 28, 2, 10, QChar('0'));
    }
    return {"INSERT INTO protocoles (id, nom, nb_patient_cible, date_debut_inclusion, duree_inclusion) VALUES "
            "(3, 'SOIXANTE', 100, '2026-01-01', 12)",
            "INSERT INTO centres (id, numero, protocole_id, etablissement_id, date_ouverture, nb_patient_prevu) VALUES "
                + centres.join(", "),
            "INSERT INTO patients (id, centre_id, numero, status, date_inclusion) VALUES " + patients.join(", ")};
}

QString pdfText(const QString &path, int *pageCount = nullptr)
{
    QStringList pages;
    QString error;
    if (!readPdfText(path, &pages, &error))
        return "unread: " + error;
    if (pageCount)
        *pageCount = int(pages.size());
    return pages.join('\f');
}

} // namespace

void TestRecruitmentView::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    if (!openDatabase())
        return;
    QVERIFY_DB(database,
               seed(QStringList(recruitmentFixture().cbegin(), recruitmentFixture().cend()) + sixtyCentres()));

    RecruitmentView view;
    QVERIFY(view.load(1, QDate(2026, 7, 1)));
    QString error;
    QVERIFY2(view.printReport(folder.filePath("reference.pdf"), &error), qPrintable(error));
    reference = pdfText(folder.filePath("reference.pdf"));
    QVERIFY2(view.saveChart(folder.filePath("reference.png"), &error), qPrintable(error));
    QFile chart(folder.filePath("reference.png"));
    QVERIFY(chart.open(QIODevice::ReadOnly));
    referenceChart = chart.readAll();
}

void TestRecruitmentView::tableShowsTheFigures_data()
{
    QTest::addColumn<int>("row");
    // centre|opening|planned|target|included|withdrawn|last inclusion|target date|late
    QTest::addColumn<QString>("cells");

    QTest::newRow("target met in time") << 0 << "C-01|01/01/2026|6||6|1|02/05/2026|02/05/2026|";
    QTest::newRow("late") << 1 << "C-02|01/03/2026|6||1|0|10/04/2026|*|en retard";
    QTest::newRow("not opened") << 2 << "C-03||4||0|0|||";
    // "prévus" the centres' sum, as the protocol list shows it; "attendus"
    // the protocol's own target.
    QTest::newRow("the total") << 3 << "total|01/01/2026|16|12|7|1|02/05/2026|*|en retard";
}

void TestRecruitmentView::tableShowsTheFigures()
{
    QFETCH(int, row);
    QFETCH(QString, cells);
    RecruitmentView view;
    QVERIFY(view.load(1, QDate(2026, 7, 1)));
    QStandardItemModel *table = view.tableModel();
    QCOMPARE(table->rowCount(), 4);
    QCOMPARE(table->horizontalHeaderItem(RecruitmentView::Planned)->text(), QString::fromUtf8("prévus"));
    QCOMPARE(table->horizontalHeaderItem(RecruitmentView::Target)->text(), QString("attendus"));
    QStringList shown;
    for (int column : {RecruitmentView::Centre, RecruitmentView::Opening, RecruitmentView::Planned,
                       RecruitmentView::Target, RecruitmentView::Included, RecruitmentView::Withdrawn,
                       RecruitmentView::LastInclusion, RecruitmentView::TargetDate, RecruitmentView::Late})
        shown << table->item(row, column)->text();
    const QStringList expected = cells.split('|');
    QCOMPARE(shown.size(), expected.size());
    for (int i = 0; i < shown.size(); ++i) {
        if (expected.at(i) != "*")
            QCOMPARE(shown.at(i), expected.at(i));
    }
}

void TestRecruitmentView::chartStepsOnTheDaysOfInclusion()
{
    RecruitmentView view;
    QVERIFY(view.load(1, QDate(2026, 7, 1)));
    QCOMPARE(view.chart()->title(), QString::fromUtf8("ORVELIA : 7 inclus sur 12 attendus"));
    QStringList names;
    QList<QPointF> total;
    QList<QPointF> plan;
    for (QAbstractSeries *each : view.chart()->series()) {
        auto *line = qobject_cast<QLineSeries *>(each);
        QVERIFY(line);
        names << line->name();
        if (line->name() == "total")
            total = line->points();
        if (line->name() == "attendus")
            plan = line->points();
    }
    // The centre not opened has no curve; the target's line rises to 12.
    QCOMPARE(names, QStringList({"C-01", "C-02", "total", "attendus"}));
    QCOMPARE(plan.last().y(), 12.0);
    // Each count drawn from the day it was reached, up to the day of the
    // figures: nothing rises before its inclusion.
    QStringList steps;
    for (const QPointF &point : total)
        steps << QDateTime::fromMSecsSinceEpoch(qint64(point.x()), QTimeZone::utc()).date().toString("MM-dd") + "="
                + QString::number(point.y());
    QCOMPARE(steps,
             QStringList({"01-01=0", "01-10=0", "01-10=1", "01-20=1", "01-20=2", "02-05=2", "02-05=3", "03-15=3",
                          "03-15=4", "04-01=4", "04-01=5", "04-10=5", "04-10=6", "05-02=6", "05-02=7", "07-01=7"}));
    // Whole numbers of patients up the side.
    const QList<QAbstractAxis *> axes = view.chart()->axes(Qt::Vertical);
    QCOMPARE(axes.size(), 1);
    auto *axis = qobject_cast<QValueAxis *>(axes.first());
    QVERIFY(axis);
    QCOMPARE(axis->tickType(), QValueAxis::TicksDynamic);
    QCOMPARE(axis->tickAnchor(), 0.0);
    QCOMPARE(axis->tickInterval(), 2.0);
    QCOMPARE(axis->min(), 0.0);
    QCOMPARE(axis->max(), 12.0);
}

void TestRecruitmentView::filesAreTheSameAtAnySizeOrSelection_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("selection");

    // The size that used to cut the table after C-02.
    QTest::newRow("small window") << QSize(900, 446) << false;
    QTest::newRow("small window, a cell chosen, scrolled") << QSize(900, 446) << true;
    QTest::newRow("large window, a cell chosen") << QSize(1600, 1000) << true;
}

void TestRecruitmentView::filesAreTheSameAtAnySizeOrSelection()
{
    QFETCH(QSize, size);
    QFETCH(bool, selection);
    RecruitmentView view;
    QVERIFY(view.load(1, QDate(2026, 7, 1)));
    view.resize(size);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    if (selection) {
        auto *table = view.findChild<QTableView *>("recruitmentTable");
        table->setFocus();
        table->setCurrentIndex(view.tableModel()->index(1, RecruitmentView::Included));
        table->scrollToBottom();
    }
    const QString path =
        folder.filePath(QString("rapport-%1x%2-%3.pdf").arg(size.width()).arg(size.height()).arg(selection));
    QString error;
    QVERIFY2(view.printReport(path, &error), qPrintable(error));
    const QString text = pdfText(path);
    QCOMPARE(text, reference);

    // Every row and the total, in the table's order; the whole legend.
    const QStringList rows = {"C-01\\s+01/01/2026\\s+6\\s+6\\s+1", "C-02\\s+01/03/2026\\s+6\\s+1\\s+0",
                              "C-03\\s+4\\s+0\\s+0", "total\\s+01/01/2026\\s+16\\s+12\\s+7\\s+1"};
    qsizetype from = 0;
    for (const QString &row : rows) {
        const QRegularExpressionMatch match = QRegularExpression(row).match(text, from);
        QVERIFY2(match.hasMatch(), qPrintable(row + " in\n" + text));
        from = match.capturedEnd();
    }
    QVERIFY2(QRegularExpression("C-01\\s+C-02\\s+total\\s+attendus").match(text).hasMatch(),
             qPrintable("the legend in\n" + text));
    QVERIFY(text.contains(QString::fromUtf8("Recrutement — protocole « ORVELIA »")));
    QVERIFY(text.contains(QString::fromUtf8("ORVELIA : 7 inclus sur 12 attendus")));
    QVERIFY(text.contains(QString::fromUtf8("Données du 01/07/2026")));

    // The chart's image too is drawn from the figures, not the window.
    const QString png =
        folder.filePath(QString("graphique-%1x%2-%3.png").arg(size.width()).arg(size.height()).arg(selection));
    QVERIFY2(view.saveChart(png, &error), qPrintable(error));
    QFile chart(png);
    QVERIFY(chart.open(QIODevice::ReadOnly));
    QVERIFY(chart.readAll() == referenceChart);
}

void TestRecruitmentView::aLongTableRunsOnPages()
{
    RecruitmentView view;
    QVERIFY(view.load(3, QDate(2026, 7, 1)));
    view.resize(900, 446);
    const QString path = folder.filePath("soixante.pdf");
    QString error;
    QVERIFY2(view.printReport(path, &error), qPrintable(error));
    QStringList pages;
    QVERIFY2(readPdfText(path, &pages, &error), qPrintable(error));
    QVERIFY2(pages.size() >= 3, qPrintable(pages.join("\n----\n")));
    // Each centre's row once, in order, under the header on every page it
    // runs onto; the total on the last.
    const QRegularExpression header(QString::fromUtf8("centre\\s+ouverture\\s+prévus\\s+attendus\\s+inclus"));
    const QRegularExpression row("S-(\\d\\d)\\s+\\d\\d/\\d\\d/2026\\s+2\\s+([01])\\s+0");
    int next = 1;
    for (int p = 0; p < pages.size(); ++p) {
        const QString &page = pages.at(p);
        bool rowsHere = false;
        for (auto it = row.globalMatch(page); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            QCOMPARE(match.captured(1).toInt(), next);
            QCOMPARE(match.captured(2).toInt(), next % 3 == 0 ? 1 : 0);
            ++next;
            rowsHere = true;
        }
        if (rowsHere)
            QVERIFY2(header.match(page).hasMatch(), qPrintable(page));
        QVERIFY2(page.contains(QString("page %1 sur %2").arg(p + 1).arg(pages.size())), qPrintable(page));
    }
    QCOMPARE(next, 61);
    QVERIFY2(QRegularExpression("total\\s+01/01/2026\\s+120\\s+100\\s+20\\s+0").match(pages.last()).hasMatch(),
             qPrintable(pages.last()));
    // The legend names every centre with inclusions, whatever their number,
    // on paper and in the chart's image.
    const QString all = pages.join('\n');
    for (int i = 1; i <= 60; ++i)
        QVERIFY2(all.count(QString("S-%1").arg(i, 2, 10, QChar('0'))) >= 2, qPrintable(QString::number(i)));
    const QString svg = folder.filePath("soixante.svg");
    QVERIFY2(view.saveChart(svg, &error), qPrintable(error));
    QFile image(svg);
    QVERIFY(image.open(QIODevice::ReadOnly));
    const QString drawn = QString::fromUtf8(image.readAll());
    for (int i = 1; i <= 60; ++i)
        QVERIFY2(drawn.contains(QString(">S-%1<").arg(i, 2, 10, QChar('0'))), qPrintable(QString::number(i)));
    QVERIFY(drawn.contains(">total<") && drawn.contains(">attendus<"));
}

void TestRecruitmentView::returnInTheTableWritesNothing()
{
    RecruitmentView view;
    QVERIFY(view.load(1, QDate(2026, 7, 1)));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *table = view.findChild<QTableView *>("recruitmentTable");
    table->setFocus();
    table->setCurrentIndex(view.tableModel()->index(0, 0));
    for (QPushButton *button : view.findChildren<QPushButton *>())
        QVERIFY2(!button->autoDefault() && !button->isDefault(), qPrintable(button->text()));
    ModalScript script;
    QTest::keyClick(table, Qt::Key_Return);
    QTest::keyClick(table, Qt::Key_Enter);
    QCoreApplication::processEvents();
    // No chooser came, and the window is still open.
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.report()));
    QVERIFY(view.isVisible());
}

void TestRecruitmentView::eachExportWritesItsOwnFormat_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("start");
    // A file already under the name the suffix makes: "" none, else the
    // answer to whether it is replaced.
    QTest::addColumn<QString>("replace");

    QTest::newRow("chart named as a table") << "saveChartButton"
                                            << "graphique.csv"
                                            << "graphique.csv.png" << QByteArray("\x89PNG") << "";
    QTest::newRow("chart as SVG") << "saveChartButton"
                                  << "graphique.svg"
                                  << "graphique.svg" << QByteArray("<?xml") << "";
    QTest::newRow("table named as a report") << "exportTableButton"
                                             << "tableau.pdf"
                                             << "tableau.pdf.csv"
                                             << QByteArray("\xEF\xBB\xBF"
                                                           "centre")
                                             << "";
    QTest::newRow("report named as a chart") << "printReportButton"
                                             << "rapport.png"
                                             << "rapport.png.pdf" << QByteArray("%PDF") << "";
    QTest::newRow("report without a suffix") << "printReportButton"
                                             << "rapport"
                                             << "rapport.pdf" << QByteArray("%PDF") << "";
    QTest::newRow("over a file, replaced") << "printReportButton"
                                           << "rapport"
                                           << "rapport.pdf" << QByteArray("%PDF") << "yes";
    QTest::newRow("over a file, kept") << "printReportButton"
                                       << "rapport"
                                       << "rapport.pdf" << QByteArray("avant") << "no";
}

void TestRecruitmentView::eachExportWritesItsOwnFormat()
{
    QFETCH(QString, button);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QByteArray, start);
    QFETCH(QString, replace);
    QTemporaryDir here;
    if (!replace.isEmpty()) {
        QFile before(here.filePath(written));
        QVERIFY(before.open(QIODevice::WriteOnly));
        before.write("avant");
    }
    RecruitmentView view;
    QVERIFY(view.load(1, QDate(2026, 7, 1)));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    ModalScript script;
    script.then("the file chooser", dialogWith<QFileDialog>(), [&](QWidget *widget) {
        // Typed, as the directory listing fills in only later.
        widget->findChild<QLineEdit *>("fileNameEdit")->setText(here.filePath(typed));
        static_cast<QDialog *>(widget)->accept();
    });
    QString asked;
    if (!replace.isEmpty()) {
        script.then("whether to replace", anyMessageBox(), [&](QWidget *widget) {
            auto *box = static_cast<QMessageBox *>(widget);
            asked = box->text();
            box->button(replace == "yes" ? QMessageBox::Yes : QMessageBox::No)->click();
        });
    }
    view.findChild<QPushButton *>(button)->click();
    QVERIFY2(script.done(), qPrintable(script.report()));
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.report()));
    if (!replace.isEmpty())
        QVERIFY2(asked.contains(written), qPrintable(asked));
    if (typed != written)
        QVERIFY(!QFile::exists(here.filePath(typed)));
    QFile file(here.filePath(written));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QByteArray bytes = file.readAll();
    QVERIFY2(bytes.startsWith(start), bytes.left(16).toHex().constData());
}

void TestRecruitmentView::filesAreWrittenAndReadBack_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("PNG") << "recrutement.png";
    QTest::newRow("SVG") << "recrutement.svg";
    QTest::newRow("CSV") << "recrutement.csv";
    QTest::newRow("PDF") << "recrutement.pdf";
}

void TestRecruitmentView::filesAreWrittenAndReadBack()
{
    QFETCH(QString, name);
    RecruitmentView view;
    QVERIFY(view.load(1, QDate(2026, 7, 1)));
    const QString path = folder.filePath(name);
    QString error;
    if (name.endsWith(".csv"))
        QVERIFY2(view.exportTable(path, &error), qPrintable(error));
    else if (name.endsWith(".pdf"))
        QVERIFY2(view.printReport(path, &error), qPrintable(error));
    else
        QVERIFY2(view.saveChart(path, &error), qPrintable(error));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    if (name.endsWith(".png")) {
        const QImage image = QImage::fromData(bytes, "PNG");
        QVERIFY(!image.isNull() && image.width() > 300);
    } else if (name.endsWith(".svg")) {
        QVERIFY(bytes.contains("<svg") && bytes.contains("ORVELIA"));
    } else if (name.endsWith(".pdf")) {
        QVERIFY(bytes.startsWith("%PDF") && bytes.size() > 2000);
    } else {
        QList<QStringList> rows;
        QVERIFY2(readCsvWithPython(path, CsvExport::defaultSeparator(QLocale()), &rows, &error), qPrintable(error));
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows.first().first(), QString("centre"));
        QCOMPARE(rows.at(2).first(), QString("C-02"));
        QCOMPARE(rows.at(2).last(), QString("en retard"));
    }
}

void TestRecruitmentView::aFailedReadIsSaid()
{
    RecruitmentView view;
    QVERIFY(!view.load(99, QDate(2026, 7, 1)));
    auto *failure = view.findChild<QLabel *>("recruitmentFailure");
    QVERIFY(failure && !failure->isHidden());
    QVERIFY2(failure->text().contains("99"), qPrintable(failure->text()));
    // Nothing unread goes to a file as if it were the figures.
    for (const QString &name : QStringList{"vide.png", "vide.csv", "vide.pdf"}) {
        const QString path = folder.filePath(name);
        QString error;
        const bool written = name.endsWith(".csv") ? view.exportTable(path, &error)
            : name.endsWith(".pdf")                ? view.printReport(path, &error)
                                                   : view.saveChart(path, &error);
        QVERIFY(!written);
        QVERIFY(!QFile::exists(path));
        QVERIFY2(error.contains(failure->text()), qPrintable(error));
    }
}

void TestRecruitmentView::formsOpenTheirProtocolsView_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("title"); // empty: no protocol yet, a message instead
    QTest::addColumn<bool>("byKey");    // Ctrl+R from the form's first field, else a click

    QTest::newRow("a protocol") << "protocoles" << 2 << QString::fromUtf8("Recrutement — protocole « SANS CIBLE »")
                                << false;
    QTest::newRow("a centre, its protocol")
        << "centres" << 2 << QString::fromUtf8("Recrutement — protocole « ORVELIA »") << false;
    QTest::newRow("a new protocol") << "protocoles" << 0 << QString() << false;
    QTest::newRow("a protocol, by Ctrl+R")
        << "protocoles" << 2 << QString::fromUtf8("Recrutement — protocole « SANS CIBLE »") << true;
    QTest::newRow("a centre, by Ctrl+R") << "centres" << 2 << QString::fromUtf8("Recrutement — protocole « ORVELIA »")
                                         << true;
}

void TestRecruitmentView::formsOpenTheirProtocolsView()
{
    QFETCH(QString, table);
    QFETCH(int, id);
    QFETCH(QString, title);
    QFETCH(bool, byKey);
    std::unique_ptr<FieldListForm> form;
    if (table == "protocoles")
        form = std::make_unique<ProtocoleForm>();
    else
        form = std::make_unique<CentreForm>();
    form->load(id ? SqlHelper::recordById(table, id) : SqlHelper::emptyRecord(table));
    auto *button = form->findChild<RecruitmentButton *>("recruitmentButton");
    QVERIFY(button);
    ModalScript script;
    if (title.isEmpty())
        script.then("the message",
                    messageBoxWithText(QString::fromUtf8("Le protocole doit d'abord être enregistré, ou choisi.")),
                    ModalScript::close);
    QVERIFY2(button->toolTip().contains(QKeySequence(Qt::CTRL | Qt::Key_R).toString(QKeySequence::NativeText)),
             qPrintable(button->toolTip()));
    if (byKey) {
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QWidget *field = form->recordFields()->fieldWidget(form->recordFields()->fieldNames().value(1))->editor();
        field->setFocus();
        QTRY_VERIFY(field == QApplication::focusWidget() || field->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::ControlModifier);
    } else {
        button->click();
    }
    QVERIFY2(script.done(), qPrintable(script.report()));
    // A window beside the form, which it outlives by nothing.
    auto *view = form->findChild<RecruitmentView *>();
    QCOMPARE(view != nullptr, !title.isEmpty());
    if (view) {
        QVERIFY(view->isVisible());
        QCOMPARE(view->windowTitle(), title);
    }
}

void TestRecruitmentView::buttonsOnTheirKeysAndReturnOnNone_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("caption"); // of the file dialog; empty for none
    QTest::addColumn<QString>("button");

    QTest::newRow("Ctrl+S saves the chart") << QKeySequence(QKeySequence::Save) << "Enregistrer le graphique"
                                            << "saveChartButton";
    QTest::newRow("Ctrl+Shift+E exports the table")
        << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E) << "Exporter le tableau"
        << "exportTableButton";
    QTest::newRow("Ctrl+P writes the report") << QKeySequence(QKeySequence::Print) << "Rapport PDF"
                                              << "printReportButton";
    QTest::newRow("Return in the table presses nothing") << QKeySequence(Qt::Key_Return) << QString() << QString();
}

void TestRecruitmentView::buttonsOnTheirKeysAndReturnOnNone()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, caption);
    QFETCH(QString, button);
    RecruitmentView view;
    QVERIFY(view.load(1, QDate(2026, 7, 1)));
    view.show();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    auto *table = view.findChild<QWidget *>("recruitmentTable");
    table->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), table);
    if (!button.isEmpty()) {
        const QString tip = view.findChild<QWidget *>(button)->toolTip();
        QVERIFY2(tip.contains(keys.toString(QKeySequence::NativeText)), qPrintable(tip));
    }
    ModalScript script;
    QString shown;
    script.then(
        "the file to write", [](QWidget *) { return true; },
        [&shown](QWidget *w) {
            shown = w->windowTitle();
            ModalScript::close(w);
        });
    QTest::keySequence(table, keys);
    QCOMPARE(shown, caption);
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.report()));
    QVERIFY(view.isVisible());
}

QTEST_MAIN(TestRecruitmentView)
#include "tst_recruitmentview.moc"
