#ifndef LOOKUPFORM_H
#define LOOKUPFORM_H

#include "fieldlistform.h"

// An entry of a choice list: its name, and for a theme its CNU section.
class LookupForm : public FieldListForm
{
    Q_OBJECT
public:
    explicit LookupForm(const QString &table, QWidget *parent = nullptr);
};

#endif // LOOKUPFORM_H
