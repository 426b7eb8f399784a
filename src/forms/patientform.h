#ifndef PATIENTFORM_H
#define PATIENTFORM_H

#include "fieldlistform.h"

// A patient of a centre, known by number only.
class PatientForm : public FieldListForm
{
    Q_OBJECT
public:
    explicit PatientForm(QWidget *parent = nullptr);

private:
    void buildFields();
};

#endif // PATIENTFORM_H
