#include "tableitemdelegate.h"

#include "sqltablemodel.h"

#include <QPainter>
#include <QTextOption>

TableItemDelegate::TableItemDelegate(QObject *parent)
    : QItemDelegate(parent)
{
}

QColor TableItemDelegate::completionColor(double completion)
{
    QColor color = QColor::fromHsvF(float(qBound(0.0, completion, 1.0) / 3.0), 1.0f, 1.0f, 1.0f).toRgb();
    color.setAlpha(50);
    return color;
}

void TableItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    const double completion =
        index.sibling(index.row(), 0).data(SqlTableModel::CompletionRole).toDouble();
    painter->fillRect(option.rect, completionColor(completion));
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, QColor(0, 0, 255, 70));
    painter->drawText(QRectF(option.rect), index.data(Qt::DisplayRole).toString(), QTextOption());
}
