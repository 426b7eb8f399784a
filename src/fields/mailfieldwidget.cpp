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

QUrl MailFieldWidget::urlFor(const QString &address)
{
    const QString to = address.trimmed();
    if (to.isEmpty())
        return QUrl();
    // Encoded whole, so that "?", "&" or "#" in the field stay part of the
    // address instead of starting the mail's subject, body or copies.
    return QUrl::fromEncoded("mailto:" + QUrl::toPercentEncoding(to, "@"), QUrl::StrictMode);
}

void MailFieldWidget::sendMail()
{
    const QUrl url = urlFor(value().toString());
    if (!url.isEmpty())
        QDesktopServices::openUrl(url);
}
