/*
 * Declares the establishments list, which adds just a constructor to what the base table widget
 * does.
 */
#ifndef ETABLISSEMENTTABLEWIDGET_H
#define ETABLISSEMENTTABLEWIDGET_H

#include "abstractformtablewidget.h"

// The establishments.
class EtablissementTableWidget : public AbstractFormTableWidget
{
    Q_OBJECT
public:
    explicit EtablissementTableWidget(QWidget *parent = nullptr);
};

#endif // ETABLISSEMENTTABLEWIDGET_H
