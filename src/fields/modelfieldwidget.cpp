#include "modelfieldwidget.h"

#include <QComboBox>
#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Drivers hand ids back as int, qlonglong or text; the combo keeps them as
// int so that a lookup never fails on the type alone.
QVariant canonicalId(const QVariant &id)
{
    bool ok = false;
    const int number = id.toString().trimmed().toInt(&ok);
    return ok ? QVariant(number) : id;
}

} // namespace

ModelFieldWidget::ModelFieldWidget(const QString &table, const QString &column, QWidget *parent)
    : AbstractFieldWidget(parent), combo(new QComboBox(this))
{
    setWidget(combo);
    combo->setEditable(true);
    // Typed text must pick a row, not become an entry without an id.
    combo->setInsertPolicy(QComboBox::NoInsert);

    QSqlQuery query;
    query.setForwardOnly(true);
    if (!query.exec("SELECT id," + column + " FROM " + table)) {
        qDebug() << query.lastError().text();
        return;
    }
    while (query.next())
        combo->addItem(query.value(1).toString(), canonicalId(query.value(0)));
}

void ModelFieldWidget::setValue(const QVariant &value)
{
    qDebug() << value;
    combo->setCurrentIndex(value.isNull() ? -1 : combo->findData(canonicalId(value), Qt::UserRole));
}

QVariant ModelFieldWidget::value()
{
    if (combo->currentIndex() < 0)
        return QVariant();
    return combo->currentData(Qt::UserRole);
}
