#ifndef ETABLISSEMENTFORM_H
#define ETABLISSEMENTFORM_H

#include "fieldlistform.h"

// A hospital or clinic that hosts centres.
class EtablissementForm : public FieldListForm
{
    Q_OBJECT
public:
    explicit EtablissementForm(QWidget *parent = nullptr);

private:
    void buildFields();
};

#endif // ETABLISSEMENTFORM_H
