#include "promoteurtablewidget.h"

#include "forms/promoteurform.h"

PromoteurTableWidget::PromoteurTableWidget(QWidget *parent) : AbstractFormTableWidget("promoteurs", parent)
{
    setForm(new PromoteurForm);
    setQuery("SELECT p.id, pt.nom AS \"type\", p.nom, p.region, p.rue, p.code_postal, p.ville, p.pays, "
             "p.telephone, p.fax, p.email, p.website "
             "FROM promoteurs p LEFT JOIN promoteur_types pt ON p.promoteur_type_id = pt.id "
             "ORDER BY p.id");
}
