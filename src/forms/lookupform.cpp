#include "lookupform.h"

#include "fields/boolfieldwidget.h"
#include "fields/fieldlistwidget.h"
#include "fields/stringfieldwidget.h"
#include "study/tabletitles.h"

LookupForm::LookupForm(const QString &table, QWidget *parent) : FieldListForm(table, parent)
{
    if (table == "thematiques")
        fieldList->addField(tr("cnu"), "cnu", new StringFieldWidget);
    fieldList->addField(tr("nom"), "nom", new StringFieldWidget);
    if (table == "statuts_patient")
        fieldList->addField(tr("sortie prématurée"), "arret", new BoolFieldWidget);
}
