#ifndef PROTOCOLEFORM_H
#define PROTOCOLEFORM_H

#include "fieldlistform.h"

// A study protocol: identification, sponsor, phase and type, durations.
class ProtocoleForm : public FieldListForm
{
    Q_OBJECT
public:
    explicit ProtocoleForm(QWidget *parent = nullptr);

private:
    void buildFields();
};

#endif // PROTOCOLEFORM_H
