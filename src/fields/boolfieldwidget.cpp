#include "boolfieldwidget.h"

#include <QCheckBox>

BoolFieldWidget::BoolFieldWidget(QWidget *parent) : AbstractFieldWidget(parent), box(new QCheckBox(this))
{
    setWidget(box);
}

void BoolFieldWidget::setValue(const QVariant &value)
{
    box->setChecked(value.toBool());
}

QVariant BoolFieldWidget::value()
{
    // Stored in an integer column: PostgreSQL takes no true or false there.
    return int(box->checkState() != Qt::Unchecked);
}
