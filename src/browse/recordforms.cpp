#include "recordforms.h"

#include "forms/annuaireform.h"
#include "forms/centreannuaireform.h"
#include "forms/etablissementform.h"
#include "forms/lookupform.h"
#include "forms/patientform.h"
#include "forms/promoteurform.h"
#include "forms/protocoleform.h"
#include "fullcentreform.h"

#include <QStringList>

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
