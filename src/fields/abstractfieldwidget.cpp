/*
 * Keeps a field's state and its one editor; setting or cycling the state emits stateChanged() even
 * when the number stays the same.
 */
#include "abstractfieldwidget.h"

#include "connection/windowwork.h"

#include <QHBoxLayout>

AbstractFieldWidget::AbstractFieldWidget(QWidget *parent)
    : QWidget(parent)
{
}

void AbstractFieldWidget::setState(int state)
{
    m_state = state;
    emit stateChanged();
}

void AbstractFieldWidget::toogleState()
{
    // 0 -> 1 -> -1 -> 0
    m_state = m_state > 0 ? -1 : m_state + 1;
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
