#include "mailfieldwidget.h"

#include "lineeditwithbutton.h"

#include <QDesktopServices>
#include <QLineEdit>
#include <QToolButton>
#include <QUrl>

MailFieldWidget::MailFieldWidget(QWidget *parent)
    : AbstractFieldWidget(parent)
{
    QToolButton *button = nullptr;
    setWidget(lineEditWithButton(":/icons/small/send_mail.png", &edit, &button));
    connect(button, &QToolButton::clicked, this, &MailFieldWidget::sendMail);
}

void MailFieldWidget::setValue(const QVariant &value)
{
    edit->setText(value.toString());
}

QVariant MailFieldWidget::value()
{
    return edit->text();
}

void MailFieldWidget::sendMail()
{
    QDesktopServices::openUrl(QUrl("mailto:" + value().toString() + "?subject=Test&body=Just a test"));
}
