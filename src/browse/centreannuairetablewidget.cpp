#include "centreannuairetablewidget.h"

#include "forms/centreannuaireform.h"

CentreAnnuaireTableWidget::CentreAnnuaireTableWidget(QWidget *parent)
    : CentreRowsTableWidget(
        "annuaires_centres",
        "SELECT ac.id, a.nom, a.prenom FROM annuaires_centres ac JOIN centres c ON ac.centre_id = c.id "
        "JOIN annuaires a ON ac.annuaire_id = a.id WHERE c.id=%1 ORDER BY ac.id",
        parent)
{
    setForm(new CentreAnnuaireForm);
}
