#include "annuaireform.h"

#include "fields/fieldlistwidget.h"
#include "fields/mailfieldwidget.h"
#include "fields/modelfieldwidget.h"
#include "fields/stringfieldwidget.h"

AnnuaireForm::AnnuaireForm(QWidget *parent)
    : FieldListForm("annuaires", parent)
{
    setTitle("annuaire");
    buildFields();
}

ModelFieldWidget *AnnuaireForm::personChoice()
{
    return new ModelFieldWidget("SELECT id, nom, prenom FROM annuaires", QStringList{" "});
}

void AnnuaireForm::buildFields()
{
    fieldList->addField("nom", "nom", new StringFieldWidget);
    fieldList->addField("prenom", "prenom", new StringFieldWidget);
    fieldList->addField("adresse", "adresse", new StringFieldWidget);
    fieldList->addField("code postal", "code_postal", new StringFieldWidget);
    fieldList->addField("ville", "ville", new StringFieldWidget);
    fieldList->addField("pays", "pays", new StringFieldWidget);
    fieldList->addField("telephone principal", "telephone", new StringFieldWidget);
    fieldList->addField("telephone secondaire", "telephone2", new StringFieldWidget);
    fieldList->addField("numero de poste", "poste", new StringFieldWidget);
    fieldList->addField("email", "email", new MailFieldWidget);
    fieldList->addField("fax", "fax", new StringFieldWidget);
}
