#include "centretablewidget.h"

#include "forms/fullcentreform.h"

CentreTableWidget::CentreTableWidget(QWidget *parent)
    : AbstractFormTableWidget("centres", parent)
{
    setForm(new FullCentreForm);
    setQuery("SELECT c.id , c.numero, p.nom, e.nom, c.nb_patient_prevu, c.date_ouverture, c.date_reelle_fermeture "
             "FROM centres c, protocoles p, etablissements e  "
             "WHERE c.protocole_id = p.id AND c.etablissement_id = e.id ");
}
