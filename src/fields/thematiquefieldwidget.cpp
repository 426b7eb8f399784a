#include "thematiquefieldwidget.h"

#include "lineeditwithbutton.h"
#include "store/logging.h"

#include <QDebug>
#include <QDialog>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

ThematiqueFieldWidget::ThematiqueFieldWidget(QWidget *parent)
    : AbstractFieldWidget(parent)
{
    setWidget(lineEditWithButton(":/icons/small/search.png", &edit, &pickButton));
    pickButton->setToolTip(fieldButtonTip(tr("choisir les thématiques")));
    connect(pickButton, &QToolButton::clicked, this, &ThematiqueFieldWidget::showThematiquesList);
}

void ThematiqueFieldWidget::setValue(const QVariant &value)
{
    edit->setText(value.toString());
}

QVariant ThematiqueFieldWidget::value()
{
    return edit->text();
}

void ThematiqueFieldWidget::showThematiquesList()
{
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *tree = new QTreeWidget(&dialog);
    tree->setObjectName("thematiqueTree");
    tree->setColumnCount(2);
    tree->setHeaderLabels({tr("cnu"), tr("nom")});

    QSqlQuery query;
    query.setForwardOnly(true);
    if (query.exec("select * from thematiques")) {
        while (query.next()) {
            auto *item = new QTreeWidgetItem(tree);
            item->setText(0, query.value(1).toString());
            item->setText(1, query.value(2).toString());
            item->setData(0, Qt::UserRole, query.value(0).toString());
        }
    } else {
        qCDebug(fieldsLog) << query.lastError().text();
    }
    layout->addWidget(tree);
    // No buttons: closing the dialog takes the selection.
    dialog.exec();

    selection = QString();
    for (QTreeWidgetItem *item : tree->selectedItems())
        selection += item->text(1) + ",";
    selection.chop(1);
    setValue(selection);
    emit changed();
}
