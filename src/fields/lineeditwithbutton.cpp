#include "lineeditwithbutton.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QMessageBox>
#include <QToolButton>
#include <QUrl>
#include <QWidget>

#include <limits>

QWidget *lineEditWithButton(const QString &icon, QLineEdit **edit, QToolButton **button)
{
    auto *container = new QWidget;
    auto *layout = new QHBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    *edit = new QLineEdit(container);
    // A line edit cuts text at 32767 characters by default, which would
    // shorten a longer stored value on the next save.
    (*edit)->setMaxLength(std::numeric_limits<int>::max());
    *button = new QToolButton(container);
    (*button)->setIcon(QIcon(icon));
    layout->addWidget(*edit);
    layout->addWidget(*button);
    return container;
}

void openOrTell(const QUrl &url, const QString &failure, QWidget *parent)
{
    if (QDesktopServices::openUrl(url))
        return;
    QMessageBox box(QMessageBox::Warning, QCoreApplication::translate("openOrTell", "Ouverture impossible"), failure,
                    QMessageBox::Ok, parent);
    box.exec();
}
