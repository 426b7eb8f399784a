#include "centrerowstablewidget.h"
#include "ui_abstractformtablewidget.h"

#include "store/sessionaccess.h"

#include <QSqlRecord>

CentreRowsTableWidget::CentreRowsTableWidget(const QString &table, const QString &listQuery, QWidget *parent)
    : AbstractFormTableWidget(table, parent), listQuery(listQuery), addTip(ui->addButton->toolTip())
{
    ui->addButton->setEnabled(false);
}

void CentreRowsTableWidget::setCentreId(int centreId)
{
    centre = centreId;
    ui->addButton->setEnabled(centre > 0 && SessionAccess::canWrite());
    // Without write access the tooltip stays as it was, since saving the centre would not enable
    // the button.
    if (SessionAccess::canWrite())
        ui->addButton->setToolTip(centre > 0 ? addTip : tr("Enregistrez d'abord le centre"));
    setQuery(listQuery.arg(centreId));
}

void CentreRowsTableWidget::presetNewRecord(QSqlRecord &record)
{
    // Part of the loaded record, so that an untouched form leaves without
    // a question.
    record.setValue("centre_id", centre);
}
