#include "centreannuaireform.h"

#include "fields/fieldlistwidget.h"
#include "fields/modelfieldwidget.h"

CentreAnnuaireForm::CentreAnnuaireForm(QWidget *parent)
    : FieldListForm("annuaires_centres", parent)
{
    buildFields();
}

void CentreAnnuaireForm::buildFields()
{
    auto *centre = new ModelFieldWidget("centres", "numero");
    auto *annuaire = new ModelFieldWidget("annuaires", "nom");

    fieldList->addField("numero du centre", "centre_id", centre);
    fieldList->addField("intervenant", "annuaire_id", annuaire);
}
