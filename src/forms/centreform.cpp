#include "centreform.h"

#include "fields/commentfieldwidget.h"
#include "fields/datefieldwidget.h"
#include "fields/fieldlistwidget.h"
#include "fields/intfieldwidget.h"
#include "fields/modelfieldwidget.h"
#include "fields/stringfieldwidget.h"
#include "recruitment/recruitmentbutton.h"

#include <QHBoxLayout>

CentreForm::CentreForm(QWidget *parent) : FieldListForm("centres", parent)
{
    buildFields();
    // The protocol the centre belongs to, as chosen in the form.
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(new RecruitmentButton([this] { return fieldList->fieldValue("protocole_id").toInt(); }, this));
    bodyLayout->insertLayout(0, row);
}

ModelFieldWidget *CentreForm::centreChoice()
{
    // The left joins keep a centre that has no protocole or etablissement; its text is built from
    // the parts that remain. "A", 12 and "B" read "A 12 — B", and without the last part "A 12".
    return new ModelFieldWidget("SELECT c.id, p.nom, c.numero, e.nom FROM centres c "
                                "LEFT JOIN protocoles p ON c.protocole_id = p.id "
                                "LEFT JOIN etablissements e ON c.etablissement_id = e.id",
                                QStringList{" ", QString::fromUtf8(" — ")});
}

void CentreForm::buildFields()
{
    // Choice lists read their table on creation: built before any row.
    auto *protocole = new ModelFieldWidget("protocoles", "nom");
    auto *etablissement = new ModelFieldWidget("etablissements", "nom");
    auto *reseau = new ModelFieldWidget("reseaux", "nom");

    fieldList->addSection(tr("information"));
    fieldList->addField(tr("numero"), "numero", new StringFieldWidget);
    fieldList->addField(tr("etat"), "etat", new StringFieldWidget);
    fieldList->addField(tr("protocole"), "protocole_id", protocole);
    fieldList->addField(tr("etablissement"), "etablissement_id", etablissement);
    fieldList->addField(tr("reseau"), "reseau_id", reseau);
    fieldList->addField(tr("patients prévus"), "nb_patient_prevu", new IntFieldWidget);

    auto *signature = new DateFieldWidget;
    auto *selection = new DateFieldWidget;
    auto *ouverture = new DateFieldWidget;
    auto *fermeture = new DateFieldWidget;
    fieldList->addSection(tr("date"));
    fieldList->addField(tr("date signature"), "date_signature", signature);
    fieldList->addField(tr("date selection"), "date_selection", selection);
    fieldList->addField(tr("date ouverture"), "date_ouverture", ouverture);
    fieldList->addField(tr("date de fermeture"), "date_reelle_fermeture", fermeture);

    fieldList->addSection(tr("commentaire"));
    fieldList->addField(tr("commentaire"), "commentaire", new CommentFieldWidget);
}
