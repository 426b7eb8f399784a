#ifndef THEMATIQUEFIELDWIDGET_H
#define THEMATIQUEFIELDWIDGET_H

#include "abstractfieldwidget.h"

class QLineEdit;
class QToolButton;

// A list of themes, typed or picked from the table thematiques.
class ThematiqueFieldWidget : public AbstractFieldWidget
{
    Q_OBJECT
public:
    explicit ThematiqueFieldWidget(QWidget *parent = nullptr);

    void setValue(const QVariant &value) override;
    // What the line edit shows: set, typed or picked.
    QVariant value() override;

    QLineEdit *lineEdit() const { return edit; }
    QToolButton *button() const { return pickButton; }

public slots:
    void showThematiquesList();

private:
    QLineEdit *edit;
    QToolButton *pickButton;
    QString selection;
};

#endif // THEMATIQUEFIELDWIDGET_H
