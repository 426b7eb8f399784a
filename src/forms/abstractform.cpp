#include "abstractform.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

AbstractForm::AbstractForm(QWidget *parent) : QWidget(parent)
{
    titleLabel = new QLabel(tr("title"));
    iconLabel = new QLabel;
    bodyLayout = new QVBoxLayout;

    auto *mainLayout = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    header->addWidget(iconLabel);
    header->addWidget(titleLabel);
    mainLayout->addLayout(header);
    mainLayout->addLayout(bodyLayout);
    mainLayout->setAlignment(header, Qt::AlignTop);
}

void AbstractForm::setTitle(const QString &title)
{
    titleLabel->setText(title);
}

QString AbstractForm::title() const
{
    return titleLabel->text();
}

void AbstractForm::setIcon(const QIcon &icon)
{
    iconLabel->setPixmap(icon.pixmap(QSize(32, 32)));
}

// takeAt() hands over the layout item, which must be deleted here; the widget it refers to is not
// deleted with it and keeps its parent.
void AbstractForm::setWidget(QWidget *widget)
{
    // The previous body is only taken out; its owner decides its fate.
    if (bodyLayout->count() > 0)
        delete bodyLayout->takeAt(0);
    bodyLayout->addWidget(widget);
}
