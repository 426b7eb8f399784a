#ifndef ANNUAIREFORM_H
#define ANNUAIREFORM_H

#include "fieldlistform.h"

class ModelFieldWidget;

// A person of the directory: investigators, research nurses, monitors.
class AnnuaireForm : public FieldListForm
{
    Q_OBJECT
public:
    explicit AnnuaireForm(QWidget *parent = nullptr);

    // A choice of person by surname and first name, "Martel Claire".
    static ModelFieldWidget *personChoice();

private:
    void buildFields();
};

#endif // ANNUAIREFORM_H
