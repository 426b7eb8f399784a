#include "recruitmentbutton.h"

#include "recruitmentview.h"

#include <QMessageBox>

RecruitmentButton::RecruitmentButton(std::function<int()> protocolId, QWidget *parent)
    : QPushButton(tr("recrutement"), parent)
{
    setObjectName("recruitmentButton");
    setToolTip(tr("Les inclusions du protocole au fil du temps, centre par centre, face à ce qui était prévu"));
    connect(this, &QPushButton::clicked, this, [this, protocolId] {
        const int id = protocolId();
        if (id <= 0) {
            QMessageBox::information(this, tr("recrutement"),
                                     tr("Le protocole doit d'abord être enregistré, ou choisi."));
            return;
        }
        RecruitmentView::open(id, this);
    });
}
