#ifndef PROMOTEURTABLEWIDGET_H
#define PROMOTEURTABLEWIDGET_H

#include "abstractformtablewidget.h"

// The sponsors; one without a type is listed with an empty cell.
class PromoteurTableWidget : public AbstractFormTableWidget
{
public:
    explicit PromoteurTableWidget(QWidget *parent = nullptr);
};

#endif // PROMOTEURTABLEWIDGET_H
