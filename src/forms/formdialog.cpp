#include "formdialog.h"

#include "abstractform.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

FormDialog::FormDialog(AbstractForm *form, QWidget *parent)
    : QDialog(parent), form(form)
{
    saveButton = new QPushButton("save");
    cancelButton = new QPushButton("annuler");
    saveButton->setObjectName("saveButton");
    cancelButton->setObjectName("cancelButton");

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(form);
    layout->addLayout(buttons);

    connect(saveButton, &QPushButton::clicked, this, &FormDialog::save);
    connect(cancelButton, &QPushButton::clicked, this, &FormDialog::reject);
}

void FormDialog::save()
{
    // A failed save has been reported by the form; staying open keeps what
    // the user typed.
    if (form->save())
        accept();
}
