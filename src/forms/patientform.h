#ifndef PATIENTFORM_H
#define PATIENTFORM_H

#include "abstractform.h"

class FieldListWidget;

// A patient of a centre, known by number only.
class PatientForm : public AbstractForm
{
    Q_OBJECT
public:
    explicit PatientForm(QWidget *parent = nullptr);

    FieldListWidget *fieldListWidget() const { return fieldList; }

public slots:
    bool save() override;
    void load(QSqlRecord record) override;

private:
    void buildFields();

    FieldListWidget *fieldList;
};

#endif // PATIENTFORM_H
