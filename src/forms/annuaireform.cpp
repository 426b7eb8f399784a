#include "annuaireform.h"

#include "fields/fieldlistwidget.h"
#include "fields/mailfieldwidget.h"
#include "fields/modelfieldwidget.h"
#include "fields/stringfieldwidget.h"

AnnuaireForm::AnnuaireForm(QWidget *parent) : FieldListForm("annuaires", parent)
{
    buildFields();
}

ModelFieldWidget *AnnuaireForm::personChoice()
{
    // nom comes first, so the list is sorted by surname; without a prenom the text is nom alone,
    // with no trailing blank.
    return new ModelFieldWidget("SELECT id, nom, prenom FROM annuaires", QStringList{" "});
}

void AnnuaireForm::buildFields()
{
    fieldList->addField(tr("nom"), "nom", new StringFieldWidget);
    fieldList->addField(tr("prenom"), "prenom", new StringFieldWidget);
    fieldList->addField(tr("adresse"), "adresse", new StringFieldWidget);
    fieldList->addField(tr("code postal"), "code_postal", new StringFieldWidget);
    fieldList->addField(tr("ville"), "ville", new StringFieldWidget);
    fieldList->addField(tr("pays"), "pays", new StringFieldWidget);
    fieldList->addField(tr("telephone principal"), "telephone", new StringFieldWidget);
    fieldList->addField(tr("telephone secondaire"), "telephone2", new StringFieldWidget);
    fieldList->addField(tr("numero de poste"), "poste", new StringFieldWidget);
    fieldList->addField(tr("email"), "email", new MailFieldWidget);
    fieldList->addField(tr("fax"), "fax", new StringFieldWidget);
}
