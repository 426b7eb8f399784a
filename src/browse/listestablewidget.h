#ifndef LISTESTABLEWIDGET_H
#define LISTESTABLEWIDGET_H

#include "abstractformtablewidget.h"

class QComboBox;

// The choice lists the forms offer, one at a time: a combo box picks the
// list, which is then browsed and edited like any table, through a
// LookupForm; a record that uses an entry keeps it from being deleted. One
// browser serves every list, so its model is tied to no table: entries are
// not tagged and their field states tint no row.
class ListesTableWidget : public AbstractFormTableWidget
{
    Q_OBJECT
public:
    explicit ListesTableWidget(QWidget *parent = nullptr);

    QString currentList() const { return tableName; }
    QComboBox *listChooser() const { return chooser; }

private:
    // Leaves the current list first; false, keeping it, when the user
    // stays with a modified form.
    bool chooseList(const QString &table);

    QComboBox *chooser;
};

#endif // LISTESTABLEWIDGET_H
