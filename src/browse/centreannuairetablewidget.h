#ifndef CENTREANNUAIRETABLEWIDGET_H
#define CENTREANNUAIRETABLEWIDGET_H

#include "centrerowstablewidget.h"

// The staff of one centre, shown in the centre's staff tab. Its rows are the
// links to the directory: removing one leaves the person in the directory.
class CentreAnnuaireTableWidget : public CentreRowsTableWidget
{
    Q_OBJECT
public:
    explicit CentreAnnuaireTableWidget(QWidget *parent = nullptr);
};

#endif // CENTREANNUAIRETABLEWIDGET_H
