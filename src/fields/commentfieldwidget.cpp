#include "commentfieldwidget.h"

#include "editor/texteditor.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// A tool tip is laid out whole each time it shows: a long comment only
// gives its beginning.
constexpr int toolTipLength = 2000;

} // namespace

CommentFieldWidget::CommentFieldWidget(QWidget *parent)
    : AbstractFieldWidget(parent), commentButton(new QPushButton(tr("comment"), this))
{
    setWidget(commentButton);
    connect(commentButton, &QPushButton::clicked, this, &CommentFieldWidget::showTextEditor);
}

void CommentFieldWidget::setValue(const QVariant &value)
{
    comment = value.toString();
}

QVariant CommentFieldWidget::value()
{
    return comment;
}

void CommentFieldWidget::setDialogTitle(const QString &title)
{
    m_dialogTitle = title;
}

QString CommentFieldWidget::dialogTitle() const
{
    return m_dialogTitle.isEmpty() ? tr("Commentaire") : m_dialogTitle;
}

void CommentFieldWidget::showTextEditor()
{
    // A child of the form's window: centred and modal over it.
    QDialog dialog(window());
    dialog.setWindowTitle(dialogTitle());
    dialog.setSizeGripEnabled(true);
    dialog.resize(640, 420);
    auto *layout = new QVBoxLayout(&dialog);
    auto *editor = new TextEditor(&dialog);
    editor->setText(comment);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Annuler"));
    layout->addWidget(editor);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Return is a new line in the text: Ctrl+Return is OK.
    const QKeySequence okKeys(Qt::CTRL | Qt::Key_Return);
    auto *ok = new QShortcut(&dialog);
    ok->setKeys({okKeys, QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    connect(ok, &QShortcut::activated, &dialog, &QDialog::accept);
    buttons->button(QDialogButtonBox::Ok)
        ->setToolTip(tr("Garder le commentaire écrit (%1)").arg(okKeys.toString(QKeySequence::NativeText)));
    buttons->button(QDialogButtonBox::Cancel)
        ->setToolTip(tr("Laisser le commentaire tel qu'il était (%1)")
                         .arg(QKeySequence(Qt::Key_Escape).toString(QKeySequence::NativeText)));
    editor->setFocus();
    // Only Ok takes the edit: Cancel, Escape and the window's close button
    // leave the comment as it was.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Unchanged, the comment stays byte for byte as read: the save then
    // writes nothing, nor a trail row.
    const QString edited = editor->text();
    if (edited == comment)
        return;
    setValue(edited);
    if (comment.size() <= toolTipLength)
        setToolTip(comment);
    else
        setToolTip("<p>" + editor->toPlainText().left(toolTipLength).toHtmlEscaped() + QStringLiteral("…</p>"));
    emit changed();
}
