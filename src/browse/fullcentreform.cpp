#include "fullcentreform.h"

#include "centreannuairetablewidget.h"
#include "centrepatienttablewidget.h"
#include "forms/centreform.h"
#include "study/tabletitles.h"

#include <QKeySequence>
#include <QShortcut>
#include <QTabWidget>

#include <utility>

FullCentreForm::FullCentreForm(QWidget *parent) : AbstractForm(parent)
{
    annuaireTable = new CentreAnnuaireTableWidget;
    patientTable = new CentrePatientTableWidget;
    tabWidget = new QTabWidget;
    centreForm = new CentreForm;
    setTitle(TableTitles::form("centres"));

    tabWidget->addTab(centreForm, tr("information"));
    tabWidget->addTab(patientTable, tr("patient"));
    tabWidget->addTab(annuaireTable, tr("annuaire"));
    setWidget(tabWidget);
    // Ctrl+Tab goes to the next tab also from a list, which keeps Tab.
    for (const auto &[keys, step] : {std::pair{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
                                     std::pair{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
                                     std::pair{QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
                                     std::pair{QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1}}) {
        auto *shortcut = new QShortcut(keys, tabWidget);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, step = step] {
            const int count = tabWidget->count();
            tabWidget->setCurrentIndex((tabWidget->currentIndex() + step + count) % count);
        });
    }
    // A tab's list takes the keys as soon as it is chosen.
    connect(tabWidget, &QTabWidget::currentChanged, this, [this] {
        if (auto *list = qobject_cast<AbstractFormTableWidget *>(tabWidget->currentWidget()))
            list->focusList();
    });
}

bool FullCentreForm::isModified()
{
    for (AbstractFormTableWidget *table : {static_cast<AbstractFormTableWidget *>(patientTable),
                                           static_cast<AbstractFormTableWidget *>(annuaireTable)}) {
        if (AbstractForm *open = table->openForm(); open && open->isModified())
            return true;
    }
    return centreForm->isModified();
}

FieldListWidget *FullCentreForm::recordFields() const
{
    return centreForm->fieldListWidget();
}

bool FullCentreForm::closeInnerForms()
{
    for (AbstractFormTableWidget *table : {static_cast<AbstractFormTableWidget *>(patientTable),
                                           static_cast<AbstractFormTableWidget *>(annuaireTable)}) {
        // The question is asked in front of the form it is about.
        if (AbstractForm *open = table->openForm(); open && open->isModified())
            tabWidget->setCurrentWidget(table);
        if (!table->maybeLeave())
            return false;
    }
    return true;
}

bool FullCentreForm::save()
{
    return centreForm->save();
}

void FullCentreForm::load(QSqlRecord record)
{
    // A form started in a tab belongs to the previous centre: the dialog
    // that showed it asked about it when it closed.
    patientTable->dropForm();
    annuaireTable->dropForm();
    centreForm->load(record);
    // A new centre has no id yet: id 0 lists nobody.
    const int id = record.value("id").toInt();
    patientTable->setCentreId(id);
    annuaireTable->setCentreId(id);
}
