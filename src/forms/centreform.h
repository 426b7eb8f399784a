#ifndef CENTREFORM_H
#define CENTREFORM_H

#include "fieldlistform.h"

class ModelFieldWidget;

// A centre of a protocol: where it runs, its milestones, a comment.
class CentreForm : public FieldListForm
{
    Q_OBJECT
public:
    explicit CentreForm(QWidget *parent = nullptr);

    // A choice of centre that tells centres apart: protocol, number and
    // establishment, "ORVELIA 01 — CHU de Valbreuse".
    static ModelFieldWidget *centreChoice();

private:
    void buildFields();
};

#endif // CENTREFORM_H
