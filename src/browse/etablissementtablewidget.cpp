#include "etablissementtablewidget.h"

#include "forms/etablissementform.h"

EtablissementTableWidget::EtablissementTableWidget(QWidget *parent)
    : AbstractFormTableWidget("etablissements", parent)
{
    setForm(new EtablissementForm);
    setQuery("select id, nom, adresse from etablissements");
}
