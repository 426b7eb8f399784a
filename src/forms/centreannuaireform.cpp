#include "centreannuaireform.h"

#include "fields/fieldlistwidget.h"
#include "fields/modelfieldwidget.h"

CentreAnnuaireForm::CentreAnnuaireForm(QWidget *parent)
    : AbstractForm(parent), fieldList(new FieldListWidget("annuaires_centres"))
{
    setWidget(fieldList);
    buildFields();
}

void CentreAnnuaireForm::buildFields()
{
    auto *centre = new ModelFieldWidget("centres", "numero");
    auto *annuaire = new ModelFieldWidget("annuaires", "nom");

    fieldList->addField("numero du centre", "centre_id", centre);
    fieldList->addField("intervenant", "annuaire_id", annuaire);
}

bool CentreAnnuaireForm::save()
{
    return fieldList->save();
}

void CentreAnnuaireForm::load(QSqlRecord record)
{
    fieldList->load(record);
}
