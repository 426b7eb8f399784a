#include "etablissementform.h"

#include "fields/fieldlistwidget.h"
#include "fields/stringfieldwidget.h"

EtablissementForm::EtablissementForm(QWidget *parent)
    : FieldListForm("etablissements", parent)
{
    buildFields();
}

void EtablissementForm::buildFields()
{
    fieldList->addField("nom", "nom", new StringFieldWidget);
    fieldList->addField("adresse", "adresse", new StringFieldWidget);
}
