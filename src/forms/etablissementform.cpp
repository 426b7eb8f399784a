#include "etablissementform.h"

#include "fields/fieldlistwidget.h"
#include "fields/stringfieldwidget.h"

EtablissementForm::EtablissementForm(QWidget *parent) : FieldListForm("etablissements", parent)
{
    buildFields();
}

void EtablissementForm::buildFields()
{
    fieldList->addField(tr("nom"), "nom", new StringFieldWidget);
    fieldList->addField(tr("adresse"), "adresse", new StringFieldWidget);
}
