#include "saveconflictdialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

SaveConflictDialog::SaveConflictDialog(const QList<Row> &rows, bool deleted, QWidget *parent)
    : QDialog(parent), m_tree(new QTreeWidget(this))
{
    setWindowTitle(tr("Modifié par un autre utilisateur"));
    auto *message = new QLabel(this);
    message->setObjectName("conflictMessage");
    message->setWordWrap(true);
    message->setText(deleted ? tr("Un autre utilisateur a supprimé cet enregistrement "
                                  "depuis son ouverture. Vos valeurs peuvent être "
                                  "enregistrées comme un nouvel enregistrement.")
                             : tr("Un autre utilisateur a modifié les champs "
                                  "ci-dessous depuis l'ouverture de la fiche, que "
                                  "vous avez modifiés aussi. Ses autres changements "
                                  "sont gardés dans tous les cas."));

    m_tree->setObjectName("conflictTree");
    m_tree->setRootIsDecorated(false);
    m_tree->setHeaderLabels({tr("champ"), tr("à l'ouverture"), tr("le sien"), tr("le vôtre")});
    for (const Row &row : rows) {
        auto *item = new QTreeWidgetItem(m_tree);
        const QStringList texts = {row.field, row.loaded, deleted ? tr("(supprimé)") : row.theirs, row.mine};
        for (int column = 0; column < texts.size(); ++column) {
            // Long texts (comments) are cut in the cell, whole in the tooltip.
            const QString text = texts.at(column);
            item->setText(column, text.size() > 80 ? text.left(77) + "..." : text);
            item->setToolTip(column, text);
        }
    }
    m_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    auto *keepMine = new QPushButton(deleted ? tr("enregistrer comme nouveau") : tr("garder les miennes"), this);
    keepMine->setObjectName("keepMineButton");
    auto *takeTheirs = new QPushButton(tr("prendre les siennes"), this);
    takeTheirs->setObjectName("takeTheirsButton");
    takeTheirs->setVisible(!deleted);
    auto *back = new QPushButton(tr("revenir à la fiche"), this);
    back->setObjectName("backButton");
    back->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(keepMine);
    buttons->addWidget(takeTheirs);
    buttons->addWidget(back);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(message);
    layout->addWidget(m_tree);
    layout->addLayout(buttons);

    connect(keepMine, &QPushButton::clicked, this, [this] { choose(KeepMine); });
    connect(takeTheirs, &QPushButton::clicked, this, [this] { choose(TakeTheirs); });
    connect(back, &QPushButton::clicked, this, [this] { choose(Back); });
}

void SaveConflictDialog::choose(Choice choice)
{
    // The dialog's result cannot tell KeepMine from TakeTheirs, as both accept; m_choice does, and
    // is set before the dialog closes.
    m_choice = choice;
    if (choice == Back)
        reject();
    else
        accept();
}
