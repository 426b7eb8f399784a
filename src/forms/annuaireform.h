#ifndef ANNUAIREFORM_H
#define ANNUAIREFORM_H

#include "abstractform.h"

class FieldListWidget;

// A person of the directory: investigators, research nurses, monitors.
class AnnuaireForm : public AbstractForm
{
    Q_OBJECT
public:
    explicit AnnuaireForm(QWidget *parent = nullptr);

    FieldListWidget *fieldListWidget() const { return fieldList; }

public slots:
    bool save() override;
    void load(QSqlRecord record) override;

private:
    void buildFields();

    FieldListWidget *fieldList;
};

#endif // ANNUAIREFORM_H
