#include "protocoletablewidget.h"

#include "forms/protocoleform.h"

ProtocoleTableWidget::ProtocoleTableWidget(QWidget *parent)
    : AbstractFormTableWidget("protocoles", parent)
{
    setForm(new ProtocoleForm);
    setQuery("SELECT p.id,p.etat,p.nom,p.titre,p.code,pr.nom AS \"Promoteur\",ph.nom AS \"Phase\", t.nom AS \"Type\", "
             "p.numero_eudract, p.numero_chu, p.thematique, p.lien,p.duree_total FROM protocoles p "
             "LEFT JOIN promoteurs pr ON p.promoteur_id =pr.id LEFT JOIN phases ph ON p.phase_id =ph.id "
             "LEFT JOIN type_essaies t ON p.type_essaie_id =t.id");
}
