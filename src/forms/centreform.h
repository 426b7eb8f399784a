#ifndef CENTREFORM_H
#define CENTREFORM_H

#include "fieldlistform.h"

// A centre of a protocol: where it runs, its milestones, a comment.
class CentreForm : public FieldListForm
{
    Q_OBJECT
public:
    explicit CentreForm(QWidget *parent = nullptr);

private:
    void buildFields();
};

#endif // CENTREFORM_H
