#ifndef CENTRETABLEWIDGET_H
#define CENTRETABLEWIDGET_H

#include "abstractformtablewidget.h"

// The centres with their protocol and establishment, empty cells where one
// lacks either; beside the patients planned, those included, and whether
// that reaches the target.
class CentreTableWidget : public AbstractFormTableWidget
{
    Q_OBJECT
public:
    explicit CentreTableWidget(QWidget *parent = nullptr);
};

#endif // CENTRETABLEWIDGET_H
