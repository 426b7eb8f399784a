#include "listestablewidget.h"
#include "ui_abstractformtablewidget.h"

#include "forms/lookupform.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>

ListesTableWidget::ListesTableWidget(QWidget *parent) : AbstractFormTableWidget(QString(), parent)
{
    chooser = new QComboBox(this);
    chooser->setObjectName("listComboBox");
    chooser->addItem(tr("types de promoteur"), "promoteur_types");
    chooser->addItem(tr("phases"), "phases");
    chooser->addItem(tr("types d'essai"), "type_essaies");
    chooser->addItem(tr("réseaux"), "reseaux");
    chooser->addItem(tr("thématiques"), "thematiques");
    chooser->addItem(tr("statuts de patient"), "statuts_patient");

    auto *row = new QHBoxLayout;
    auto *label = new QLabel(tr("liste"), this);
    label->setBuddy(chooser);
    row->addWidget(label);
    row->addWidget(chooser);
    row->addStretch();
    if (auto *box = qobject_cast<QBoxLayout *>(layout()))
        box->insertLayout(box->indexOf(ui->stackedWidget), row);
    ui->label->setText(tr("listes"));

    // A tag would be kept under a table the list's model never reads.
    ui->addTagButton->hide();
    ui->remTagButton->hide();

    chooseList(chooser->currentData().toString());
    connect(chooser, &QComboBox::currentIndexChanged, this, [this] {
        if (!chooseList(chooser->currentData().toString())) {
            const QSignalBlocker blocker(chooser);
            chooser->setCurrentIndex(chooser->findData(tableName));
        }
    });
}

bool ListesTableWidget::chooseList(const QString &table)
{
    if (table == tableName)
        return true;
    if (!maybeLeave())
        return false;
    // Ids of one list mean nothing in another.
    ui->tableView->clearSelection();
    ui->searchLineEdit->clear();
    // Remembered before setForm() gets the new form, and deleted once that one is in place.
    AbstractForm *previous = form;
    tableName = table;
    setForm(new LookupForm(table, this));
    delete previous;
    // The name goes into the statement as it stands, so it must come from the chooser's fixed
    // entries.
    setQuery(table == "thematiques" ? QString("select id, cnu, nom from thematiques order by id")
                                    : QString("select id, nom from %1 order by id").arg(table));
    return true;
}
