#ifndef PROMOTEURFORM_H
#define PROMOTEURFORM_H

#include "fieldlistform.h"

// A sponsor of studies, with its type, address and contact details.
class PromoteurForm : public FieldListForm
{
    Q_OBJECT
public:
    explicit PromoteurForm(QWidget *parent = nullptr);

private:
    void buildFields();
};

#endif // PROMOTEURFORM_H
