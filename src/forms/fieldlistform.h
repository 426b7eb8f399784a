#ifndef FIELDLISTFORM_H
#define FIELDLISTFORM_H

#include "abstractform.h"

class FieldListWidget;

// A form whose body is one field list over its table: loading and saving
// go to that list. Subclasses only give the title and register the fields.
class FieldListForm : public AbstractForm
{
    Q_OBJECT
public:
    QString table() const;
    bool isModified() override;
    FieldListWidget *recordFields() const override { return fieldList; }

public slots:
    bool save() override;
    void load(QSqlRecord record) override;
    FieldListWidget *fieldListWidget() const { return fieldList; }

protected:
    explicit FieldListForm(const QString &table, QWidget *parent = nullptr);

    FieldListWidget *fieldList;
};

#endif // FIELDLISTFORM_H
