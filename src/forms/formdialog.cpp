#include "formdialog.h"

#include "abstractform.h"
#include "fields/fieldlistwidget.h"
#include "recordhistorydialog.h"
#include "session/typeahead.h"
#include "store/sessionaccess.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

FormDialog::FormDialog(AbstractForm *form, QWidget *parent) : QDialog(parent), form(form)
{
    saveButton = new QPushButton(tr("save"));
    cancelButton = new QPushButton(tr("annuler"));
    saveButton->setObjectName("saveButton");
    cancelButton->setObjectName("cancelButton");

    auto *buttons = new QHBoxLayout;
    if (form->recordFields()) {
        const QKeySequence historyKeys(Qt::CTRL | Qt::Key_H);
        auto *historyButton = new QPushButton(tr("historique"));
        historyButton->setObjectName("historyButton");
        historyButton->setToolTip(tr("Qui a modifié cette fiche, quand, et ce qui a changé (%1)")
                                      .arg(historyKeys.toString(QKeySequence::NativeText)));
        connect(historyButton, &QPushButton::clicked, this, &FormDialog::showHistory);
        buttons->addWidget(historyButton);
        auto *history = new QShortcut(historyKeys, this);
        history->setContext(Qt::WidgetWithChildrenShortcut);
        // The innermost form's, as for the save.
        const auto showInnermost = [this] { innermost()->showHistory(); };
        connect(history, &QShortcut::activated, this, showInnermost);
        connect(history, &QShortcut::activatedAmbiguously, this, showInnermost);
    }
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(form);
    layout->addLayout(buttons);

    connect(saveButton, &QPushButton::clicked, this, &FormDialog::save);
    connect(cancelButton, &QPushButton::clicked, this, &FormDialog::reject);

    const QKeySequence saveKeys(QKeySequence::Save);
    saveButton->setToolTip(tr("Enregistrer (%1)").arg(saveKeys.toString(QKeySequence::NativeText)));
    // A session that may not write shows the record, and why it stays as it is.
    if (!SessionAccess::canWrite()) {
        saveButton->setEnabled(false);
        saveButton->setToolTip(SessionAccess::readOnlyReason());
    } else if (FieldListWidget *fields = form->recordFields()) {
        // A locked record is shown, not saved.
        connect(fields, &FieldListWidget::lockedChanged, this, [this, fields, saveKeys](bool locked) {
            saveButton->setEnabled(!locked);
            saveButton->setToolTip(locked ? RecordReviews::lockedText(fields->review())
                                          : tr("Enregistrer (%1)").arg(saveKeys.toString(QKeySequence::NativeText)));
        });
        if (fields->isLocked()) {
            saveButton->setEnabled(false);
            saveButton->setToolTip(RecordReviews::lockedText(fields->review()));
        }
    }
    cancelButton->setToolTip(tr("Annuler (%1)").arg(QKeySequence(Qt::Key_Escape).toString(QKeySequence::NativeText)));
    auto *shortcut = new QShortcut(saveKeys, this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    // A form can hold lists whose own forms are open inside it: both
    // shortcuts then match, and whichever Qt picks saves the innermost.
    auto saveInnermost = [this] { innermost()->save(); };
    connect(shortcut, &QShortcut::activated, this, saveInnermost);
    connect(shortcut, &QShortcut::activatedAmbiguously, this, saveInnermost);
}

FormDialog *FormDialog::innermost()
{
    QWidget *widget = QApplication::focusWidget();
    while (widget && !qobject_cast<FormDialog *>(widget))
        widget = widget->parentWidget();
    auto *dialog = qobject_cast<FormDialog *>(widget);
    return dialog ? dialog : this;
}

void FormDialog::save()
{
    // A failed save has been reported by the form; staying open keeps what
    // the user typed. So does a save done while the user typed on: the
    // keys go to the form once the wait is over.
    if (form->closeInnerForms() && form->save() && !TypeAhead::pendingFor(this))
        accept();
}

void FormDialog::showHistory()
{
    FieldListWidget *fields = form->recordFields();
    if (!fields)
        return;
    bool stored = false;
    const int id = fields->record().value("id").toString().toInt(&stored);
    if (!stored || id <= 0) {
        QMessageBox::information(this, tr("historique"),
                                 tr("La fiche n'est pas encore enregistrée : elle n'a pas d'historique."));
        return;
    }
    QHash<QString, QString> labels;
    for (const QString &name : fields->fieldNames()) {
        if (QTreeWidgetItem *item = fields->fieldItem(name))
            labels.insert(name, item->text(1));
    }
    RecordHistoryDialog dialog(fields->table(), id, labels, this);
    dialog.exec();
}

bool FormDialog::maybeLeave(bool *saved)
{
    if (saved)
        *saved = false;
    if (!form->closeInnerForms())
        return false;
    if (!form->isModified())
        return true;

    QMessageBox box(QMessageBox::Warning, tr("Modifications non enregistrées"), tr("Enregistrer les modifications ?"),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    const QString title = form->title();
    box.setInformativeText(title.isEmpty() || title == "title" ? tr("La fiche a été modifiée.")
                                                               : tr("La fiche « %1 » a été modifiée.").arg(title));
    box.button(QMessageBox::Save)->setText(tr("Enregistrer"));
    box.button(QMessageBox::Discard)->setText(tr("Ne pas enregistrer"));
    box.button(QMessageBox::Cancel)->setText(tr("Annuler"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        // A refused save was reported by the form; the typing stays.
        if (!form->save())
            return false;
        if (saved)
            *saved = true;
        return true;
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

bool FormDialog::leave()
{
    bool saved = false;
    if (!maybeLeave(&saved))
        return false;
    // done() is called directly because reject() is overridden to call leave() and would come back
    // here. Rejected covers both an unmodified form and discarded changes.
    done(saved ? Accepted : Rejected);
    return true;
}

void FormDialog::reject()
{
    // Escape, "annuler" and closing all come here.
    leave();
}
