/*
 * A check box as a field's editor: a null value loads as unchecked and comes back as false.
 */
#include "boolfieldwidget.h"

#include <QCheckBox>

BoolFieldWidget::BoolFieldWidget(QWidget *parent)
    : AbstractFieldWidget(parent), box(new QCheckBox(this))
{
    setWidget(box);
}

void BoolFieldWidget::setValue(const QVariant &value)
{
    box->setChecked(value.toBool());
}

QVariant BoolFieldWidget::value()
{
    return box->checkState() != Qt::Unchecked;
}
