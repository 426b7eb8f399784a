#include "list/csvexport.h"
#include "forms/centreform.h"
#include "forms/protocoleform.h"
#include "guitest.h"
#include "pythoncsv.h"
#include "recruitment/recruitmentbutton.h"
#include "store/sqlhelper.h"
#include "recruitment/recruitmentview.h"
#include "recruitmentfixture.h"
#include "databasetest.h"

#include <QChart>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

class TestRecruitmentView : public DatabaseTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void chartAndTableShowTheFigures();
    void filesAreWrittenAndReadBack_data();
    void filesAreWrittenAndReadBack();
    void aFailedReadIsSaid();
    void formsOpenTheirProtocolsView_data();
    void formsOpenTheirProtocolsView();

private:
    QTemporaryDir folder;
};

void TestRecruitmentView::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    if (!openDatabase())
        return;
    QVERIFY_DB(database, seed(recruitmentFixture()));
}

void TestRecruitmentView::chartAndTableShowTheFigures()
{
    RecruitmentView view;
    QVERIFY(view.load(1, QDate(2026, 7, 1)));
    QCOMPARE(view.windowTitle(), QString::fromUtf8("Recrutement — protocole « ORVELIA »"));

    QStringList series;
    int totalReached = -1;
    for (QAbstractSeries *each : view.chart()->series()) {
        auto *line = qobject_cast<QLineSeries *>(each);
        QVERIFY(line);
        series << line->name();
        if (line->name() == "total")
            totalReached = int(line->points().last().y());
    }
    // The centre not opened has no curve; the planned line rises to 12.
    QCOMPARE(series, QStringList({"C-01", "C-02", "total", QString::fromUtf8("prévu")}));
    QCOMPARE(totalReached, 7);

    QStandardItemModel *table = view.tableModel();
    QCOMPARE(table->rowCount(), 4);
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column : {RecruitmentView::Centre, RecruitmentView::Opening, RecruitmentView::Planned,
                           RecruitmentView::Included, RecruitmentView::Withdrawn, RecruitmentView::Late})
            cells << table->item(row, column)->text();
        rows << cells.join('|');
    }
    QCOMPARE(rows, QStringList({"C-01|01/01/2026|6|6|1|", "C-02|01/03/2026|6|1|0|en retard", "C-03||4|0|0|",
                                "total|01/01/2026|12|7|1|en retard"}));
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
    for (const QString &name : {"vide.png", "vide.csv", "vide.pdf"}) {
        const QString path = folder.filePath(name);
        QString error;
        const bool written = name.endsWith(".csv") ? view.exportTable(path, &error)
                             : name.endsWith(".pdf") ? view.printReport(path, &error)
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

    QTest::newRow("a protocol") << "protocoles" << 2 << QString::fromUtf8("Recrutement — protocole « SANS CIBLE »");
    QTest::newRow("a centre, its protocol") << "centres" << 2 << QString::fromUtf8("Recrutement — protocole « ORVELIA »");
    QTest::newRow("a new protocol") << "protocoles" << 0 << QString();
}

void TestRecruitmentView::formsOpenTheirProtocolsView()
{
    QFETCH(QString, table);
    QFETCH(int, id);
    QFETCH(QString, title);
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
    button->click();
    QVERIFY2(script.done(), qPrintable(script.report()));
    // A window beside the form, which it outlives by nothing.
    auto *view = form->findChild<RecruitmentView *>();
    QCOMPARE(view != nullptr, !title.isEmpty());
    if (view) {
        QVERIFY(view->isVisible());
        QCOMPARE(view->windowTitle(), title);
    }
}

QTEST_MAIN(TestRecruitmentView)
#include "tst_recruitmentview.moc"
