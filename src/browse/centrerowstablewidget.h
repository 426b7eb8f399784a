#ifndef CENTREROWSTABLEWIDGET_H
#define CENTREROWSTABLEWIDGET_H

#include "abstractformtablewidget.h"

// The rows of one centre (its patients, its staff) in a tab of the centre's
// form. A row added here belongs to the centre shown: its form opens with
// the centre chosen. A centre not saved yet (id 0) lists nobody and offers
// no add.
class CentreRowsTableWidget : public AbstractFormTableWidget
{
    Q_OBJECT
public:
    int centreId() const { return centre; }

public slots:
    void setCentreId(int centreId);

protected:
    // listQuery: the rows of one centre, "%1" standing for its id.
    CentreRowsTableWidget(const QString &table, const QString &listQuery, QWidget *parent);

    void presetNewRecord(QSqlRecord &record) override;
    bool canAddRecord() const override { return centre > 0; }

private:
    QString listQuery;
    QString addTip;
    int centre = 0;
};

#endif // CENTREROWSTABLEWIDGET_H
