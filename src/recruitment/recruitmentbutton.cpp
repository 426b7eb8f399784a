#include "recruitmentbutton.h"

#include "recruitmentview.h"

#include <QMessageBox>
#include <QShortcut>

RecruitmentButton::RecruitmentButton(std::function<int()> protocolId, QWidget *parent)
    : QPushButton(tr("recrutement"), parent)
{
    setObjectName("recruitmentButton");
    setToolTip(tr("Les inclusions du protocole au fil du temps, centre par centre, face à ce qui était prévu (%1)")
                   .arg(keys().toString(QKeySequence::NativeText)));
    // Through a shortcut of the form's, which leaves the focus in its field.
    auto *shortcut = new QShortcut(keys(), parent ? parent : this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] {
        if (isVisible() && isEnabled())
            click();
    });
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

QKeySequence RecruitmentButton::keys()
{
    return QKeySequence(Qt::CTRL | Qt::Key_R);
}
