#ifndef INTFIELDWIDGET_H
#define INTFIELDWIDGET_H

#include "abstractfieldwidget.h"

#include <QAbstractSpinBox>

#include <optional>

class QToolButton;

// A spin box over the whole 64-bit range whose text is its value, so that
// it can also be empty: a QSpinBox holds neither. Only digits and a leading
// sign can be typed; what they do not make a number stays shown as typed.
class LongSpinBox : public QAbstractSpinBox
{
    Q_OBJECT
public:
    explicit LongSpinBox(QWidget *parent = nullptr);

    // The whole number the text reads as; none when empty or not a number.
    static std::optional<qlonglong> parse(const QString &text);

    std::optional<qlonglong> number() const { return parse(text()); }
    void setText(const QString &text);

    QSize sizeHint() const override;
    void stepBy(int steps) override;
    QValidator::State validate(QString &input, int &pos) const override;

signals:
    void textChanged(const QString &text);

protected:
    StepEnabled stepEnabled() const override;
};

// A whole number that may be absent (NULL).
class IntFieldWidget : public AbstractFieldWidget
{
    Q_OBJECT
public:
    explicit IntFieldWidget(QWidget *parent = nullptr);

    // A null value empties the field; anything that is not a whole number
    // (another program's, which SQLite takes in any column) is shown as it
    // came, marked, and kept as it is while the user leaves it untouched.
    void setValue(const QVariant &value) override;
    // A qlonglong, null when the field is empty. While the text is no
    // number, the value last given to setValue().
    QVariant value() override;
    // Also marks the editor when the text is no number; none for a value
    // stored so, left as it came.
    QString inputError() override;

    LongSpinBox *longSpinBox() const { return spin; }
    QToolButton *clearButton() const { return clear; }
    bool isEmpty() const;

public slots:
    void clearNumber();

private:
    QString error() const;
    void markInput(bool invalid);

    LongSpinBox *spin;
    QToolButton *clear;
    QVariant given;
    QString givenText; // as setValue() showed it
};

#endif // INTFIELDWIDGET_H
