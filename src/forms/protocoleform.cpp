#include "protocoleform.h"

#include "fields/commentfieldwidget.h"
#include "fields/fieldlistwidget.h"
#include "fields/intfieldwidget.h"
#include "fields/modelfieldwidget.h"
#include "fields/stringfieldwidget.h"

ProtocoleForm::ProtocoleForm(QWidget *parent)
    : FieldListForm("protocoles", parent)
{
    setTitle("Protocoles");
    buildFields();
}

void ProtocoleForm::buildFields()
{
    // Choice lists read their table on creation: built before any row.
    auto *promoteur = new ModelFieldWidget("promoteurs", "nom");
    auto *phase = new ModelFieldWidget("phases", "nom");
    auto *typeEssaie = new ModelFieldWidget("type_essaies", "nom");

    fieldList->addSection("identification");
    fieldList->addField("nom", "nom", new StringFieldWidget);
    fieldList->addField("code", "code", new StringFieldWidget);
    fieldList->addField("titre", "titre", new StringFieldWidget);
    fieldList->addField(QStringLiteral("n° eudract"), "numero_eudract", new StringFieldWidget);
    fieldList->addField(QStringLiteral("n° chu"), "numero_chu", new StringFieldWidget);

    fieldList->addSection("Caracteristique");
    fieldList->addField("etat", "etat", new StringFieldWidget);
    fieldList->addField("promoteur", "promoteur_id", promoteur);
    fieldList->addField("phase", "phase_id", phase);
    fieldList->addField("type essaie", "type_essaie_id", typeEssaie);
    fieldList->addField("commentaire", "commentaire", new CommentFieldWidget);

    // thematique and lien have no row: a save writes back what was loaded.
    fieldList->addSection("Suivi");
    fieldList->addField("duree inclusion", "duree_inclusion", new IntFieldWidget);
    fieldList->addField("duree suivi", "duree_suivi", new IntFieldWidget);
    fieldList->addField("duree total", "duree_total", new IntFieldWidget);
}
