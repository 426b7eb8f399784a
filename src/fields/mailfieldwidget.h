#ifndef MAILFIELDWIDGET_H
#define MAILFIELDWIDGET_H

#include "abstractfieldwidget.h"

class QLineEdit;
class QUrl;

// An e-mail address with a button that starts a mail to it.
class MailFieldWidget : public AbstractFieldWidget
{
    Q_OBJECT
public:
    explicit MailFieldWidget(QWidget *parent = nullptr);

    void setValue(const QVariant &value) override;
    QVariant value() override;

    QLineEdit *lineEdit() const { return edit; }

    // A mail to exactly the given address, nothing else in it; empty for an
    // empty address.
    static QUrl urlFor(const QString &address);

public slots:
    void sendMail();

private:
    QLineEdit *edit;
};

#endif // MAILFIELDWIDGET_H
