#include "patientform.h"

#include "centreform.h"
#include "fields/fieldlistwidget.h"
#include "fields/intfieldwidget.h"
#include "fields/modelfieldwidget.h"
#include "fields/stringfieldwidget.h"

PatientForm::PatientForm(QWidget *parent)
    : FieldListForm("patients", parent)
{
    setTitle("Patient");
    buildFields();
}

void PatientForm::buildFields()
{
    auto *centre = CentreForm::centreChoice();

    fieldList->addSection("appartient au centre");
    fieldList->addField("numero centre", "centre_id", centre);

    fieldList->addSection("patient");
    fieldList->addField("numero", "numero", new StringFieldWidget);
    fieldList->addField("status", "status", new IntFieldWidget);
}
