/*
 * A yes/no column shown as one check box, a child of the field that checkBox() lends without
 * giving away.
 */
#ifndef BOOLFIELDWIDGET_H
#define BOOLFIELDWIDGET_H

#include "abstractfieldwidget.h"

class QCheckBox;

class BoolFieldWidget : public AbstractFieldWidget
{
    Q_OBJECT
public:
    explicit BoolFieldWidget(QWidget *parent = nullptr);

    void setValue(const QVariant &value) override;
    QVariant value() override;

    QCheckBox *checkBox() const { return box; }

private:
    QCheckBox *box;
};

#endif // BOOLFIELDWIDGET_H
