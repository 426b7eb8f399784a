#include "etablissementtablewidget.h"

#include "forms/etablissementform.h"

EtablissementTableWidget::EtablissementTableWidget(QWidget *parent) : AbstractFormTableWidget("etablissements", parent)
{
    setForm(new EtablissementForm);
    setQuery("SELECT e.id, e.nom, e.adresse FROM etablissements e ORDER BY e.id");
}
