#ifndef MODELFIELDWIDGET_H
#define MODELFIELDWIDGET_H

#include "abstractfieldwidget.h"

class QComboBox;

// A foreign key: offers the rows of a table by one column, keeps their id.
class ModelFieldWidget : public AbstractFieldWidget
{
    Q_OBJECT
public:
    // table and column are the program's own names, never typed input.
    ModelFieldWidget(const QString &table, const QString &column, QWidget *parent = nullptr);

    void setValue(const QVariant &value) override;
    // The chosen row's id; invalid when nothing is chosen.
    QVariant value() override;

    QComboBox *comboBox() const { return combo; }

private:
    QComboBox *combo;
};

#endif // MODELFIELDWIDGET_H
