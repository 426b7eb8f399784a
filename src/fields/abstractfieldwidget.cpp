#include "abstractfieldwidget.h"

#include "session/windowwork.h"
#include "study/fieldstates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

AbstractFieldWidget::AbstractFieldWidget(QWidget *parent) : QWidget(parent)
{ }

void AbstractFieldWidget::setState(int state)
{
    m_state = state;
    emit stateChanged();
}

void AbstractFieldWidget::toogleState()
{
    m_state = FieldStates::next(m_state);
    emit stateChanged();
}

void AbstractFieldWidget::setWidget(QWidget *editor)
{
    // Meant to run once per field: a second layout would not replace the first.
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(editor);
    widget = editor;
}

void AbstractFieldWidget::refreshChoices()
{
    WindowWork::run(window(), tr("Lecture des choix"), [this] { readChoices(); });
    applyChoices();
}

void AbstractFieldWidget::markInputProblem(const QString &reason)
{
    ownProblem = reason;
    showProblems();
}

void AbstractFieldWidget::markRuleProblem(const QString &reason)
{
    m_ruleProblem = reason;
    showProblems();
}

void AbstractFieldWidget::setUnit(const QString &unit)
{
    if (unit.isEmpty() || !layout())
        return;
    auto *label = new QLabel(unit, this);
    label->setObjectName("unitLabel");
    layout()->addWidget(label);
}

void AbstractFieldWidget::showProblems()
{
    QStringList reasons;
    for (const QString &reason : {ownProblem, m_ruleProblem}) {
        if (!reason.isEmpty())
            reasons << reason;
    }
    const QString reason = reasons.join('\n');
    QWidget *target = markedWidget ? markedWidget : widget;
    if (!target)
        return;
    const bool marked = !reason.isEmpty();
    if (marked && shownProblem.isEmpty())
        unmarkedToolTip = target->toolTip();
    if (marked || !shownProblem.isEmpty())
        target->setToolTip(marked ? reason : unmarkedToolTip);
    shownProblem = reason;
    if (target->property("invalidInput").toBool() == marked)
        return;
    // The editor's own style sheet, if any, is kept: the rule is added to it.
    static const QString rule = QStringLiteral("\n*[invalidInput=\"true\"] { border: 2px solid #d32f2f; }");
    if (marked && !target->styleSheet().contains(rule))
        target->setStyleSheet(target->styleSheet() + rule);
    target->setProperty("invalidInput", marked);
    // Property selectors are only looked at when the widget is polished.
    target->style()->unpolish(target);
    target->style()->polish(target);
    target->update();
}
