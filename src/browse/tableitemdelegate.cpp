#include "tableitemdelegate.h"

#include "list/sqltablemodel.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QWidget>

TableItemDelegate::TableItemDelegate(QObject *parent) : QItemDelegate(parent)
{ }

QColor TableItemDelegate::completionColor(double completion)
{
    // Hue goes from 0 (red) to 1/3 (green): 0.5 gives 1/6, yellow. Values outside 0 to 1 are
    // clamped.
    QColor color = QColor::fromHsvF(float(qBound(0.0, completion, 1.0) / 3.0), 1.0f, 1.0f, 1.0f).toRgb();
    color.setAlpha(50);
    return color;
}

void TableItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariant completion = progress(index);
    if (completion.isValid())
        painter->fillRect(option.rect, completionColor(completion.toDouble()));
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, QColor(0, 0, 255, 70));
    // One line, cut at the end; the tooltip has the whole text.
    const int margin = option.widget
        ? option.widget->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1
        : 3;
    const QRect textRect = option.rect.adjusted(margin, 0, -margin, 0);
    QString text = index.data(Qt::DisplayRole).toString();
    text.replace(u'\n', u' ');
    const QString shown = option.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width());
    painter->save();
    painter->setFont(option.font);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(textRect, int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine), shown);
    painter->restore();
}

QVariant TableItemDelegate::progress(const QModelIndex &index) const
{
    // No tint until the load has read the row's completion.
    return index.sibling(index.row(), 0).data(SqlTableModel::CompletionRole);
}

QSize TableItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QString text = index.data(Qt::DisplayRole).toString();
    text.replace(u'\n', u' ');
    const int margin = option.widget
        ? option.widget->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1
        : 3;
    return QSize(option.fontMetrics.horizontalAdvance(text) + 2 * margin + 1, rowHeight(option.fontMetrics));
}

int TableItemDelegate::rowHeight(const QFontMetrics &metrics)
{
    return metrics.height() + 6;
}
