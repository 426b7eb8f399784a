#include "promoteurform.h"

#include "fields/commentfieldwidget.h"
#include "fields/fieldlistwidget.h"
#include "fields/linkfieldwidget.h"
#include "fields/mailfieldwidget.h"
#include "fields/modelfieldwidget.h"
#include "fields/stringfieldwidget.h"

PromoteurForm::PromoteurForm(QWidget *parent)
    : FieldListForm("promoteurs", parent)
{
    setTitle("promoteur");
    buildFields();
}

void PromoteurForm::buildFields()
{
    // Choice lists read their table on creation: built before any row.
    auto *type = new ModelFieldWidget("promoteur_types", "nom");

    fieldList->addSection("General");
    fieldList->addField("nom", "nom", new StringFieldWidget);
    fieldList->addField("type", "promoteur_type_id", type);
    fieldList->addField("commentaire", "commentaire", new CommentFieldWidget);

    fieldList->addSection("Adresse");
    fieldList->addField("region", "region", new StringFieldWidget);
    fieldList->addField("rue", "rue", new StringFieldWidget);
    fieldList->addField("code_postal", "code_postal", new StringFieldWidget);
    fieldList->addField("ville", "ville", new StringFieldWidget);
    fieldList->addField("pays", "pays", new StringFieldWidget);

    fieldList->addSection("Contact");
    fieldList->addField("telephone", "telephone", new StringFieldWidget);
    fieldList->addField("fax", "fax", new StringFieldWidget);
    fieldList->addField("email", "email", new MailFieldWidget);
    fieldList->addField("website", "website", new LinkFieldWidget);
}
