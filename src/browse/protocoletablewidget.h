#ifndef PROTOCOLETABLEWIDGET_H
#define PROTOCOLETABLEWIDGET_H

#include "abstractformtablewidget.h"

// The protocols; one without sponsor, phase or type is listed with empty cells.
// Beside each, the patients planned and included over its centres.
class ProtocoleTableWidget : public AbstractFormTableWidget
{
    Q_OBJECT
public:
    explicit ProtocoleTableWidget(QWidget *parent = nullptr);

public slots:
    // The recruitment of the protocol chosen in the list.
    void showRecruitment();
};

#endif // PROTOCOLETABLEWIDGET_H
