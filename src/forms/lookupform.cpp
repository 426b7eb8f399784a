#include "lookupform.h"

#include "fields/fieldlistwidget.h"
#include "fields/stringfieldwidget.h"

#include <QHash>

LookupForm::LookupForm(const QString &table, QWidget *parent)
    : FieldListForm(table, parent)
{
    static const QHash<QString, QString> titles = {
        {"promoteur_types", "type de promoteur"}, {"phases", "phase"},
        {"type_essaies", "type d'essai"},         {"reseaux", QString::fromUtf8("réseau")},
        {"thematiques", QString::fromUtf8("thématique")},
    };
    setTitle(titles.value(table, table));
    if (table == "thematiques")
        fieldList->addField("cnu", "cnu", new StringFieldWidget);
    fieldList->addField("nom", "nom", new StringFieldWidget);
}
