#ifndef CENTREANNUAIREFORM_H
#define CENTREANNUAIREFORM_H

#include "abstractform.h"

class FieldListWidget;

// Links a person of the directory to a centre.
class CentreAnnuaireForm : public AbstractForm
{
    Q_OBJECT
public:
    explicit CentreAnnuaireForm(QWidget *parent = nullptr);

    FieldListWidget *fieldListWidget() const { return fieldList; }

public slots:
    bool save() override;
    void load(QSqlRecord record) override;

private:
    void buildFields();

    FieldListWidget *fieldList;
};

#endif // CENTREANNUAIREFORM_H
