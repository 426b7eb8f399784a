#ifndef CENTREANNUAIREFORM_H
#define CENTREANNUAIREFORM_H

#include "fieldlistform.h"

// Links a person of the directory to a centre.
class CentreAnnuaireForm : public FieldListForm
{
    Q_OBJECT
public:
    explicit CentreAnnuaireForm(QWidget *parent = nullptr);

private:
    void buildFields();
};

#endif // CENTREANNUAIREFORM_H
