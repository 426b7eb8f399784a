#include "protocoletablewidget.h"
#include "ui_abstractformtablewidget.h"

#include "forms/protocoleform.h"
#include "recruitment/recruitmentbutton.h"
#include "recruitment/recruitmentview.h"

#include <QMessageBox>
#include <QToolButton>

ProtocoleTableWidget::ProtocoleTableWidget(QWidget *parent) : AbstractFormTableWidget("protocoles", parent)
{
    setForm(new ProtocoleForm);
    setQuery("SELECT p.id,p.etat,p.nom,p.titre,p.code,pr.nom AS \"Promoteur\",ph.nom AS \"Phase\", t.nom AS \"Type\", "
             "p.numero_eudract, p.numero_chu, p.thematique, p.lien, p.duree_total, "
             "p.nb_patient_cible AS \"attendus\", prevus.n AS \"prevus\", COALESCE(inclus.n, 0) AS \"inclus\" FROM "
             "protocoles p "
             "LEFT JOIN promoteurs pr ON p.promoteur_id = pr.id LEFT JOIN phases ph ON p.phase_id = ph.id "
             "LEFT JOIN type_essaies t ON p.type_essaie_id = t.id "
             // Summed in this one statement, not by a query per row.
             "LEFT JOIN (SELECT protocole_id, SUM(nb_patient_prevu) AS n FROM centres GROUP BY protocole_id) prevus "
             "ON prevus.protocole_id = p.id "
             "LEFT JOIN (SELECT c.protocole_id, COUNT(*) AS n FROM patients pa "
             "JOIN centres c ON pa.centre_id = c.id GROUP BY c.protocole_id) inclus "
             "ON inclus.protocole_id = p.id "
             "ORDER BY p.id");

    auto *recruitment = new QToolButton(ui->page1);
    recruitment->setObjectName("recruitmentButton");
    recruitment->setText(tr("recrutement"));
    recruitment->setToolTip(tr("Les inclusions du protocole choisi au fil du temps, centre par centre, "
                               "face à ce qui était prévu"));
    addBesideExport(recruitment, false);
    pressOnKeys(recruitment, RecruitmentButton::keys());
    connect(recruitment, &QToolButton::clicked, this, &ProtocoleTableWidget::showRecruitment);
}

void ProtocoleTableWidget::showRecruitment()
{
    const QList<int> ids = selectedIds();
    if (ids.isEmpty()) {
        QMessageBox::information(this, tr("recrutement"), tr("Choisissez d'abord un protocole dans la liste."));
        return;
    }
    RecruitmentView::open(ids.first(), this);
}
