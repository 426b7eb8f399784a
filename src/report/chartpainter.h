#ifndef CHARTPAINTER_H
#define CHARTPAINTER_H

#include "reportchart.h"

#include <QList>
#include <QRectF>

#include <memory>

class QPaintDevice;
class QPainter;

// Draws a chart for paper or a file, in the device's own units: sizes are
// given in millimetres and points, so the same chart reads the same on a
// page and in an image. The plot, then the legend in as many rows as the
// series' names take.
class ChartPainter
{
public:
    ChartPainter(const ReportChart &chart, const QPaintDevice *device);

    // The series in each row of a legend of that width.
    QList<QList<int>> legendRows(qreal width) const;
    qreal legendRowHeight() const { return m_rowHeight; }
    qreal mm(qreal value) const { return value * m_mm; }

    void paintPlot(QPainter &painter, const QRectF &rect) const;
    void paintLegendRow(QPainter &painter, const QRectF &rect, const QList<int> &series) const;
    // The plot over the top of rect, the whole legend under it.
    void paint(QPainter &painter, const QRectF &rect) const;
    // The height a legend of that width takes, its gap above included.
    qreal legendHeight(qreal width) const;

private:
    std::shared_ptr<const ReportChart> m_chart;
    qreal m_mm;
    qreal m_pt;
    QDate m_first;
    QDate m_last;
    ReportChart::Ticks m_ticks;
    qreal m_rowHeight = 0;
    QList<qreal> m_nameWidths;
};

// The chart alone in a file, PNG, or SVG for a name ending in .svg: drawn
// at its own size, whatever the window it was asked from. Written beside
// and put in place once whole; false, with why, when it could not be.
bool writeChartImage(const ReportChart &chart, const QString &fileName, QString *error);

#endif // CHARTPAINTER_H
