#include "recordforms.h"

#include "fields/abstractfieldwidget.h"
#include "fields/fieldlistwidget.h"
#include "forms/annuaireform.h"
#include "forms/centreannuaireform.h"
#include "forms/etablissementform.h"
#include "forms/lookupform.h"
#include "forms/patientform.h"
#include "forms/promoteurform.h"
#include "forms/protocoleform.h"
#include "fullcentreform.h"
#include "session/failurebox.h"
#include "session/steprunner.h"
#include "store/sqlhelper.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QSqlError>
#include <QSqlRecord>
#include <QStringList>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

const QStringList &lookupTables()
{
    static const QStringList tables = {"promoteur_types", "phases",      "type_essaies",
                                       "reseaux",         "thematiques", "statuts_patient"};
    return tables;
}

} // namespace

AbstractForm *RecordForms::make(const QString &table, QWidget *parent)
{
    AbstractForm *made = nullptr;
    if (table == "promoteurs")
        made = new PromoteurForm(parent);
    else if (table == "protocoles")
        made = new ProtocoleForm(parent);
    else if (table == "centres")
        made = new FullCentreForm(parent);
    else if (table == "patients")
        made = new PatientForm(parent);
    else if (table == "annuaires")
        made = new AnnuaireForm(parent);
    else if (table == "annuaires_centres")
        made = new CentreAnnuaireForm(parent);
    else if (table == "etablissements")
        made = new EtablissementForm(parent);
    else if (lookupTables().contains(table))
        made = new LookupForm(table, parent);
    if (made)
        made->hide();
    return made;
}

void RecordForms::showField(QWidget *parent, AbstractForm *form, const QString &field, const QString &label)
{
    FieldListWidget *fields = form->recordFields();
    if (!fields)
        return;
    // The tab that holds the record's own fields (a centre's information).
    for (QTabWidget *tabs : form->findChildren<QTabWidget *>()) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->widget(i)->isAncestorOf(fields))
                tabs->setCurrentIndex(i);
        }
    }
    QTreeWidgetItem *item = fields->fieldItem(field);
    if (!item) {
        QMessageBox::information(
            parent, QCoreApplication::translate("RecordForms", "ouvrir la fiche"),
            QCoreApplication::translate("RecordForms", "Le champ « %1 » n'est plus dans cette fiche.")
                .arg(label.isEmpty() ? field : label));
        return;
    }
    // Every field shown, so that this one is.
    if (QComboBox *states = fields->stateComboBox())
        states->setCurrentIndex(qMax(0, states->findData(FieldListWidget::allStates)));
    fields->filterLineEdit()->clear();
    fields->treeWidget()->setCurrentItem(item);
    fields->treeWidget()->scrollToItem(item, QAbstractItemView::PositionAtCenter);
    if (AbstractFieldWidget *widget = fields->fieldWidget(field)) {
        if (QWidget *editor = widget->editor())
            editor->setFocus(Qt::OtherFocusReason);
    }
    fields->showQuestion(field);
}

bool RecordForms::readToOpen(QWidget *parent, const QString &table, int id, QSqlRecord *record, bool *found)
{
    QSqlError error;
    const bool read = StepRunner::read(
        parent->window(), QCoreApplication::translate("RecordForms", "Lecture de la fiche"),
        [&](QSqlError *why) {
            const bool done = SqlHelper::readRecord(table, id, record, found);
            *why = SqlHelper::lastError();
            return done;
        },
        &error);
    if (!read)
        FailureBox::show(parent, QCoreApplication::translate("RecordForms", "error"),
                         QCoreApplication::translate("RecordForms", "La fiche n'a pas pu être lue."), error);
    return read;
}
