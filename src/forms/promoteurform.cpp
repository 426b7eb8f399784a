#include "promoteurform.h"

#include "fields/commentfieldwidget.h"
#include "fields/fieldlistwidget.h"
#include "fields/linkfieldwidget.h"
#include "fields/mailfieldwidget.h"
#include "fields/modelfieldwidget.h"
#include "fields/stringfieldwidget.h"

PromoteurForm::PromoteurForm(QWidget *parent) : FieldListForm("promoteurs", parent)
{
    buildFields();
}

void PromoteurForm::buildFields()
{
    // Choice lists read their table on creation: built before any row.
    auto *type = new ModelFieldWidget("promoteur_types", "nom");

    fieldList->addSection(tr("General"));
    fieldList->addField(tr("nom"), "nom", new StringFieldWidget);
    // The choice is built on the nom column of promoteur_types, but the row is registered under
    // the foreign key promoteur_type_id.
    fieldList->addField(tr("type"), "promoteur_type_id", type);
    fieldList->addField(tr("commentaire"), "commentaire", new CommentFieldWidget);

    fieldList->addSection(tr("Adresse"));
    fieldList->addField(tr("region"), "region", new StringFieldWidget);
    fieldList->addField(tr("rue"), "rue", new StringFieldWidget);
    fieldList->addField(tr("code_postal"), "code_postal", new StringFieldWidget);
    fieldList->addField(tr("ville"), "ville", new StringFieldWidget);
    fieldList->addField(tr("pays"), "pays", new StringFieldWidget);

    fieldList->addSection(tr("Contact"));
    fieldList->addField(tr("telephone"), "telephone", new StringFieldWidget);
    fieldList->addField(tr("fax"), "fax", new StringFieldWidget);
    // Email and website have widget classes of their own, while telephone and fax use the plain
    // text field.
    fieldList->addField(tr("email"), "email", new MailFieldWidget);
    fieldList->addField(tr("website"), "website", new LinkFieldWidget);
}
