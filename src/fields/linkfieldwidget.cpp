#include "linkfieldwidget.h"

#include "lineeditwithbutton.h"

#include <QDesktopServices>
#include <QLineEdit>
#include <QToolButton>
#include <QUrl>

LinkFieldWidget::LinkFieldWidget(QWidget *parent)
    : AbstractFieldWidget(parent)
{
    setWidget(lineEditWithButton(":/icons/small/open_link.png", &edit, &openButton));
    connect(openButton, &QToolButton::clicked, this, &LinkFieldWidget::openLink);
}

void LinkFieldWidget::setValue(const QVariant &value)
{
    edit->setText(value.toString());
}

QVariant LinkFieldWidget::value()
{
    return edit->text();
}

void LinkFieldWidget::openLink()
{
    const QString link = value().toString();
    QDesktopServices::openUrl(QUrl(link.contains("http://") ? link : "http://" + link));
}
