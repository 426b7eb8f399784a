/*
 * Declares the directory's list screen, which adds only a constructor to what it inherits.
 */
#ifndef ANNUAIRETABLEWIDGET_H
#define ANNUAIRETABLEWIDGET_H

#include "abstractformtablewidget.h"

// The directory of people.
class AnnuaireTableWidget : public AbstractFormTableWidget
{
    Q_OBJECT
public:
    explicit AnnuaireTableWidget(QWidget *parent = nullptr);
};

#endif // ANNUAIRETABLEWIDGET_H
