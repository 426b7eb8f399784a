#include "fieldlistform.h"

#include "fields/fieldlistwidget.h"
#include "study/tabletitles.h"

FieldListForm::FieldListForm(const QString &table, QWidget *parent)
    : AbstractForm(parent), fieldList(new FieldListWidget(table))
{
    setWidget(fieldList);
    setTitle(TableTitles::form(table));
}

QString FieldListForm::table() const
{
    return fieldList->table();
}

bool FieldListForm::isModified()
{
    return fieldList->isModified();
}

bool FieldListForm::save()
{
    return fieldList->save();
}

void FieldListForm::load(QSqlRecord record)
{
    fieldList->load(record);
}
