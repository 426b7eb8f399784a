#include "annuairetablewidget.h"

#include "forms/annuaireform.h"

AnnuaireTableWidget::AnnuaireTableWidget(QWidget *parent)
    : AbstractFormTableWidget("annuaires", parent)
{
    setForm(new AnnuaireForm);
    setQuery("select id, nom, prenom, adresse,ville,telephone,email from annuaires");
}
