#include "intfieldwidget.h"

#include <QFontMetrics>
#include <QLayout>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

#include <limits>

namespace {

constexpr qlonglong lowest = std::numeric_limits<qlonglong>::min();
constexpr qlonglong highest = std::numeric_limits<qlonglong>::max();

// Digits with at most a leading sign: what typing may lead to a number.
bool couldBecomeNumber(const QString &text)
{
    // An empty text and a lone sign pass too, so callers test for those themselves. Only the
    // digits 0 to 9 count, not those of other scripts.
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool sign = i == 0 && (c == '-' || c == '+');
        if (!sign && (c < '0' || c > '9'))
            return false;
    }
    return true;
}

} // namespace

LongSpinBox::LongSpinBox(QWidget *parent) : QAbstractSpinBox(parent)
{
    connect(lineEdit(), &QLineEdit::textChanged, this, [this](const QString &text) {
        update(); // the arrows follow the text
        emit textChanged(text);
    });
}

std::optional<qlonglong> LongSpinBox::parse(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !couldBecomeNumber(trimmed))
        return std::nullopt;
    bool ok = false;
    // The conversion also fails beyond 64 bits: 9223372036854775808, one above the highest, gives
    // no number although it is all digits.
    const qlonglong number = trimmed.toLongLong(&ok);
    return ok ? std::optional<qlonglong>(number) : std::nullopt;
}

void LongSpinBox::setText(const QString &text)
{
    lineEdit()->setText(text);
}

QSize LongSpinBox::sizeHint() const
{
    // The base measures the ends of a range, which there is none of here.
    QSize hint = QAbstractSpinBox::sizeHint();
    hint.rwidth() += fontMetrics().horizontalAdvance(QString(10, '0'));
    return hint;
}

void LongSpinBox::stepBy(int steps)
{
    // An empty field steps from 0, so one step up shows 1. Text that is no number is left as
    // typed.
    qlonglong current = 0;
    if (!text().trimmed().isEmpty()) {
        const std::optional<qlonglong> typed = number();
        if (!typed)
            return;
        current = *typed;
    }
    // Stop at the ends of the range instead of wrapping round.
    qlonglong next;
    // The comparison moves steps to the side of the limit, because current + steps could overflow
    // before being tested. With current 3 below the highest and 10 steps, current is above highest
    // - 10 and next becomes the highest. Going down, steps is negative, so lowest - steps lies
    // above lowest.
    if (steps > 0)
        next = current > highest - steps ? highest : current + steps;
    else
        next = current < lowest - steps ? lowest : current + steps;
    setText(QString::number(next));
    selectAll();
}

QValidator::State LongSpinBox::validate(QString &input, int &) const
{
    const QString trimmed = input.trimmed();
    if (trimmed.isEmpty() || parse(trimmed))
        return QValidator::Acceptable;
    // A lone sign or too many digits are let through, to be reported.
    return couldBecomeNumber(trimmed) ? QValidator::Intermediate : QValidator::Invalid;
}

QAbstractSpinBox::StepEnabled LongSpinBox::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    if (text().trimmed().isEmpty())
        return StepUpEnabled | StepDownEnabled;
    const std::optional<qlonglong> current = number();
    if (!current)
        return StepNone;
    StepEnabled enabled = StepNone;
    if (*current < highest)
        enabled |= StepUpEnabled;
    if (*current > lowest)
        enabled |= StepDownEnabled;
    return enabled;
}

IntFieldWidget::IntFieldWidget(QWidget *parent)
    : AbstractFieldWidget(parent), spin(new LongSpinBox(this)), clear(new QToolButton(this))
{
    spin->setStyleSheet("QAbstractSpinBox[invalidInput=\"true\"] { border: 2px solid #d32f2f; }");
    setWidget(spin);

    clear->setText("x");
    // Out of the Tab chain: Tab goes from field to field.
    clear->setFocusPolicy(Qt::NoFocus);
    clear->setToolTip(tr("effacer le nombre"));
    clear->setObjectName("clearNumberButton");
    layout()->addWidget(clear);
    connect(clear, &QToolButton::clicked, this, &IntFieldWidget::clearNumber);
    connect(spin, &LongSpinBox::editingFinished, this, [this] { markInput(!error().isEmpty()); });
    connect(spin, &LongSpinBox::textChanged, this, [this] {
        if (error().isEmpty())
            markInput(false);
    });
}

bool IntFieldWidget::isEmpty() const
{
    return spin->text().trimmed().isEmpty();
}

void IntFieldWidget::setValue(const QVariant &value)
{
    if (value.isNull()) {
        given = QVariant(QMetaType::fromType<qlonglong>());
        spin->setText(QString());
    } else if (const std::optional<qlonglong> number = LongSpinBox::parse(value.toString())) {
        given = *number;
        spin->setText(QString::number(*number));
    } else {
        given = value;
        spin->setText(value.toString());
    }
    givenText = spin->text();
    // What the database holds and the field cannot take shows at once.
    const bool stored = !error().isEmpty();
    markInput(stored);
    spin->setToolTip(stored ? tr("la base contient « %1 », qui n'est pas un nombre entier : la valeur reste telle "
                                 "quelle tant qu'un nombre ne la remplace pas")
                                  .arg(givenText)
                            : QString());
}

QVariant IntFieldWidget::value()
{
    if (isEmpty())
        return QVariant(QMetaType::fromType<qlonglong>());
    if (const std::optional<qlonglong> number = spin->number())
        return *number;
    // Typing never changes given: after setValue(12), typing 15 returns 15, but a lone "-" returns
    // 12.
    return given;
}

QString IntFieldWidget::inputError()
{
    const QString text = error();
    markInput(!text.isEmpty());
    // Stored so, it goes back as it came: only a change is the user's to mend.
    return spin->text() == givenText ? QString() : text;
}

void IntFieldWidget::clearNumber()
{
    spin->setText(QString());
}

QString IntFieldWidget::error() const
{
    const QString text = spin->text().trimmed();
    if (text.isEmpty() || spin->number())
        return QString();
    // Past the test above, two or more characters of this form can only have failed by being out
    // of range. A lone sign gets the other message.
    if (text.size() > 1 && couldBecomeNumber(text))
        return tr("« %1 » sort des limites d'un nombre entier (%2 à %3)").arg(text).arg(lowest).arg(highest);
    return tr("« %1 » n'est pas un nombre entier").arg(text);
}

void IntFieldWidget::markInput(bool invalid)
{
    // This runs on text changes as well, so the costly repolish is kept for real changes. A
    // property not yet set reads as false.
    if (spin->property("invalidInput").toBool() == invalid)
        return;
    spin->setProperty("invalidInput", invalid);
    // Property selectors are only looked at when the widget is polished.
    spin->style()->unpolish(spin);
    spin->style()->polish(spin);
    spin->update();
}
