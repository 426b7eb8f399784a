#ifndef CENTREPATIENTTABLEWIDGET_H
#define CENTREPATIENTTABLEWIDGET_H

#include "centrerowstablewidget.h"

// The patients of one centre, shown in the centre's patient tab.
class CentrePatientTableWidget : public CentreRowsTableWidget
{
    Q_OBJECT
public:
    explicit CentrePatientTableWidget(QWidget *parent = nullptr);
};

#endif // CENTREPATIENTTABLEWIDGET_H
