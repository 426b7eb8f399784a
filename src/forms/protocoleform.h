#ifndef PROTOCOLEFORM_H
#define PROTOCOLEFORM_H

#include "abstractform.h"

class FieldListWidget;

// A study protocol: identification, sponsor, phase and type, durations.
class ProtocoleForm : public AbstractForm
{
    Q_OBJECT
public:
    explicit ProtocoleForm(QWidget *parent = nullptr);

    FieldListWidget *fieldListWidget() const { return fieldList; }

public slots:
    bool save() override;
    void load(QSqlRecord record) override;

private:
    void buildFields();

    FieldListWidget *fieldList;
};

#endif // PROTOCOLEFORM_H
