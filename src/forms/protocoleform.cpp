#include "protocoleform.h"

#include "fields/commentfieldwidget.h"
#include "fields/datefieldwidget.h"
#include "fields/fieldlistwidget.h"
#include "fields/intfieldwidget.h"
#include "fields/linkfieldwidget.h"
#include "fields/modelfieldwidget.h"
#include "fields/stringfieldwidget.h"
#include "fields/thematiquefieldwidget.h"
#include "recruitment/recruitmentbutton.h"

#include <QHBoxLayout>

ProtocoleForm::ProtocoleForm(QWidget *parent) : FieldListForm("protocoles", parent)
{
    buildFields();
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(new RecruitmentButton([this] { return fieldList->record().value("id").toInt(); }, this));
    bodyLayout->insertLayout(0, row);
}

void ProtocoleForm::buildFields()
{
    // Choice lists read their table on creation: built before any row.
    auto *promoteur = new ModelFieldWidget("promoteurs", "nom");
    auto *phase = new ModelFieldWidget("phases", "nom");
    auto *typeEssaie = new ModelFieldWidget("type_essaies", "nom");

    fieldList->addSection(tr("identification"));
    fieldList->addField(tr("nom"), "nom", new StringFieldWidget);
    fieldList->addField(tr("code"), "code", new StringFieldWidget);
    fieldList->addField(tr("titre"), "titre", new StringFieldWidget);
    fieldList->addField(tr("n° eudract"), "numero_eudract", new StringFieldWidget);
    fieldList->addField(tr("n° chu"), "numero_chu", new StringFieldWidget);

    fieldList->addSection(tr("Caracteristique"));
    fieldList->addField(tr("etat"), "etat", new StringFieldWidget);
    fieldList->addField(tr("promoteur"), "promoteur_id", promoteur);
    fieldList->addField(tr("phase"), "phase_id", phase);
    fieldList->addField(tr("type essaie"), "type_essaie_id", typeEssaie);
    fieldList->addField(tr("thématique"), "thematique", new ThematiqueFieldWidget);
    fieldList->addField(tr("lien"), "lien", new LinkFieldWidget);
    fieldList->addField(tr("commentaire"), "commentaire", new CommentFieldWidget);

    fieldList->addSection(tr("Suivi"));
    fieldList->addField(tr("duree inclusion"), "duree_inclusion", new IntFieldWidget);
    fieldList->addField(tr("duree suivi"), "duree_suivi", new IntFieldWidget);
    fieldList->addField(tr("duree total"), "duree_total", new IntFieldWidget);
    fieldList->addField(tr("patients attendus"), "nb_patient_cible", new IntFieldWidget);
    fieldList->addField(tr("début des inclusions"), "date_debut_inclusion", new DateFieldWidget);
}
