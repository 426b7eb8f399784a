#ifndef INTFIELDWIDGET_H
#define INTFIELDWIDGET_H

#include "abstractfieldwidget.h"

class QSpinBox;

class IntFieldWidget : public AbstractFieldWidget
{
    Q_OBJECT
public:
    explicit IntFieldWidget(QWidget *parent = nullptr);

    void setValue(const QVariant &value) override;
    QVariant value() override;

    QSpinBox *spinBox() const { return spin; }

private:
    QSpinBox *spin;
};

#endif // INTFIELDWIDGET_H
