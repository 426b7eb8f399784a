#include "promoteurtablewidget.h"

#include "forms/promoteurform.h"

PromoteurTableWidget::PromoteurTableWidget(QWidget *parent)
    : AbstractFormTableWidget("promoteurs", parent)
{
    setForm(new PromoteurForm);
    setQuery("select  p.id ,pt.nom, p.nom, p.region,p.rue,p.code_postal,p.ville,p.pays,"
             "p.telephone,p.fax,p.email,p.website "
             "from promoteurs p , promoteur_types pt WHERE p.promoteur_type_id = pt.id");
}
