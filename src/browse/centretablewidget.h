#ifndef CENTRETABLEWIDGET_H
#define CENTRETABLEWIDGET_H

#include "abstractformtablewidget.h"

// The centres with their protocol and establishment; one lacking either is not listed.
class CentreTableWidget : public AbstractFormTableWidget
{
    Q_OBJECT
public:
    explicit CentreTableWidget(QWidget *parent = nullptr);
};

#endif // CENTRETABLEWIDGET_H
