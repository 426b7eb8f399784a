#include "centrepatienttablewidget.h"

#include "forms/patientform.h"

CentrePatientTableWidget::CentrePatientTableWidget(QWidget *parent)
    : AbstractFormTableWidget("patients", parent)
{
    setForm(new PatientForm);
}

void CentrePatientTableWidget::setCentreId(int centreId)
{
    setQuery("select p.id, p.numero, p.status FROM patients p, centres c WHERE p.centre_id=c.id AND c.id="
             + QString::number(centreId));
}
