#include "patientform.h"

#include "centreform.h"
#include "fields/datefieldwidget.h"
#include "fields/fieldlistwidget.h"
#include "fields/modelfieldwidget.h"
#include "fields/stringfieldwidget.h"

PatientForm::PatientForm(QWidget *parent) : FieldListForm("patients", parent)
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

    fieldList->addSection(tr("parcours"));
    fieldList->addField(tr("date de consentement"), "date_consentement", new DateFieldWidget);
    fieldList->addField(tr("date d'inclusion"), "date_inclusion", new DateFieldWidget);
    fieldList->addField(tr("date de fin d'étude"), "date_fin", new DateFieldWidget);
    fieldList->addField(tr("motif de fin d'étude"), "motif_fin", new StringFieldWidget);
}
