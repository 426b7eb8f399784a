#ifndef CENTREANNUAIRETABLEWIDGET_H
#define CENTREANNUAIRETABLEWIDGET_H

#include "abstractformtablewidget.h"

// The staff of one centre, shown in the centre's staff tab. Its rows are the
// links to the directory: removing one leaves the person in the directory.
class CentreAnnuaireTableWidget : public AbstractFormTableWidget
{
    Q_OBJECT
public:
    explicit CentreAnnuaireTableWidget(QWidget *parent = nullptr);

public slots:
    void setCentreId(int centreId);
};

#endif // CENTREANNUAIRETABLEWIDGET_H
