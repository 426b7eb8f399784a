#ifndef PROMOTEURFORM_H
#define PROMOTEURFORM_H

#include "abstractform.h"

class FieldListWidget;

// A sponsor of studies, with its type, address and contact details.
class PromoteurForm : public AbstractForm
{
    Q_OBJECT
public:
    explicit PromoteurForm(QWidget *parent = nullptr);

    FieldListWidget *fieldListWidget() const { return fieldList; }

public slots:
    bool save() override;
    void load(QSqlRecord record) override;

private:
    void buildFields();

    FieldListWidget *fieldList;
};

#endif // PROMOTEURFORM_H
