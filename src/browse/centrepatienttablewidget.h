#ifndef CENTREPATIENTTABLEWIDGET_H
#define CENTREPATIENTTABLEWIDGET_H

#include "abstractformtablewidget.h"

// The patients of one centre, shown in the centre's patient tab.
class CentrePatientTableWidget : public AbstractFormTableWidget
{
    Q_OBJECT
public:
    explicit CentrePatientTableWidget(QWidget *parent = nullptr);

    int centreId() const { return centre; }

public slots:
    // 0 for a centre not saved yet: it lists nobody and offers no add.
    void setCentreId(int centreId);
    // A patient added here belongs to the centre shown: the form opens with it
    // chosen.
    void addRecord() override;

private:
    int centre = 0;
    QString addTip;
};

#endif // CENTREPATIENTTABLEWIDGET_H
