#ifndef ETABLISSEMENTFORM_H
#define ETABLISSEMENTFORM_H

#include "abstractform.h"

class FieldListWidget;

// A hospital or clinic that hosts centres.
class EtablissementForm : public AbstractForm
{
    Q_OBJECT
public:
    explicit EtablissementForm(QWidget *parent = nullptr);

    FieldListWidget *fieldListWidget() const { return fieldList; }

public slots:
    bool save() override;
    void load(QSqlRecord record) override;

private:
    void buildFields();

    FieldListWidget *fieldList;
};

#endif // ETABLISSEMENTFORM_H
