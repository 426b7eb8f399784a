#ifndef TABLEITEMDELEGATE_H
#define TABLEITEMDELEGATE_H

#include <QItemDelegate>

// Tints every cell by its row's completion, red through yellow to green,
// with a translucent blue over selected rows. Text stays on one line, cut
// at the end.
class TableItemDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit TableItemDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static QColor completionColor(double completion);
    // The height of every row for text in that font.
    static int rowHeight(const QFontMetrics &metrics);

protected:
    // How far along the row is, 0 to 1; invalid for no tint. By default its
    // record's completion, once the load has read it.
    virtual QVariant progress(const QModelIndex &index) const;
};

#endif // TABLEITEMDELEGATE_H
