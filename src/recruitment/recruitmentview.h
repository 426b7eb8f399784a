#ifndef RECRUITMENTVIEW_H
#define RECRUITMENTVIEW_H

#include "report/reportchart.h"
#include "report/reporttable.h"
#include "study/recruitmentfigures.h"

#include <QDialog>
#include <QPair>

class QChart;
class QChartView;
class QLabel;
class QSaveFile;
class QStandardItemModel;
class QTableView;

// "Are we recruiting as planned, and where not?": a protocol's cumulative
// inclusions over time, one curve per centre and the total, against the
// line of the protocol's target, and below it a row per centre. The
// figures are read off the window's thread; the chart, the table and a
// report laid out from the figures can be written to files.
class RecruitmentView : public QDialog
{
    Q_OBJECT
public:
    explicit RecruitmentView(QWidget *parent = nullptr);
    // A window of its own beside the list or form it was asked from, gone
    // when closed; a read that failed is said in it, in place of the chart.
    static RecruitmentView *open(int protocolId, QWidget *parent);

    // False, with the reason shown in place of the chart, when the figures
    // cannot be read.
    bool load(int protocolId, const QDate &asOf = QDate::currentDate());
    const RecruitmentFigures::Figures &figures() const { return m_figures; }

    // Each file whole or not at all: written beside and put in place at
    // the end. The chart drawn from the figures at its own size, PNG, or
    // SVG for a name ending in .svg.
    bool saveChart(const QString &fileName, QString *error);
    bool exportTable(const QString &fileName, QString *error);
    // The figures on paper, whatever the window's size or selection: the
    // chart drawn for the page with every series named, every row of the
    // table and its total, on as many pages as they take.
    bool printReport(const QString &pdfFileName, QString *error);

    // What the chart and the table show, from the figures alone: the
    // screen and the report are both made from these.
    static ReportChart chartOf(const RecruitmentFigures::Figures &figures);
    static ReportTable tableOf(const RecruitmentFigures::Figures &figures);

    QChart *chart() const;
    QStandardItemModel *tableModel() const { return m_table; }

    // The table's columns, as the CSV names them.
    enum Column {
        Centre,
        Opening,
        Planned,
        Target,
        Included,
        Withdrawn,
        PerMonth,
        LastInclusion,
        TargetDate,
        Late,
        ColumnCount
    };

private:
    void showFigures();
    // False, with why, while the figures shown are not those last asked
    // for: their read failed.
    bool readWhole(QString *error) const;
    // Puts the file in place when written whole; false with why otherwise.
    static bool finish(QSaveFile &file, bool written, QString *error);
    // The file the user picks, written by write in the format of the
    // filter chosen (its suffix added to a name without one of formats');
    // a failure said in a box. formats: filter and suffix, the first
    // proposed.
    void chooseFile(const QString &caption, const QList<QPair<QString, QString>> &formats,
                    bool (RecruitmentView::*write)(const QString &, QString *));

    RecruitmentFigures::Figures m_figures;
    QChartView *m_chartView;
    QTableView *m_tableView;
    QStandardItemModel *m_table;
    QLabel *m_failure;
    QLabel *m_asOf;
};

#endif // RECRUITMENTVIEW_H
