/*
 * Shows a centre in three tabs: its own fields, its patients and its annuaire. Saving concerns the
 * field form alone, while loading fills that form and then points both tables at the record's id.
 */
#include "fullcentreform.h"

#include "browse/centreannuairetablewidget.h"
#include "browse/centrepatienttablewidget.h"
#include "centreform.h"

#include <QTabWidget>

FullCentreForm::FullCentreForm(QWidget *parent)
    : AbstractForm(parent)
{
    annuaireTable = new CentreAnnuaireTableWidget;
    patientTable = new CentrePatientTableWidget;
    tabWidget = new QTabWidget;
    centreForm = new CentreForm;

    // The first tab added becomes the current one, so the form opens on the centre's fields.
    tabWidget->addTab(centreForm, "information");
    tabWidget->addTab(patientTable, "patient");
    tabWidget->addTab(annuaireTable, "annuaire");
    setWidget(tabWidget);
}

bool FullCentreForm::save()
{
    return centreForm->save();
}

void FullCentreForm::load(QSqlRecord record)
{
    centreForm->load(record);
    // A new centre has no id yet: id 0 lists nobody.
    const int id = record.value("id").toInt();
    patientTable->setCentreId(id);
    annuaireTable->setCentreId(id);
}
