#include "centreannuaireform.h"

#include "annuaireform.h"
#include "centreform.h"
#include "fields/fieldlistwidget.h"
#include "fields/modelfieldwidget.h"

CentreAnnuaireForm::CentreAnnuaireForm(QWidget *parent) : FieldListForm("annuaires_centres", parent)
{
    buildFields();
}

void CentreAnnuaireForm::buildFields()
{
    auto *centre = CentreForm::centreChoice();
    auto *annuaire = AnnuaireForm::personChoice();

    fieldList->addField(tr("numero du centre"), "centre_id", centre);
    fieldList->addField(tr("intervenant"), "annuaire_id", annuaire);
}
