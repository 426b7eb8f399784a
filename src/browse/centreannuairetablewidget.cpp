#include "centreannuairetablewidget.h"

#include "forms/centreannuaireform.h"

CentreAnnuaireTableWidget::CentreAnnuaireTableWidget(QWidget *parent)
    : AbstractFormTableWidget("annuaires_centres", parent)
{
    setForm(new CentreAnnuaireForm);
}

void CentreAnnuaireTableWidget::setCentreId(int centreId)
{
    setQuery("select ac.id, a.nom, a.prenom from annuaires a, centres c, annuaires_centres ac "
             "WHERE ac.centre_id = c.id AND ac.annuaire_id = a.id  AND c.id ="
             + QString::number(centreId));
}
