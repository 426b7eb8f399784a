#include "datefieldwidget.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QLocale>
#include <QEvent>
#include <QLayout>
#include <QToolButton>

DateFieldWidget::DateFieldWidget(QWidget *parent)
    : AbstractFieldWidget(parent), edit(new QDateTimeEdit(this)), clear(new QToolButton(this))
{
    edit->setCalendarPopup(true);
    // A date, in the user's way of writing it; a year of four digits, so that
    // nobody has to guess the century.
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains("yyyy"))
        format.replace("yy", "yyyy");
    edit->setDisplayFormat(format);
    edit->setMinimumDate(noDate());
    // A blank, since an empty special text would switch the feature off.
    edit->setSpecialValueText(" ");
    edit->setDate(noDate());
    setWidget(edit);

    clear->setText("x");
    clear->setToolTip(tr("effacer la date"));
    clear->setObjectName("clearDateButton");
    layout()->addWidget(clear);
    connect(clear, &QToolButton::clicked, this, &DateFieldWidget::clearDate);
    connect(edit, &QDateTimeEdit::dateChanged, this, &DateFieldWidget::dateEdited);
    edit->calendarWidget()->installEventFilter(this);
}

bool DateFieldWidget::isEmpty() const
{
    return edit->date() == noDate();
}

void DateFieldWidget::setValue(const QVariant &value)
{
    const QDate date = value.toDate();
    edit->setDate(date.isValid() && date > noDate() ? date : noDate());
}

QVariant DateFieldWidget::value()
{
    if (isEmpty())
        return QVariant(QMetaType::fromType<QDate>());
    return edit->date();
}

void DateFieldWidget::clearDate()
{
    edit->setDate(noDate());
}

void DateFieldWidget::dateEdited(QDate date)
{
    // Stepping up from "no date" would land in 1752: start from today.
    if (date == noDate().addDays(1)) {
        const QSignalBlocker blocker(edit);
        edit->setDate(QDate::currentDate());
    }
}

bool DateFieldWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The calendar of an empty field opens on the current month.
    if (watched == edit->calendarWidget() && event->type() == QEvent::Show && isEmpty())
        edit->calendarWidget()->setCurrentPage(QDate::currentDate().year(), QDate::currentDate().month());
    return AbstractFieldWidget::eventFilter(watched, event);
}
