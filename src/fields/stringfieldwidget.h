/*
 * A plain one-line text field whose value is the line edit's text, so a null value comes back as
 * empty text.
 */
#ifndef STRINGFIELDWIDGET_H
#define STRINGFIELDWIDGET_H

#include "abstractfieldwidget.h"

class QLineEdit;

class StringFieldWidget : public AbstractFieldWidget
{
public:
    explicit StringFieldWidget(QWidget *parent = nullptr);

    void setValue(const QVariant &value) override;
    QVariant value() override;

    QLineEdit *lineEdit() const { return edit; }

private:
    QLineEdit *edit;
};

#endif // STRINGFIELDWIDGET_H
