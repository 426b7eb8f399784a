#ifndef THEMATIQUEFIELDWIDGET_H
#define THEMATIQUEFIELDWIDGET_H

#include "abstractfieldwidget.h"

class QLineEdit;
class QToolButton;

// A list of themes, typed ("A,B") or chosen from the table thematiques in
// a dialog (ThematiqueDialog).
class ThematiqueFieldWidget : public AbstractFieldWidget
{
    Q_OBJECT
public:
    explicit ThematiqueFieldWidget(QWidget *parent = nullptr);

    void setValue(const QVariant &value) override;
    // What the line edit shows: set, typed or chosen.
    QVariant value() override;

    QLineEdit *lineEdit() const { return edit; }
    QToolButton *button() const { return pickButton; }

public slots:
    // The themes read, then offered with those of the value ticked; the
    // value changes only by OK. Themes that cannot be read are said, and
    // the value stays.
    void showThematiquesList();

private:
    QLineEdit *edit;
    QToolButton *pickButton;
};

#endif // THEMATIQUEFIELDWIDGET_H
