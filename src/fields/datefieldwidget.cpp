#include "datefieldwidget.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QScreen>
#include <QToolButton>

#include <limits>

namespace {

QVariant nullDate()
{
    return QVariant(QMetaType::fromType<QDate>());
}

QString displayFormat()
{
    // A year of four digits, so that nobody has to guess the century.
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains("yyyy"))
        format.replace("yy", "yyyy");
    return format;
}

// Where the day, month and year come in the locale's short form, as "dMy".
QString fieldOrder()
{
    QString order;
    bool quoted = false;
    for (const QChar c : QLocale().dateFormat(QLocale::ShortFormat)) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && (c == u'd' || c == u'M' || c == u'y') && !order.contains(c))
            order += c;
    }
    return order.size() == 3 ? order : QStringLiteral("dMy");
}

int fullYear(const QString &digits)
{
    const int year = digits.toInt();
    if (digits.size() != 2)
        return year;
    const int last = QDate::currentDate().year() + 20;
    const int inCentury = last - last % 100 + year;
    return inCentury > last ? inCentury - 100 : inCentury;
}

struct Reading {
    QDate date;
    bool shaped = false; // the text has the form of a date, possible or not
};

Reading read(const QString &typed)
{
    const QString text = typed.trimmed();
    static const QRegularExpression iso("^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})$");
    if (const QRegularExpressionMatch m = iso.match(text); m.hasMatch())
        return {QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()), true};

    // Whatever the separators: "15/01/2026", "15.1.26" or "15 01 2026".
    static const QRegularExpression local("^([0-9]+)[\\s./-]+([0-9]+)[\\s./-]+([0-9]+)[\\s.]*$");
    if (const QRegularExpressionMatch m = local.match(text); m.hasMatch()) {
        const QString order = fieldOrder();
        const QString day = m.captured(order.indexOf(u'd') + 1);
        const QString month = m.captured(order.indexOf(u'M') + 1);
        const QString year = m.captured(order.indexOf(u'y') + 1);
        if (day.size() <= 2 && month.size() <= 2 && (year.size() == 2 || year.size() == 4))
            return {QDate(fullYear(year), month.toInt(), day.toInt()), true};
        return {};
    }

    // Digits of the locale's own script, as the field shows them.
    const QDate date = QLocale().toDate(text, displayFormat());
    return {date, date.isValid()};
}

} // namespace

DateFieldWidget::DateFieldWidget(QWidget *parent)
    : AbstractFieldWidget(parent), edit(new QLineEdit(this)), calendarOpener(new QToolButton(this)),
      clear(new QToolButton(this)), calendarPopup(nullptr), loaded(nullDate())
{
    // A stored text longer than a line edit's default limit comes back whole.
    edit->setMaxLength(std::numeric_limits<int>::max());
    const QDate today = QDate::currentDate();
    edit->setToolTip(tr("Une date, par exemple %1 ou %2 ; Alt+Bas ouvre le calendrier")
                         .arg(textFor(today), today.toString(Qt::ISODate)));
    edit->installEventFilter(this);
    setWidget(edit);

    calendarOpener->setArrowType(Qt::DownArrow);
    // Out of the Tab chain: Alt+Down opens it from the text.
    calendarOpener->setFocusPolicy(Qt::NoFocus);
    calendarOpener->setToolTip(tr("choisir la date dans le calendrier (Alt+Bas)"));
    calendarOpener->setObjectName("calendarButton");
    layout()->addWidget(calendarOpener);
    connect(calendarOpener, &QToolButton::clicked, this, &DateFieldWidget::openCalendar);

    clear->setText("x");
    // Out of the Tab chain too: Tab goes from field to field.
    clear->setFocusPolicy(Qt::NoFocus);
    clear->setToolTip(tr("effacer la date"));
    clear->setObjectName("clearDateButton");
    layout()->addWidget(clear);
    connect(clear, &QToolButton::clicked, this, &DateFieldWidget::clearDate);

    connect(edit, &QLineEdit::textEdited, this, [this] {
        if (markReason().isEmpty())
            markInputProblem(QString());
        emit changed();
    });
    connect(edit, &QLineEdit::editingFinished, this, &DateFieldWidget::leave);
}

QDate DateFieldWidget::dateFromText(const QString &text)
{
    return read(text).date;
}

QString DateFieldWidget::textFor(QDate date)
{
    return QLocale().toString(date, displayFormat());
}

bool DateFieldWidget::isEmpty() const
{
    return edit->text().trimmed().isEmpty();
}

void DateFieldWidget::setValue(const QVariant &value)
{
    QDate date;
    QString raw;
    if (value.isValid() && !value.isNull()) {
        switch (value.metaType().id()) {
        case QMetaType::QDate:
        case QMetaType::QDateTime:
            date = value.toDate();
            break;
        default:
            // Only the form the database writes: anything else is kept as it
            // came, not read as a date the user did not see stored.
            raw = value.toString();
            date = QDate::fromString(raw, Qt::ISODate);
            if (raw.size() != 10)
                date = QDate();
        }
    }
    if (date.isValid()) {
        loaded = date;
        loadedText = textFor(date);
    } else if (!raw.isEmpty()) {
        loaded = value;
        loadedText = raw;
    } else {
        loaded = nullDate();
        loadedText = QString();
    }
    storedProblem = date.isValid() || raw.isEmpty()
        ? QString()
        : tr("la base contient « %1 », qui n'est pas une date : la valeur reste telle quelle "
             "tant qu'une date ne la remplace pas")
              .arg(raw);
    edit->setText(loadedText);
    markInputProblem(storedProblem);
}

QVariant DateFieldWidget::value()
{
    if (untouched())
        return loaded;
    if (isEmpty())
        return nullDate();
    const QDate date = dateFromText(edit->text());
    if (date.isValid())
        return date;
    return edit->text().trimmed();
}

QString DateFieldWidget::inputError()
{
    if (untouched())
        return QString();
    const QString reason = problem();
    markInputProblem(reason);
    return reason;
}

bool DateFieldWidget::untouched() const
{
    return edit->text() == loadedText;
}

QString DateFieldWidget::problem() const
{
    if (untouched() || isEmpty())
        return QString();
    const QString text = edit->text().trimmed();
    const Reading reading = read(text);
    if (reading.date.isValid())
        return QString();
    if (reading.shaped)
        return tr("la date %1 n'existe pas").arg(text);
    const QDate today = QDate::currentDate();
    return tr("« %1 » n'est pas une date ; elle s'écrit par exemple %2 ou %3")
        .arg(text, textFor(today), today.toString(Qt::ISODate));
}

void DateFieldWidget::leave()
{
    // The date as understood, its century among others, for the user to see.
    if (!untouched()) {
        const QDate date = dateFromText(edit->text());
        if (date.isValid())
            edit->setText(textFor(date));
    }
    markInputProblem(markReason());
}

void DateFieldWidget::clearDate()
{
    if (edit->text().isEmpty())
        return;
    edit->clear();
    markInputProblem(markReason());
    emit changed();
}

void DateFieldWidget::openCalendar()
{
    if (!calendarPopup) {
        // Made on first use: a form holds many date fields.
        calendarPopup = new QCalendarWidget(this);
        calendarPopup->setWindowFlags(Qt::Popup);
        calendarPopup->setObjectName("datePopup");
        connect(calendarPopup, &QCalendarWidget::clicked, this, &DateFieldWidget::pick);
        connect(calendarPopup, &QCalendarWidget::activated, this, &DateFieldWidget::pick);
    }
    // On the typed date, else on today; what was typed stays until a pick.
    const QDate typed = dateFromText(edit->text());
    const QDate shown = typed.isValid() ? typed : QDate::currentDate();
    calendarPopup->setSelectedDate(shown);
    calendarPopup->setCurrentPage(shown.year(), shown.month());

    const QSize size = calendarPopup->sizeHint();
    QPoint at = edit->mapToGlobal(QPoint(0, edit->height()));
    if (const QScreen *screen = edit->screen()) {
        const QRect room = screen->availableGeometry();
        if (at.y() + size.height() > room.bottom())
            at.setY(edit->mapToGlobal(QPoint(0, 0)).y() - size.height());
        at.setX(qBound(room.left(), at.x(), qMax(room.left(), room.right() - size.width())));
    }
    calendarPopup->resize(size);
    calendarPopup->move(at);
    calendarPopup->show();
    calendarPopup->setFocus(Qt::PopupFocusReason);
}

void DateFieldWidget::pick(QDate date)
{
    calendarPopup->hide();
    const QString text = textFor(date);
    edit->setFocus(Qt::PopupFocusReason);
    if (edit->text() == text)
        return;
    edit->setText(text);
    markInputProblem(markReason());
    emit changed();
}

bool DateFieldWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The keys of a combo box's list.
    if (watched == edit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && key->modifiers() & Qt::AltModifier)) {
            openCalendar();
            return true;
        }
    }
    return AbstractFieldWidget::eventFilter(watched, event);
}
