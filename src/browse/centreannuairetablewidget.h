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

    int centreId() const { return centre; }

public slots:
    // 0 for a centre not saved yet: it lists nobody and offers no add.
    void setCentreId(int centreId);
    // A member of staff added here belongs to the centre shown: the form
    // opens with it chosen.
    void addRecord() override;

private:
    int centre = 0;
    QString addTip;
};

#endif // CENTREANNUAIRETABLEWIDGET_H
