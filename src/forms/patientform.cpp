#include "patientform.h"

#include "centreform.h"
#include "fields/fieldlistwidget.h"
#include "fields/modelfieldwidget.h"
#include "fields/stringfieldwidget.h"

PatientForm::PatientForm(QWidget *parent)
    : FieldListForm("patients", parent)
{
    buildFields();
}

void PatientForm::buildFields()
{
    auto *centre = CentreForm::centreChoice();
    auto *status = new ModelFieldWidget("statuts_patient", "nom");

    fieldList->addSection(tr("appartient au centre"));
    fieldList->addField(tr("numero centre"), "centre_id", centre);

    fieldList->addSection(tr("patient"));
    fieldList->addField(tr("numero"), "numero", new StringFieldWidget);
    fieldList->addField(tr("status"), "status", status);
}
