#ifndef FULLCENTREFORM_H
#define FULLCENTREFORM_H

#include "forms/abstractform.h"

class CentreAnnuaireTableWidget;
class CentreForm;
class CentrePatientTableWidget;
class QTabWidget;

// A centre with its patients and its staff, one tab each. Only the centre
// itself is saved from here; the tabs store their rows through their own
// forms, which are settled before the centre is saved or left, and dropped
// when another centre is loaded.
class FullCentreForm : public AbstractForm
{
    Q_OBJECT
public:
    explicit FullCentreForm(QWidget *parent = nullptr);

    QTabWidget *tabs() const { return tabWidget; }
    CentreForm *informationForm() const { return centreForm; }
    CentrePatientTableWidget *patientList() const { return patientTable; }
    CentreAnnuaireTableWidget *annuaireList() const { return annuaireTable; }

    // The centre's own fields, or a form open in a tab, modified.
    bool isModified() override;
    FieldListWidget *recordFields() const override;
    bool closeInnerForms() override;

public slots:
    bool save() override;
    void load(QSqlRecord record) override;

private:
    QTabWidget *tabWidget;
    CentreForm *centreForm;
    CentreAnnuaireTableWidget *annuaireTable;
    CentrePatientTableWidget *patientTable;
};

#endif // FULLCENTREFORM_H
