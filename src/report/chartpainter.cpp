#include "chartpainter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPolygonF>
#include <QSaveFile>
#include <QSvgGenerator>

#include <algorithm>

namespace {

QFont fontOf(qreal points, bool bold = false)
{
    QFont font;
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QFont titleFont()
{
    return fontOf(10.5, true);
}

QFont smallFont()
{
    return fontOf(8);
}

constexpr qreal swatchMm = 7;
constexpr qreal gapMm = 1.5;
constexpr qreal spacingMm = 5;

} // namespace

ChartPainter::ChartPainter(const ReportChart &chart, const QPaintDevice *device)
    : m_chart(std::make_shared<const ReportChart>(chart)), m_mm(device->logicalDpiY() / 25.4),
      m_pt(device->logicalDpiY() / 72.0)
{
    QDate first = chart.first;
    QDate last = chart.last;
    double highest = 0;
    for (const ReportChart::Series &series : chart.series) {
        for (const ReportChart::Point &point : series.points) {
            highest = std::max(highest, point.value);
            if (chart.first.isNull() && (first.isNull() || point.day < first))
                first = point.day;
            if (chart.last.isNull() && (last.isNull() || point.day > last))
                last = point.day;
        }
    }
    if (first.isNull())
        first = last.isNull() ? QDate::currentDate() : last;
    if (last.isNull() || last <= first)
        last = first.addDays(1);
    m_first = first;
    m_last = last;
    m_ticks = ReportChart::wholeTicks(highest);
    const QFontMetricsF metrics(smallFont(), device);
    m_rowHeight = metrics.height() * 1.5;
    for (const ReportChart::Series &series : chart.series)
        m_nameWidths << metrics.horizontalAdvance(series.name);
}

QList<QList<int>> ChartPainter::legendRows(qreal width) const
{
    QList<QList<int>> rows;
    qreal used = 0;
    for (int i = 0; i < m_nameWidths.size(); ++i) {
        const qreal each = mm(swatchMm + gapMm) + m_nameWidths.at(i);
        if (rows.isEmpty() || (used > 0 && used + each > width)) {
            rows.append(QList<int>());
            used = 0;
        }
        rows.last() << i;
        used += each + mm(spacingMm);
    }
    return rows;
}

qreal ChartPainter::legendHeight(qreal width) const
{
    const qsizetype rows = legendRows(width).size();
    return rows == 0 ? 0 : mm(1) + rows * m_rowHeight;
}

void ChartPainter::paintPlot(QPainter &painter, const QRectF &rect) const
{
    const ReportChart &chart = *m_chart;
    const QDate first = m_first;
    const QDate last = m_last;
    const ReportChart::Ticks ticks = m_ticks;
    qreal top = rect.top();
    if (!chart.title.isEmpty()) {
        painter.setFont(titleFont());
        painter.setPen(Qt::black);
        const qreal height = QFontMetricsF(titleFont(), painter.device()).height() * 1.5;
        painter.drawText(QRectF(rect.left(), top, rect.width(), height), Qt::AlignLeft | Qt::AlignTop, chart.title);
        top += height;
    }
    painter.setFont(smallFont());
    const QFontMetricsF fm(smallFont(), painter.device());
    const qreal labelWidth = fm.horizontalAdvance(QLocale().toString(ticks.top)) + mm(2);
    const QRectF area(rect.left() + labelWidth, top + fm.height() / 2, rect.width() - labelWidth - mm(8),
                      rect.bottom() - top - fm.height() / 2 - fm.height() - mm(2));
    const qreal days = first.daysTo(last);
    const auto x = [&](const QDate &day) { return area.left() + area.width() * first.daysTo(day) / days; };
    const auto y = [&](double value) { return area.bottom() - area.height() * value / ticks.top; };

    // Whole numbers up the side, a light line across at each.
    for (int value = 0; value <= ticks.top; value += ticks.step) {
        painter.setPen(QPen(QColor(0xdd, 0xdd, 0xdd), 0.4 * m_pt));
        painter.drawLine(QPointF(area.left(), y(value)), QPointF(area.right(), y(value)));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(rect.left(), y(value) - fm.height() / 2, labelWidth - mm(1), fm.height()),
                         Qt::AlignRight | Qt::AlignVCenter, QLocale().toString(value));
    }
    // The months along the bottom, as many as their names leave room for.
    const int firstMonth = first.year() * 12 + first.month() - 1 + (first.day() > 1 ? 1 : 0);
    const int lastMonth = last.year() * 12 + last.month() - 1;
    const QString format = QStringLiteral("MMM yyyy");
    qreal widest = 0;
    for (int month = firstMonth; month <= lastMonth; ++month)
        widest =
            std::max(widest, fm.horizontalAdvance(QLocale().toString(QDate(month / 12, month % 12 + 1, 1), format)));
    int every = 1;
    for (int candidate : {1, 2, 3, 4, 6, 12, 24, 60, 120, 600}) {
        every = candidate;
        if ((lastMonth - firstMonth) / candidate * (widest + mm(3)) <= area.width())
            break;
    }
    for (int month = firstMonth; month <= lastMonth; ++month) {
        if (month % every != 0)
            continue;
        const QDate day(month / 12, month % 12 + 1, 1);
        const qreal at = x(day);
        painter.setPen(QPen(QColor(0xee, 0xee, 0xee), 0.4 * m_pt));
        painter.drawLine(QPointF(at, area.top()), QPointF(at, area.bottom()));
        painter.setPen(QPen(Qt::black, 0.5 * m_pt));
        painter.drawLine(QPointF(at, area.bottom()), QPointF(at, area.bottom() + mm(1)));
        painter.drawText(QRectF(at - widest, area.bottom() + mm(1.5), 2 * widest, fm.height()),
                         Qt::AlignHCenter | Qt::AlignTop, QLocale().toString(day, format));
    }
    painter.setPen(QPen(Qt::black, 0.6 * m_pt));
    painter.drawLine(area.bottomLeft(), area.bottomRight());
    painter.drawLine(area.bottomLeft(), area.topLeft());

    painter.save();
    painter.setClipRect(area.adjusted(-mm(1), -mm(1), mm(1), mm(1)));
    painter.setRenderHint(QPainter::Antialiasing);
    for (const ReportChart::Series &series : chart.series) {
        painter.setPen(QPen(series.colour, series.width * m_pt, series.style, Qt::FlatCap, Qt::RoundJoin));
        QPolygonF line;
        for (int i = 0; i < series.points.size(); ++i) {
            const ReportChart::Point &point = series.points.at(i);
            if (series.steps && i > 0 && series.points.at(i - 1).value != point.value)
                line << QPointF(x(point.day), y(series.points.at(i - 1).value));
            line << QPointF(x(point.day), y(point.value));
        }
        if (line.size() == 1)
            painter.drawPoint(line.first());
        else
            painter.drawPolyline(line);
    }
    painter.restore();
}

void ChartPainter::paintLegendRow(QPainter &painter, const QRectF &rect, const QList<int> &series) const
{
    painter.setFont(smallFont());
    const QFontMetricsF fm(smallFont(), painter.device());
    qreal left = rect.left();
    const qreal middle = rect.center().y();
    for (int i : series) {
        const ReportChart::Series &each = m_chart->series.at(i);
        painter.setPen(QPen(each.colour, each.width * m_pt, each.style, Qt::FlatCap));
        painter.drawLine(QPointF(left, middle), QPointF(left + mm(swatchMm), middle));
        left += mm(swatchMm + gapMm);
        painter.setPen(Qt::black);
        const qreal width = fm.horizontalAdvance(each.name);
        painter.drawText(QRectF(left, rect.top(), width + mm(gapMm), rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         each.name);
        left += width + mm(spacingMm);
    }
}

void ChartPainter::paint(QPainter &painter, const QRectF &rect) const
{
    const QList<QList<int>> rows = legendRows(rect.width());
    const qreal legend = legendHeight(rect.width());
    paintPlot(painter, rect.adjusted(0, 0, 0, -legend));
    qreal top = rect.bottom() - legend + mm(1);
    for (const QList<int> &row : rows) {
        paintLegendRow(painter, QRectF(rect.left(), top, rect.width(), m_rowHeight), row);
        top += m_rowHeight;
    }
}

bool writeChartImage(const ReportChart &chart, const QString &fileName, QString *error)
{
    // A page's width, and as tall as the legend needs under a plot of the
    // page's proportions.
    constexpr qreal widthMm = 260;
    constexpr qreal plotMm = 130;
    constexpr qreal marginMm = 5;
    const bool svg = fileName.endsWith(".svg", Qt::CaseInsensitive);
    const int dpi = svg ? 96 : 150;
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    const ChartPainter measure(chart, &image);
    const qreal width = measure.mm(widthMm);
    const qreal margin = measure.mm(marginMm);
    const QRectF rect(margin, margin, width - 2 * margin,
                      measure.mm(plotMm) + measure.legendHeight(width - 2 * margin));
    const QSize size(qCeil(width), qCeil(rect.height() + 2 * margin));

    QSaveFile file(fileName);
    bool written = file.open(QIODevice::WriteOnly);
    if (written && svg) {
        QSvgGenerator generator;
        generator.setOutputDevice(&file);
        generator.setResolution(dpi);
        generator.setSize(size);
        generator.setViewBox(QRect(QPoint(0, 0), size));
        generator.setTitle(chart.title);
        QPainter painter;
        written = painter.begin(&generator);
        if (written) {
            painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
            ChartPainter(chart, &generator).paint(painter, rect);
            written = painter.end();
        }
    } else if (written) {
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        ChartPainter(chart, &image).paint(painter, rect);
        painter.end();
        written = image.save(&file, "PNG");
    }
    if (written && file.commit())
        return true;
    file.cancelWriting();
    *error = QCoreApplication::translate("ChartPainter", "Le fichier %1 n'a pas pu être écrit.")
                 .arg(QDir::toNativeSeparators(fileName));
    const QString why = file.errorString();
    if (!why.isEmpty() && why != QLatin1String("Unknown error"))
        *error += ' ' + why;
    return false;
}
