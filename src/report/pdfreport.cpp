#include "pdfreport.h"

#include "chartpainter.h"

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <functional>

namespace {

// What the pages are made of: pieces that are never cut, placed one under
// the other and onto the next page when one does not fit.
struct Slice {
    qreal height = 0;
    qreal spaceBefore = 0; // none at the top of a page
    int header = -1;       // the slice drawn above this one when it opens a page
    bool keepWithNext = false;
    std::function<void(QPainter &, const QRectF &)> paint;
};

QFont fontOf(qreal points, bool bold = false)
{
    QFont font;
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QTextOption wrapping(Qt::Alignment alignment)
{
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// The height a text takes wrapped to width, as drawText lays it out.
qreal textHeight(const QString &text, const QFont &font, QPaintDevice *device, qreal width)
{
    QTextLayout layout(text, font, device);
    layout.setTextOption(wrapping(Qt::AlignLeft));
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max<qreal>(1, width));
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return std::max(height, QFontMetricsF(font, device).height());
}

class Pages
{
public:
    Pages(QPaintDevice *device, const QRectF &area)
        : m_device(device), m_area(area), m_mm(device->logicalDpiY() / 25.4), m_pt(device->logicalDpiY() / 72.0)
    { }

    qreal mm(qreal value) const { return value * m_mm; }
    qreal pt(qreal value) const { return value * m_pt; }

    void paragraph(const QString &text)
    {
        const QFont font = fontOf(9.5);
        Slice slice;
        slice.height = textHeight(text, font, m_device, m_area.width());
        slice.spaceBefore = mm(2);
        slice.paint = [font, text](QPainter &painter, const QRectF &rect) {
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(rect, text, wrapping(Qt::AlignLeft | Qt::AlignTop));
        };
        m_slices << slice;
    }

    void chart(const ReportChart &chart);
    void table(const ReportTable &table);

    // The slices on pages under a head and above a foot of these heights.
    QList<QList<QPair<int, qreal>>> paginate(qreal firstHead, qreal head, qreal foot) const;
    const Slice &slice(int i) const { return m_slices.at(i); }

private:
    QPaintDevice *m_device;
    QRectF m_area;
    qreal m_mm;
    qreal m_pt;
    QList<Slice> m_slices;
};

void Pages::chart(const ReportChart &chart)
{
    const ChartPainter painter(chart, m_device);
    Slice plot;
    plot.height = std::min(mm(95), m_area.height() * 0.6);
    plot.spaceBefore = mm(4);
    plot.keepWithNext = !chart.series.isEmpty();
    plot.paint = [painter](QPainter &on, const QRectF &rect) { painter.paintPlot(on, rect); };
    m_slices << plot;

    // The legend names every series, in as many rows as they take.
    const QList<QList<int>> rows = painter.legendRows(m_area.width());
    for (int r = 0; r < rows.size(); ++r) {
        Slice row;
        row.height = painter.legendRowHeight();
        row.spaceBefore = r == 0 ? mm(1) : 0;
        const QList<int> series = rows.at(r);
        row.paint = [painter, series](QPainter &on, const QRectF &rect) { painter.paintLegendRow(on, rect, series); };
        m_slices << row;
    }
}

void Pages::table(const ReportTable &table)
{
    const QFont plain = fontOf(8.5);
    const QFont bold = fontOf(8.5, true);
    const qreal padX = mm(1.5);
    const qreal padY = mm(0.9);
    const int columns = std::max<int>(table.headers.size(), [&] {
        int most = 0;
        for (const ReportTable::Row &row : table.rows)
            most = std::max<int>(most, row.cells.size());
        return most;
    }());
    if (columns == 0)
        return;

    // Each column as wide as its widest text, then all of them stretched or
    // narrowed together to the page's width (a narrowed cell wraps).
    QList<qreal> widths(columns, 0);
    const QFontMetricsF plainMetrics(plain, m_device);
    const QFontMetricsF boldMetrics(bold, m_device);
    for (int c = 0; c < table.headers.size(); ++c)
        widths[c] = std::max(widths[c], boldMetrics.horizontalAdvance(table.headers.at(c)));
    for (const ReportTable::Row &row : table.rows) {
        for (int c = 0; c < row.cells.size(); ++c)
            widths[c] = std::max(widths[c], (row.bold ? boldMetrics : plainMetrics).horizontalAdvance(row.cells.at(c)));
    }
    qreal natural = 0;
    for (qreal &width : widths) {
        width += 2 * padX;
        natural += width;
    }
    for (qreal &width : widths)
        width *= m_area.width() / natural;
    QList<Qt::Alignment> alignments;
    for (int c = 0; c < columns; ++c)
        alignments << (c < table.alignments.size() ? table.alignments.at(c) : Qt::AlignLeft);

    const auto rowSlice = [&](const QStringList &cells, const QFont &font, const QColor &background, bool header) {
        Slice slice;
        qreal height = 0;
        for (int c = 0; c < cells.size() && c < columns; ++c)
            height = std::max(height, textHeight(cells.at(c), font, m_device, widths.at(c) - 2 * padX));
        slice.height = std::max(height, QFontMetricsF(font, m_device).height()) + 2 * padY;
        const qreal ptUnit = m_pt;
        slice.paint = [=](QPainter &painter, const QRectF &rect) {
            if (background.isValid())
                painter.fillRect(rect, background);
            painter.setFont(font);
            painter.setPen(Qt::black);
            qreal left = rect.left();
            for (int c = 0; c < columns; ++c) {
                if (c < cells.size())
                    painter.drawText(
                        QRectF(left + padX, rect.top() + padY, widths.at(c) - 2 * padX, rect.height() - 2 * padY),
                        cells.at(c), wrapping(alignments.at(c) | Qt::AlignVCenter));
                left += widths.at(c);
            }
            painter.setPen(header ? QPen(Qt::black, 0.8 * ptUnit) : QPen(QColor(0xcc, 0xcc, 0xcc), 0.4 * ptUnit));
            painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        };
        return slice;
    };

    Slice head = rowSlice(table.headers, bold, QColor(0xee, 0xee, 0xee), true);
    head.spaceBefore = mm(4);
    head.keepWithNext = !table.rows.isEmpty();
    const int headIndex = int(m_slices.size());
    m_slices << head;
    for (const ReportTable::Row &row : table.rows) {
        Slice slice = rowSlice(row.cells, row.bold ? bold : plain, row.background, false);
        slice.header = headIndex;
        m_slices << slice;
    }
}

QList<QList<QPair<int, qreal>>> Pages::paginate(qreal firstHead, qreal head, qreal foot) const
{
    QList<QList<QPair<int, qreal>>> pages(1);
    const qreal bottom = m_area.bottom() - foot;
    qreal y = m_area.top() + firstHead;
    bool fresh = true;
    for (int i = 0; i < m_slices.size(); ++i) {
        const Slice &slice = m_slices.at(i);
        qreal need = slice.spaceBefore + slice.height;
        if (slice.keepWithNext && i + 1 < m_slices.size())
            need += m_slices.at(i + 1).spaceBefore + m_slices.at(i + 1).height;
        if (!fresh && y + need > bottom) {
            pages.append(QList<QPair<int, qreal>>());
            y = m_area.top() + head;
            fresh = true;
            if (slice.header >= 0) {
                pages.last().append({slice.header, y});
                y += m_slices.at(slice.header).height;
                fresh = false;
            }
        }
        if (!fresh)
            y += slice.spaceBefore;
        pages.last().append({i, y});
        y += slice.height;
        fresh = false;
    }
    return pages;
}

} // namespace

PdfReport::PdfReport(const QString &title) : m_title(title)
{ }

bool PdfReport::write(const QString &fileName, QString *error)
{
    m_pages = 0;
    QSaveFile file(fileName);
    const auto fail = [&] {
        file.cancelWriting();
        *error = tr("Le rapport %1 n'a pas pu être écrit.").arg(QDir::toNativeSeparators(fileName));
        const QString why = file.errorString();
        if (!why.isEmpty() && why != QLatin1String("Unknown error"))
            *error += ' ' + why;
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail();
    QPdfWriter writer(&file);
    writer.setResolution(600);
    writer.setTitle(m_title);
    writer.setCreator(QCoreApplication::applicationName());
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                     m_landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
    const QRectF area(QPointF(0, 0), writer.pageLayout().paintRectPixels(writer.resolution()).size());

    Pages pages(&writer, area);
    for (const auto &block : m_blocks) {
        if (const auto *text = std::get_if<QString>(&block))
            pages.paragraph(*text);
        else if (const auto *chart = std::get_if<ReportChart>(&block))
            pages.chart(*chart);
        else
            pages.table(std::get<ReportTable>(block));
    }

    const QFont titleFont = fontOf(15, true);
    const QFont noteFont = fontOf(9);
    const QFont small = fontOf(8);
    const QFontMetricsF noteMetrics(noteFont, &writer);
    const QFontMetricsF smallMetrics(small, &writer);
    const qreal noteWidth = m_note.isEmpty() ? 0 : noteMetrics.horizontalAdvance(m_note) + pages.mm(5);
    const qreal titleHeight = textHeight(m_title, titleFont, &writer, area.width() - noteWidth);
    const qreal firstHead = titleHeight + pages.mm(2);
    const qreal head = smallMetrics.height() + pages.mm(3);
    const qreal foot = smallMetrics.height() + pages.mm(2);
    const QList<QList<QPair<int, qreal>>> placed = pages.paginate(firstHead, head, foot);

    QPainter painter;
    if (!painter.begin(&writer))
        return fail();
    for (int p = 0; p < placed.size(); ++p) {
        if (p > 0 && !writer.newPage()) {
            painter.end();
            return fail();
        }
        painter.setPen(Qt::black);
        if (p == 0) {
            painter.setFont(titleFont);
            painter.drawText(QRectF(area.left(), area.top(), area.width() - noteWidth, titleHeight), m_title,
                             wrapping(Qt::AlignLeft | Qt::AlignTop));
            painter.setFont(noteFont);
            painter.drawText(QRectF(area.left(), area.top(), area.width(), titleHeight),
                             Qt::AlignRight | Qt::AlignVCenter, m_note);
        } else {
            painter.setFont(small);
            const QRectF line(area.left(), area.top(), area.width(), smallMetrics.height());
            painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, m_note);
            painter.drawText(line.adjusted(0, 0, -noteWidth, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             smallMetrics.elidedText(m_title, Qt::ElideRight, line.width() - noteWidth));
            painter.setPen(QPen(QColor(0xaa, 0xaa, 0xaa), pages.pt(0.4)));
            painter.drawLine(QPointF(area.left(), line.bottom() + pages.mm(1)),
                             QPointF(area.right(), line.bottom() + pages.mm(1)));
        }
        for (const auto &[index, y] : placed.at(p)) {
            const Slice &slice = pages.slice(index);
            painter.save();
            slice.paint(painter, QRectF(area.left(), y, area.width(), slice.height));
            painter.restore();
        }
        painter.setFont(small);
        painter.setPen(Qt::black);
        painter.drawText(
            QRectF(area.left(), area.bottom() - smallMetrics.height(), area.width(), smallMetrics.height()),
            Qt::AlignRight | Qt::AlignVCenter, tr("page %1 sur %2").arg(p + 1).arg(placed.size()));
    }
    if (!painter.end() || !file.commit())
        return fail();
    m_pages = int(placed.size());
    return true;
}
