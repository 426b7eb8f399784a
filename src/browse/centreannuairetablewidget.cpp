#include "centreannuairetablewidget.h"

#include "fields/fieldlistwidget.h"
#include "forms/centreannuaireform.h"
#include "forms/fieldlistform.h"
#include "store/sqlhelper.h"
#include "ui_abstractformtablewidget.h"

#include <QSqlRecord>

CentreAnnuaireTableWidget::CentreAnnuaireTableWidget(QWidget *parent)
    : AbstractFormTableWidget("annuaires_centres", parent)
{
    setForm(new CentreAnnuaireForm);
    addTip = ui->addButton->toolTip();
    ui->addButton->setEnabled(false);
}

void CentreAnnuaireTableWidget::setCentreId(int centreId)
{
    centre = centreId;
    ui->addButton->setEnabled(centre > 0);
    ui->addButton->setToolTip(centre > 0 ? addTip : QString::fromUtf8("Enregistrez d'abord le centre"));
    setQuery("SELECT ac.id, a.nom, a.prenom FROM annuaires_centres ac "
             "JOIN centres c ON ac.centre_id = c.id JOIN annuaires a ON ac.annuaire_id = a.id WHERE c.id="
             + QString::number(centreId) + " ORDER BY ac.id");
}

void CentreAnnuaireTableWidget::addRecord()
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
