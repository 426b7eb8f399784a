#ifndef CHECKEDLINEFIELDWIDGET_H
#define CHECKEDLINEFIELDWIDGET_H

#include "abstractfieldwidget.h"

class QLineEdit;
class QToolButton;

// A line of text with a button after it whose text is checked as it is
// typed: typed text that fails is marked and refused on save; a stored
// value that fails is marked but kept as it came until the user types over
// it. Subclasses give the check and what typed text is stored as.
class CheckedLineFieldWidget : public AbstractFieldWidget
{
    Q_OBJECT
public:
    void setValue(const QVariant &value) override;
    // Typed text as storedForm() makes it; left as loaded, the stored text.
    QVariant value() override;
    // Only for what the user typed.
    QString inputError() override;

    QLineEdit *lineEdit() const { return edit; }
    QToolButton *button() const { return actionButton; }

protected:
    CheckedLineFieldWidget(const QString &icon, QWidget *parent);

    // Why the text cannot be stored; empty when it can.
    virtual QString problemOf(const QString &text) const = 0;
    virtual QString storedForm(const QString &text) const = 0;
    // The mark of a stored value that fails, from its problem.
    virtual QString keptNote(const QString &problem) const = 0;

private:
    bool untouched() const;
    QString markReason() const;
    void leave();

    QLineEdit *edit = nullptr;
    QToolButton *actionButton = nullptr;
    QString loadedText;
    QString storedProblem;
};

#endif // CHECKEDLINEFIELDWIDGET_H
