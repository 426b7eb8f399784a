#include "centrepatienttablewidget.h"

#include "fields/fieldlistwidget.h"
#include "forms/fieldlistform.h"
#include "forms/patientform.h"
#include "store/sqlhelper.h"
#include "ui_abstractformtablewidget.h"

#include <QSqlRecord>

CentrePatientTableWidget::CentrePatientTableWidget(QWidget *parent)
    : AbstractFormTableWidget("patients", parent)
{
    setForm(new PatientForm);
    addTip = ui->addButton->toolTip();
    ui->addButton->setEnabled(false);
}

void CentrePatientTableWidget::setCentreId(int centreId)
{
    centre = centreId;
    ui->addButton->setEnabled(centre > 0);
    ui->addButton->setToolTip(centre > 0 ? addTip : QString::fromUtf8("Enregistrez d'abord le centre"));
    setQuery("SELECT p.id, p.numero, p.status FROM patients p JOIN centres c ON p.centre_id = c.id WHERE c.id="
             + QString::number(centreId) + " ORDER BY p.id");
}

void CentrePatientTableWidget::addRecord()
{
    // The shortcut reaches here with the button disabled.
    if (centre <= 0)
        return;
    AbstractFormTableWidget::addRecord();
    auto *fields = qobject_cast<FieldListForm *>(form);
    if (!fields || openForm() != form)
        return;
    // Loaded as the new record's own value, so that an untouched form
    // leaves without a question.
    QSqlRecord record = SqlHelper::emptyRecord(tableName);
    record.setValue("centre_id", centre);
    fields->load(record);
}
