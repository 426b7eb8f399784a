#include "intfieldwidget.h"

#include <QSpinBox>

#include <limits>

IntFieldWidget::IntFieldWidget(QWidget *parent)
    : AbstractFieldWidget(parent), spin(new QSpinBox(this))
{
    // The default 0..99 would clamp a stored value and write it back
    // changed on the next save, untouched.
    spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    setWidget(spin);
}

void IntFieldWidget::setValue(const QVariant &value)
{
    spin->setValue(value.toInt());
}

QVariant IntFieldWidget::value()
{
    return spin->value();
}
