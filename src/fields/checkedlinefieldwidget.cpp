#include "checkedlinefieldwidget.h"

#include "lineeditwithbutton.h"

#include <QLineEdit>

CheckedLineFieldWidget::CheckedLineFieldWidget(const QString &icon, QWidget *parent) : AbstractFieldWidget(parent)
{
    setWidget(lineEditWithButton(icon, &edit, &actionButton));
    setMarkedWidget(edit);
    connect(edit, &QLineEdit::textEdited, this, [this] {
        if (markReason().isEmpty())
            markInputProblem(QString());
        emit changed();
    });
    connect(edit, &QLineEdit::editingFinished, this, &CheckedLineFieldWidget::leave);
}

void CheckedLineFieldWidget::setValue(const QVariant &value)
{
    loadedText = value.toString();
    const QString problem = problemOf(loadedText);
    storedProblem = problem.isEmpty() ? QString() : keptNote(problem);
    edit->setText(loadedText);
    markInputProblem(storedProblem);
}

QVariant CheckedLineFieldWidget::value()
{
    return untouched() ? loadedText : storedForm(edit->text());
}

QString CheckedLineFieldWidget::inputError()
{
    if (untouched())
        return QString();
    const QString reason = markReason();
    markInputProblem(reason);
    return reason;
}

bool CheckedLineFieldWidget::untouched() const
{
    return edit->text() == loadedText;
}

QString CheckedLineFieldWidget::markReason() const
{
    return untouched() ? storedProblem : problemOf(edit->text());
}

void CheckedLineFieldWidget::leave()
{
    // Shown as it will be stored.
    if (!untouched())
        edit->setText(storedForm(edit->text()));
    markInputProblem(markReason());
}
