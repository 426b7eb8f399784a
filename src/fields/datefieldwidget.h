#ifndef DATEFIELDWIDGET_H
#define DATEFIELDWIDGET_H

#include "abstractfieldwidget.h"

#include <QDate>

class QCalendarWidget;
class QLineEdit;
class QToolButton;

// A date that may be absent, typed as text (in the locale's short form, its
// year of two or four digits, or as 2026-01-15) or picked in a calendar.
// What reads as no date stays shown as typed, marked, until it is fixed.
class DateFieldWidget : public AbstractFieldWidget
{
    Q_OBJECT
public:
    explicit DateFieldWidget(QWidget *parent = nullptr);

    // A null value empties the field; a stored value that is no date (text
    // another program wrote) is shown as it came, marked.
    void setValue(const QVariant &value) override;
    // A QDate, a null QDate variant when the field is empty. Left as loaded,
    // exactly what setValue() was given; typed text that reads as no date
    // comes back as that text, which inputError() refuses.
    QVariant value() override;
    // Only for what the user typed: a stored value is not theirs to fix.
    QString inputError() override;

    QLineEdit *lineEdit() const { return edit; }
    QToolButton *clearButton() const { return clear; }
    QToolButton *calendarButton() const { return calendarOpener; }
    // The popup the calendar button opens.
    QCalendarWidget *calendar() const { return calendarPopup; }
    bool isEmpty() const;

    // The date a text reads as, invalid when it reads as none. A year of two
    // digits is taken in the hundred years that end twenty years from now.
    static QDate dateFromText(const QString &text);
    // How a date is shown: the locale's short form, with four-digit years.
    static QString textFor(QDate date);

public slots:
    void clearDate();
    void openCalendar();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool untouched() const;
    // Why what is typed is no date; empty for a stored value.
    QString problem() const;
    // What the mark says: also why a stored value is no date.
    QString markReason() const { return untouched() ? storedProblem : problem(); }
    void pick(QDate date);
    void leave();

    QLineEdit *edit;
    QToolButton *calendarOpener;
    QToolButton *clear;
    QCalendarWidget *calendarPopup;
    QVariant loaded;
    QString loadedText;
    QString storedProblem;
};

#endif // DATEFIELDWIDGET_H
