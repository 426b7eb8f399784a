#include "centrepatienttablewidget.h"

#include "forms/patientform.h"

CentrePatientTableWidget::CentrePatientTableWidget(QWidget *parent)
    : CentreRowsTableWidget(
        "patients",
        "SELECT p.id, p.numero, s.nom AS status FROM patients p JOIN centres c ON p.centre_id = c.id "
        "LEFT JOIN statuts_patient s ON s.id = p.status WHERE c.id=%1 ORDER BY p.id",
        parent)
{
    setForm(new PatientForm);
}
