#include "recruitmentview.h"

#include "session/windowwork.h"
#include "list/csvexport.h"
#include "store/sqlfailure.h"

#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QStandardItemModel>
#include <QSvgGenerator>
#include <QTableView>
#include <QTimeZone>
#include <QToolTip>
#include <QValueAxis>
#include <QVBoxLayout>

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
    m_table->setHorizontalHeaderLabels({tr("centre"), tr("ouverture"), tr("prévus"), tr("inclus"), tr("sortis"),
                                        tr("inclusions par mois"), tr("dernière inclusion"),
                                        tr("objectif atteint le"), tr("retard")});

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
        button->setToolTip(QString("%1 (%2)").arg(what, keys.toString(QKeySequence::NativeText)));
        connect(new QShortcut(keys, this), &QShortcut::activated, button, &QPushButton::click);
    };
    onKeys(chartButton, QKeySequence::Save, tr("Enregistrer le graphique en image PNG ou SVG"));
    onKeys(tableButton, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), tr("Exporter le tableau en CSV"));
    onKeys(printButton, QKeySequence::Print, tr("Le graphique et le tableau dans un rapport PDF"));
    closeButton->setAutoDefault(false);
    closeButton->setToolTip(tr("Fermer la fenêtre (%1)")
                                .arg(QKeySequence(Qt::Key_Escape).toString(QKeySequence::NativeText)));
    connect(chartButton, &QPushButton::clicked, this, [this] {
        chooseFile(tr("Enregistrer le graphique"), ".png", tr("Image PNG (*.png);;Image SVG (*.svg)"),
                   &RecruitmentView::saveChart);
    });
    connect(tableButton, &QPushButton::clicked, this, [this] {
        chooseFile(tr("Exporter le tableau"), ".csv", tr("CSV (*.csv)"), &RecruitmentView::exportTable);
    });
    connect(printButton, &QPushButton::clicked, this, [this] {
        chooseFile(tr("Rapport PDF"), ".pdf", tr("PDF (*.pdf)"), &RecruitmentView::printReport);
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
        m_failure->setText(tr("Le recrutement n'a pas pu être lu : %1").arg(sentence.isEmpty() ? error.text()
                                                                                              : sentence));
        m_failure->show();
        return false;
    }
    m_failure->hide();
    m_figures = read;
    showFigures();
    return true;
}

void RecruitmentView::showFigures()
{
    const RecruitmentFigures::Figures &f = m_figures;
    setWindowTitle(tr("Recrutement — protocole « %1 »").arg(f.protocol));
    m_asOf->setText(tr("Données du %1").arg(shortDate(f.asOf)));

    auto *chart = new QChart;
    chart->setTitle(f.total.planned >= 0 ? tr("%1 : %2 inclus sur %3").arg(f.protocol).arg(f.total.included).arg(f.total.planned)
                                         : tr("%1 : %2 inclus").arg(f.protocol).arg(f.total.included));
    auto *xAxis = new QDateTimeAxis;
    xAxis->setFormat("MMM yyyy");
    auto *yAxis = new QValueAxis;
    yAxis->setLabelFormat("%d");
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    int highest = std::max(1, f.total.planned);
    QDate first = f.total.start.isValid() ? f.total.start : f.asOf;
    QDate last = f.asOf;

    const auto addSeries = [&](QLineSeries *series) {
        chart->addSeries(series);
        series->attachAxis(xAxis);
        series->attachAxis(yAxis);
        connect(series, &QLineSeries::hovered, this, [series](const QPointF &point, bool state) {
            if (!state) {
                QToolTip::hideText();
                return;
            }
            const QDate day = QDateTime::fromMSecsSinceEpoch(qint64(point.x()), QTimeZone::utc()).date();
            QToolTip::showText(QCursor::pos(), tr("%1 — %2 : %3").arg(series->name(), shortDate(day))
                                                   .arg(qRound(point.y())));
        });
    };
    const auto curve = [&](const RecruitmentFigures::Line &line, const QString &name) {
        auto *series = new QLineSeries;
        series->setName(name);
        // All at once: a point appended is a signal and a redraw.
        QList<QPointF> points;
        points.reserve(line.cumulative.size());
        for (const RecruitmentFigures::Month &month : line.cumulative) {
            points << QPointF(when(month.month), month.count);
            highest = std::max(highest, month.count);
        }
        series->replace(points);
        return series;
    };
    for (const RecruitmentFigures::Line &centre : f.centres) {
        if (!centre.cumulative.isEmpty())
            addSeries(curve(centre, centre.name));
    }
    if (!f.total.cumulative.isEmpty()) {
        QLineSeries *total = curve(f.total, tr("total"));
        QPen pen = total->pen();
        pen.setWidth(3);
        total->setPen(pen);
        addSeries(total);
    }
    if (f.total.planned > 0 && f.total.start.isValid() && f.inclusionMonths > 0) {
        auto *plan = new QLineSeries;
        plan->setName(tr("prévu"));
        const QDate end = f.total.start.addMonths(f.inclusionMonths);
        plan->append(when(f.total.start), 0);
        plan->append(when(end), f.total.planned);
        QPen pen(Qt::DashLine);
        pen.setWidth(2);
        pen.setColor(Qt::darkGray);
        plan->setPen(pen);
        addSeries(plan);
        last = std::max(last, end);
    }
    xAxis->setRange(QDateTime(first, QTime(0, 0), QTimeZone::utc()), QDateTime(last, QTime(0, 0), QTimeZone::utc()));
    yAxis->setRange(0, highest);
    chart->legend()->setAlignment(Qt::AlignRight);
    QChart *previous = m_chartView->chart();
    m_chartView->setChart(chart);
    delete previous;

    m_table->setRowCount(0);
    QList<RecruitmentFigures::Line> lines = f.centres;
    lines << f.total;
    for (int i = 0; i < lines.size(); ++i) {
        const RecruitmentFigures::Line &line = lines.at(i);
        const bool total = i == lines.size() - 1;
        const QStringList cells = {
            total ? tr("total") : line.name,
            shortDate(line.start),
            line.planned < 0 ? QString() : QString::number(line.planned),
            QString::number(line.included),
            QString::number(line.withdrawn),
            line.start.isValid() ? QLocale().toString(line.perMonth, 'f', 2) : QString(),
            shortDate(line.lastInclusion),
            shortDate(line.targetDate),
            line.late ? tr("en retard") : QString(),
        };
        QList<QStandardItem *> row;
        for (const QString &cell : cells) {
            auto *item = new QStandardItem(cell);
            if (line.late)
                item->setBackground(QColor(255, 0, 0, 40));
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
    if (layout())
        layout()->activate();
    // Written beside, put in place once whole.
    QSaveFile file(fileName);
    bool written = file.open(QIODevice::WriteOnly);
    if (written && fileName.endsWith(".svg", Qt::CaseInsensitive)) {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(m_chartView->size());
        svg.setViewBox(QRect(QPoint(0, 0), m_chartView->size()));
        svg.setTitle(windowTitle());
        QPainter painter;
        written = painter.begin(&svg);
        if (written) {
            m_chartView->render(&painter);
            written = painter.end();
        }
    } else if (written) {
        written = m_chartView->grab().save(&file, "PNG");
    }
    return finish(file, written, error);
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
    if (layout())
        layout()->activate();
    QSaveFile file(pdfFileName);
    if (!file.open(QIODevice::WriteOnly))
        return finish(file, false, error);
    QPdfWriter pdf(&file);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageOrientation(QPageLayout::Landscape);
    pdf.setTitle(windowTitle());
    QPainter painter;
    if (!painter.begin(&pdf))
        return finish(file, false, error);
    const QRect page = painter.viewport();
    QFont font = painter.font();
    font.setPointSize(14);
    painter.setFont(font);
    const int line = painter.fontMetrics().height();
    painter.drawText(QRect(0, 0, page.width(), line * 2), Qt::AlignLeft | Qt::AlignVCenter, windowTitle());
    font.setPointSize(9);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, page.width(), line * 2), Qt::AlignRight | Qt::AlignVCenter, m_asOf->text());
    // The widgets drawn at their own scale into each half of the page.
    const auto drawInto = [&painter](QWidget *widget, const QRect &target) {
        const QSize size = widget->size();
        if (size.isEmpty())
            return;
        painter.save();
        painter.translate(target.topLeft());
        const qreal scale = std::min(qreal(target.width()) / size.width(), qreal(target.height()) / size.height());
        painter.scale(scale, scale);
        widget->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.restore();
    };
    const int top = line * 3;
    const int chartHeight = (page.height() - top) * 3 / 5;
    drawInto(m_chartView, QRect(0, top, page.width(), chartHeight));
    drawInto(m_tableView, QRect(0, top + chartHeight, page.width(), page.height() - top - chartHeight));
    const bool written = painter.end();
    return finish(file, written, error);
}

void RecruitmentView::chooseFile(const QString &caption, const QString &suffix, const QString &filter,
                                 bool (RecruitmentView::*write)(const QString &, QString *))
{
    const QString proposed = CsvExport::proposedFileName({tr("recrutement"), m_figures.protocol})
                                 .replace(".csv", suffix);
    QString error;
    if (!readWhole(&error)) {
        QMessageBox::warning(this, caption, error);
        return;
    }
    const QString file = QFileDialog::getSaveFileName(this, caption, proposed, filter);
    if (!file.isEmpty() && !(this->*write)(file, &error))
        QMessageBox::warning(this, caption, error);
}
