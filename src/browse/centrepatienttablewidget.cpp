/*
 * Lists one centre's patients, read directly from their table; %1 stays open until setCentreId
 * supplies the centre's id.
 */
#include "centrepatienttablewidget.h"

#include "forms/patientform.h"

CentrePatientTableWidget::CentrePatientTableWidget(QWidget *parent)
    : CentreRowsTableWidget("patients",
                            "SELECT p.id, p.numero, p.status FROM patients p JOIN centres c ON p.centre_id = c.id "
                            "WHERE c.id=%1 ORDER BY p.id",
                            parent)
{
    setForm(new PatientForm);
}
