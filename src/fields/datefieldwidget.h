#ifndef DATEFIELDWIDGET_H
#define DATEFIELDWIDGET_H

#include "abstractfieldwidget.h"

#include <QDate>

class QDateTimeEdit;
class QToolButton;

// A date that may be absent: a date edit cannot hold "no date", so its
// lowest date stands for it and shows as an empty field.
class DateFieldWidget : public AbstractFieldWidget
{
    Q_OBJECT
public:
    explicit DateFieldWidget(QWidget *parent = nullptr);

    void setValue(const QVariant &value) override;
    // A null QDate variant when no date is set.
    QVariant value() override;

    QDateTimeEdit *dateEdit() const { return edit; }
    QToolButton *clearButton() const { return clear; }
    bool isEmpty() const;

    // The date that stands for "no date".
    static QDate noDate() { return QDate(1752, 9, 14); }

public slots:
    void clearDate();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void dateEdited(QDate date);

private:
    QDateTimeEdit *edit;
    QToolButton *clear;
};

#endif // DATEFIELDWIDGET_H
