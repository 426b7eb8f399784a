#include "centretablewidget.h"

#include "fullcentreform.h"

CentreTableWidget::CentreTableWidget(QWidget *parent) : AbstractFormTableWidget("centres", parent)
{
    setForm(new FullCentreForm);
    // A centre without a target has reached none.
    // The word goes into the statement as a literal: quotes doubled.
    const QString reached = tr("atteint").replace('\'', "''");
    setQuery("SELECT c.id, c.numero, p.nom AS \"protocole\", e.nom AS \"etablissement\", c.nb_patient_prevu, "
             "COALESCE(inclus.n, 0) AS \"inclus\", "
             "CASE WHEN c.nb_patient_prevu > 0 AND COALESCE(inclus.n, 0) >= c.nb_patient_prevu "
             "THEN '"
             + reached
             + "' ELSE '' END AS \"objectif\", "
               "c.date_ouverture, c.date_reelle_fermeture "
               "FROM centres c LEFT JOIN protocoles p ON c.protocole_id = p.id "
               "LEFT JOIN etablissements e ON c.etablissement_id = e.id "
               "LEFT JOIN (SELECT centre_id, COUNT(*) AS n FROM patients GROUP BY centre_id) inclus "
               "ON inclus.centre_id = c.id "
               "ORDER BY c.id");
}
