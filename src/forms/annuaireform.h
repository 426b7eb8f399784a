#ifndef ANNUAIREFORM_H
#define ANNUAIREFORM_H

#include "fieldlistform.h"

// A person of the directory: investigators, research nurses, monitors.
class AnnuaireForm : public FieldListForm
{
    Q_OBJECT
public:
    explicit AnnuaireForm(QWidget *parent = nullptr);

private:
    void buildFields();
};

#endif // ANNUAIREFORM_H
