#include "etablissementform.h"

#include "fields/fieldlistwidget.h"
#include "fields/stringfieldwidget.h"

EtablissementForm::EtablissementForm(QWidget *parent)
    : AbstractForm(parent), fieldList(new FieldListWidget("etablissements"))
{
    setWidget(fieldList);
    buildFields();
}

void EtablissementForm::buildFields()
{
    fieldList->addField("nom", "nom", new StringFieldWidget);
    fieldList->addField("adresse", "adresse", new StringFieldWidget);
}

bool EtablissementForm::save()
{
    return fieldList->save();
}

void EtablissementForm::load(QSqlRecord record)
{
    fieldList->load(record);
}
