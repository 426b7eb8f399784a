#ifndef CENTREPATIENTTABLEWIDGET_H
#define CENTREPATIENTTABLEWIDGET_H

#include "abstractformtablewidget.h"

// The patients of one centre, shown in the centre's patient tab.
class CentrePatientTableWidget : public AbstractFormTableWidget
{
    Q_OBJECT
public:
    explicit CentrePatientTableWidget(QWidget *parent = nullptr);

public slots:
    void setCentreId(int centreId);
};

#endif // CENTREPATIENTTABLEWIDGET_H
