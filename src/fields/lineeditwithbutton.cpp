#include "lineeditwithbutton.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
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
    // Tab goes from field to field; the keys that open a combo box's list
    // press the button from the line.
    (*button)->setFocusPolicy(Qt::NoFocus);
    auto *press = new QAction(*edit);
    press->setShortcuts(fieldButtonKeys());
    press->setShortcutContext(Qt::WidgetShortcut);
    (*edit)->addAction(press);
    QObject::connect(press, &QAction::triggered, *button, &QToolButton::click);
    layout->addWidget(*edit);
    layout->addWidget(*button);
    return container;
}

QList<QKeySequence> fieldButtonKeys()
{
    return {QKeySequence(Qt::ALT | Qt::Key_Down), QKeySequence(Qt::Key_F4)};
}

QString fieldButtonTip(const QString &what)
{
    return QStringLiteral("%1 (%2)").arg(what, fieldButtonKeys().constFirst().toString(QKeySequence::NativeText));
}

void openOrTell(const QUrl &url, const QString &failure, QWidget *parent)
{
    if (QDesktopServices::openUrl(url))
        return;
    QMessageBox box(QMessageBox::Warning, QCoreApplication::translate("openOrTell", "Ouverture impossible"), failure,
                    QMessageBox::Ok, parent);
    box.exec();
}
