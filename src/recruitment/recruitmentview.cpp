#include "recruitmentview.h"

#include "list/csvexport.h"
#include "report/chartpainter.h"
#include "report/pdfreport.h"
#include "session/windowwork.h"
#include "store/sqlfailure.h"

#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimeZone>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {

qreal when(const QDate &day)
{
    return qreal(QDateTime(day, QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch());
}

QString shortDate(const QDate &day)
{
    return day.isValid() ? QLocale().toString(day, QLocale::ShortFormat) : QString();
}

} // namespace

RecruitmentView::RecruitmentView(QWidget *parent)
    : QDialog(parent), m_chartView(new QChartView(this)), m_tableView(new QTableView(this)),
      m_table(new QStandardItemModel(0, ColumnCount, this)), m_failure(new QLabel(this)), m_asOf(new QLabel(this))
{
    setObjectName("recruitmentView");
    m_chartView->setObjectName("recruitmentChart");
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setMinimumHeight(320);
    m_tableView->setObjectName("recruitmentTable");
    m_tableView->setModel(m_table);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->verticalHeader()->hide();
    m_failure->setObjectName("recruitmentFailure");
    m_failure->setWordWrap(true);
    m_failure->hide();
    m_table->setHorizontalHeaderLabels(tableOf(m_figures).headers);
    const QList<QPair<Column, QString>> explained = {
        {Planned, tr("Les patients que le centre prévoit d'inclure ; au total, la somme de ceux des centres")},
        {Target, tr("Les patients attendus pour le protocole, son objectif")},
        {TargetDate,
         tr("Le jour où les prévus du centre, les attendus du protocole, ont été atteints, ou le "
            "seront au rythme des inclusions")},
    };
    for (const auto &[column, tip] : explained)
        m_table->horizontalHeaderItem(column)->setToolTip(tip);

    auto *chartButton = new QPushButton(tr("enregistrer le graphique…"), this);
    chartButton->setObjectName("saveChartButton");
    auto *tableButton = new QPushButton(tr("exporter le tableau…"), this);
    tableButton->setObjectName("exportTableButton");
    auto *printButton = new QPushButton(tr("rapport PDF…"), this);
    printButton->setObjectName("printReportButton");
    auto *closeButton = new QPushButton(tr("fermer"), this);
    // Return in the table presses no button; each has a key of its own.
    const auto onKeys = [this](QPushButton *button, const QKeySequence &keys, const QString &what) {
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setToolTip(QString("%1 (%2)").arg(what, keys.toString(QKeySequence::NativeText)));
        connect(new QShortcut(keys, this), &QShortcut::activated, button, &QPushButton::click);
    };
    onKeys(chartButton, QKeySequence::Save, tr("Enregistrer le graphique en image PNG ou SVG"));
    onKeys(tableButton, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), tr("Exporter le tableau en CSV"));
    onKeys(printButton, QKeySequence::Print, tr("Le graphique et le tableau dans un rapport PDF"));
    closeButton->setAutoDefault(false);
    closeButton->setDefault(false);
    closeButton->setToolTip(
        tr("Fermer la fenêtre (%1)").arg(QKeySequence(Qt::Key_Escape).toString(QKeySequence::NativeText)));
    connect(chartButton, &QPushButton::clicked, this, [this] {
        chooseFile(tr("Enregistrer le graphique"),
                   {{tr("Image PNG (*.png)"), ".png"}, {tr("Image SVG (*.svg)"), ".svg"}}, &RecruitmentView::saveChart);
    });
    connect(tableButton, &QPushButton::clicked, this, [this] {
        chooseFile(tr("Exporter le tableau"), {{tr("CSV (*.csv)"), ".csv"}}, &RecruitmentView::exportTable);
    });
    connect(printButton, &QPushButton::clicked, this, [this] {
        chooseFile(tr("Rapport PDF"), {{tr("PDF (*.pdf)"), ".pdf"}}, &RecruitmentView::printReport);
    });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_asOf);
    buttons->addStretch();
    buttons->addWidget(chartButton);
    buttons->addWidget(tableButton);
    buttons->addWidget(printButton);
    buttons->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_failure);
    layout->addWidget(m_chartView, 3);
    layout->addWidget(m_tableView, 2);
    layout->addLayout(buttons);
    resize(1000, 720);
}

RecruitmentView *RecruitmentView::open(int protocolId, QWidget *parent)
{
    auto *view = new RecruitmentView(parent);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setWindowFlag(Qt::Window);
    view->load(protocolId);
    view->show();
    return view;
}

QChart *RecruitmentView::chart() const
{
    return m_chartView->chart();
}

bool RecruitmentView::load(int protocolId, const QDate &asOf)
{
    bool ok = false;
    QSqlError error;
    RecruitmentFigures::Figures read;
    WindowWork::run(window(), tr("Lecture du recrutement"),
                    [&] { ok = RecruitmentFigures::read(protocolId, asOf, &read, &error); });
    if (!ok) {
        // What is shown stays; the reason comes above it.
        const QString sentence = SqlFailure::sentence(error);
        m_failure->setText(
            tr("Le recrutement n'a pas pu être lu : %1").arg(sentence.isEmpty() ? error.text() : sentence));
        m_failure->show();
        return false;
    }
    m_failure->hide();
    m_figures = read;
    showFigures();
    return true;
}

ReportChart RecruitmentView::chartOf(const RecruitmentFigures::Figures &f)
{
    ReportChart chart;
    chart.title = f.target >= 0
        ? tr("%1 : %2 inclus sur %3 attendus").arg(f.protocol).arg(f.total.included).arg(f.target)
        : tr("%1 : %2 inclus").arg(f.protocol).arg(f.total.included);
    chart.first = f.total.start.isValid() ? f.total.start : f.asOf;
    chart.last = f.asOf;
    const auto curve = [](const RecruitmentFigures::Line &line, const QString &name) {
        ReportChart::Series series;
        series.name = name;
        series.steps = true;
        for (const RecruitmentFigures::Day &day : line.cumulative)
            series.points << ReportChart::Point{day.day, double(day.count)};
        return series;
    };
    int drawn = 0;
    for (const RecruitmentFigures::Line &centre : f.centres) {
        if (centre.cumulative.isEmpty())
            continue;
        ReportChart::Series series = curve(centre, centre.name);
        series.colour = ReportChart::colour(drawn++);
        series.width = 1.5;
        chart.series << series;
    }
    if (!f.total.cumulative.isEmpty()) {
        ReportChart::Series total = curve(f.total, tr("total"));
        total.colour = QColor(0x22, 0x22, 0x22);
        total.width = 3;
        chart.series << total;
    }
    if (f.target > 0 && f.total.start.isValid() && f.inclusionMonths > 0) {
        ReportChart::Series plan;
        plan.name = tr("attendus");
        const QDate end = f.total.start.addMonths(f.inclusionMonths);
        plan.points << ReportChart::Point{f.total.start, 0} << ReportChart::Point{end, double(f.target)};
        plan.colour = Qt::darkGray;
        plan.style = Qt::DashLine;
        plan.width = 2;
        chart.series << plan;
        chart.last = std::max(chart.last, end);
    }
    return chart;
}

ReportTable RecruitmentView::tableOf(const RecruitmentFigures::Figures &f)
{
    ReportTable table;
    table.headers = QStringList{tr("centre"),
                                tr("ouverture"),
                                tr("prévus"),
                                tr("attendus"),
                                tr("inclus"),
                                tr("sortis"),
                                tr("inclusions par mois"),
                                tr("dernière inclusion"),
                                tr("objectif atteint le"),
                                tr("retard")};
    for (int column = 0; column < ColumnCount; ++column) {
        const bool number =
            column == Planned || column == Target || column == Included || column == Withdrawn || column == PerMonth;
        table.alignments << (number ? Qt::AlignRight : Qt::AlignLeft);
    }
    const auto count = [](int value) { return value < 0 ? QString() : QString::number(value); };
    QList<RecruitmentFigures::Line> lines = f.centres;
    lines << f.total;
    for (int i = 0; i < lines.size(); ++i) {
        const RecruitmentFigures::Line &line = lines.at(i);
        const bool total = i == lines.size() - 1;
        ReportTable::Row row;
        row.cells = QStringList{
            total ? tr("total") : line.name,
            shortDate(line.start),
            count(line.planned),
            total ? count(f.target) : QString(),
            QString::number(line.included),
            QString::number(line.withdrawn),
            line.start.isValid() ? QLocale().toString(line.perMonth, 'f', 2) : QString(),
            shortDate(line.lastInclusion),
            shortDate(line.targetDate),
            line.late ? tr("en retard") : QString(),
        };
        row.bold = total;
        if (line.late)
            row.background = QColor(255, 0, 0, 40);
        table.rows << row;
    }
    return table;
}

void RecruitmentView::showFigures()
{
    const RecruitmentFigures::Figures &f = m_figures;
    setWindowTitle(tr("Recrutement — protocole « %1 »").arg(f.protocol));
    m_asOf->setText(tr("Données du %1").arg(shortDate(f.asOf)));

    const ReportChart drawn = chartOf(f);
    auto *chart = new QChart;
    chart->setTitle(drawn.title);
    auto *xAxis = new QDateTimeAxis;
    // The day too: the ticks fall where the range divides, not on the 1st.
    xAxis->setFormat("d MMM yyyy");
    auto *yAxis = new QValueAxis;
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    double highest = 0;
    for (const ReportChart::Series &each : drawn.series) {
        auto *series = new QLineSeries;
        series->setName(each.name);
        QPen pen(each.colour, each.width, each.style);
        series->setPen(pen);
        // All at once: a point appended is a signal and a redraw.
        QList<QPointF> points;
        points.reserve(each.points.size() * 2);
        for (int i = 0; i < each.points.size(); ++i) {
            const ReportChart::Point &point = each.points.at(i);
            if (each.steps && i > 0 && each.points.at(i - 1).value != point.value)
                points << QPointF(when(point.day), each.points.at(i - 1).value);
            points << QPointF(when(point.day), point.value);
            highest = std::max(highest, point.value);
        }
        series->replace(points);
        chart->addSeries(series);
        series->attachAxis(xAxis);
        series->attachAxis(yAxis);
        connect(series, &QLineSeries::hovered, this, [series](const QPointF &point, bool state) {
            if (!state) {
                QToolTip::hideText();
                return;
            }
            const QDate day = QDateTime::fromMSecsSinceEpoch(qint64(point.x()), QTimeZone::utc()).date();
            QToolTip::showText(QCursor::pos(),
                               tr("%1 — %2 : %3").arg(series->name(), shortDate(day)).arg(qRound(point.y())));
        });
    }
    xAxis->setRange(QDateTime(drawn.first, QTime(0, 0), QTimeZone::utc()),
                    QDateTime(drawn.last, QTime(0, 0), QTimeZone::utc()));
    // A tick at each whole number of patients, never between two.
    const ReportChart::Ticks ticks = ReportChart::wholeTicks(highest);
    yAxis->setRange(0, ticks.top);
    yAxis->setTickType(QValueAxis::TicksDynamic);
    yAxis->setTickAnchor(0);
    yAxis->setTickInterval(ticks.step);
    yAxis->setMinorTickCount(0);
    yAxis->setLabelFormat("%d");
    chart->legend()->setAlignment(Qt::AlignRight);
    QChart *previous = m_chartView->chart();
    m_chartView->setChart(chart);
    delete previous;

    m_table->setRowCount(0);
    const ReportTable table = tableOf(f);
    for (const ReportTable::Row &line : table.rows) {
        QList<QStandardItem *> row;
        for (int column = 0; column < line.cells.size(); ++column) {
            auto *item = new QStandardItem(line.cells.at(column));
            item->setTextAlignment(table.alignments.at(column) | Qt::AlignVCenter);
            if (line.background.isValid())
                item->setBackground(line.background);
            if (line.bold) {
                QFont font = item->font();
                font.setBold(true);
                item->setFont(font);
            }
            row << item;
        }
        m_table->appendRow(row);
    }
    m_tableView->resizeColumnsToContents();
}

bool RecruitmentView::saveChart(const QString &fileName, QString *error)
{
    if (!readWhole(error))
        return false;
    return writeChartImage(chartOf(m_figures), fileName, error);
}

bool RecruitmentView::readWhole(QString *error) const
{
    // Figures that could not be read are not written as if they were.
    if (m_failure->isHidden())
        return true;
    *error = tr("Rien n'est enregistré.") + ' ' + m_failure->text();
    return false;
}

bool RecruitmentView::finish(QSaveFile &file, bool written, QString *error)
{
    if (written && file.commit())
        return true;
    file.cancelWriting();
    const QString why = file.errorString();
    *error = tr("Le fichier %1 n'a pas pu être écrit.").arg(QDir::toNativeSeparators(file.fileName()));
    if (!why.isEmpty())
        *error += ' ' + why;
    return false;
}

bool RecruitmentView::exportTable(const QString &fileName, QString *error)
{
    if (!readWhole(error))
        return false;
    CsvExport csv(m_table, m_tableView->horizontalHeader());
    if (!csv.write(fileName)) {
        *error = csv.errorString();
        return false;
    }
    return true;
}

bool RecruitmentView::printReport(const QString &pdfFileName, QString *error)
{
    if (!readWhole(error))
        return false;
    PdfReport report(tr("Recrutement — protocole « %1 »").arg(m_figures.protocol));
    report.setNote(tr("Données du %1").arg(shortDate(m_figures.asOf)));
    report.addChart(chartOf(m_figures));
    report.addTable(tableOf(m_figures));
    report.addParagraph(tr("prévus : les patients que chaque centre prévoit d'inclure, et au total leur somme ; "
                           "attendus : l'objectif de patients du protocole, sur sa période d'inclusion."));
    return report.write(pdfFileName, error);
}

void RecruitmentView::chooseFile(const QString &caption, const QList<QPair<QString, QString>> &formats,
                                 bool (RecruitmentView::*write)(const QString &, QString *))
{
    const QString proposed =
        CsvExport::proposedFileName({tr("recrutement"), m_figures.protocol}).replace(".csv", formats.first().second);
    QString error;
    if (!readWhole(&error)) {
        QMessageBox::warning(this, caption, error);
        return;
    }
    QStringList filters;
    for (const auto &format : formats)
        filters << format.first;
    QString chosen = filters.first();
    QString file = QFileDialog::getSaveFileName(this, caption, proposed, filters.join(";;"), &chosen);
    if (file.isEmpty())
        return;
    // The name says what the file holds: one for another format gets the
    // suffix of the one written.
    bool named = false;
    for (const auto &format : formats)
        named = named || file.endsWith(format.second, Qt::CaseInsensitive);
    if (!named) {
        QString suffix = formats.first().second;
        for (const auto &format : formats) {
            if (format.first == chosen)
                suffix = format.second;
        }
        file += suffix;
        if (QFileInfo::exists(file)
            && QMessageBox::question(this, caption,
                                     tr("%1 existe déjà. Le remplacer ?").arg(QDir::toNativeSeparators(file)))
                != QMessageBox::Yes)
            return;
    }
    if (!(this->*write)(file, &error))
        QMessageBox::warning(this, caption, error);
}
