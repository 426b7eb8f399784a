#ifndef TABLEITEMDELEGATE_H
#define TABLEITEMDELEGATE_H

#include <QItemDelegate>

// Tints every cell by its row's completion, red through yellow to green,
// with a translucent blue over selected rows.
class TableItemDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit TableItemDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    static QColor completionColor(double completion);
};

#endif // TABLEITEMDELEGATE_H
