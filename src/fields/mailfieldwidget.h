#ifndef MAILFIELDWIDGET_H
#define MAILFIELDWIDGET_H

#include "abstractfieldwidget.h"

class QLineEdit;

// An e-mail address with a button that starts a mail to it.
class MailFieldWidget : public AbstractFieldWidget
{
    Q_OBJECT
public:
    explicit MailFieldWidget(QWidget *parent = nullptr);

    void setValue(const QVariant &value) override;
    QVariant value() override;

    QLineEdit *lineEdit() const { return edit; }

public slots:
    void sendMail();

private:
    QLineEdit *edit;
};

#endif // MAILFIELDWIDGET_H
