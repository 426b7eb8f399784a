#include "annuairetablewidget.h"

#include "forms/annuaireform.h"

AnnuaireTableWidget::AnnuaireTableWidget(QWidget *parent) : AbstractFormTableWidget("annuaires", parent)
{
    setForm(new AnnuaireForm);
    setQuery("SELECT a.id, a.nom, a.prenom, a.adresse, a.ville, a.telephone, a.email FROM annuaires a ORDER BY a.id");
}
