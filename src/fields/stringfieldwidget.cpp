#include "stringfieldwidget.h"

#include <QLineEdit>

#include <limits>

StringFieldWidget::StringFieldWidget(QWidget *parent) : AbstractFieldWidget(parent), edit(new QLineEdit(this))
{
    // A line edit cuts text at 32767 characters by default, which would
    // shorten a longer stored value on the next save.
    edit->setMaxLength(std::numeric_limits<int>::max());
    setWidget(edit);
}

void StringFieldWidget::setValue(const QVariant &value)
{
    edit->setText(value.toString());
}

QVariant StringFieldWidget::value()
{
    return edit->text();
}
