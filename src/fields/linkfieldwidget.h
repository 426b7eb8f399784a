#ifndef LINKFIELDWIDGET_H
#define LINKFIELDWIDGET_H

#include "abstractfieldwidget.h"

class QLineEdit;
class QToolButton;

// A web address with a button that opens it in the default browser.
class LinkFieldWidget : public AbstractFieldWidget
{
    Q_OBJECT
public:
    explicit LinkFieldWidget(QWidget *parent = nullptr);

    void setValue(const QVariant &value) override;
    QVariant value() override;

    QLineEdit *lineEdit() const { return edit; }
    QToolButton *button() const { return openButton; }

public slots:
    void openLink();

private:
    QLineEdit *edit;
    QToolButton *openButton;
};

#endif // LINKFIELDWIDGET_H
