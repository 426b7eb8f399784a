/*
 * Keeps a comment as HTML in a string and shows just a button for it. A click opens a modal dialog
 * on a copy of the text, and the string changes when that dialog is accepted. value() therefore
 * never sees an edit in progress.
 */
#include "commentfieldwidget.h"

#include "editor/texteditor.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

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

void CommentFieldWidget::showTextEditor()
{
    QDialog dialog;
    dialog.setWindowFlags(dialog.windowFlags() | Qt::Tool);
    auto *layout = new QVBoxLayout(&dialog);
    auto *editor = new TextEditor(&dialog);
    editor->setText(comment);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Annuler"));
    layout->addWidget(editor);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Only Ok takes the edit: Cancel, Escape and the window's close button
    // leave the comment as it was.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The editor can still be read after exec(): the dialog is a local object and destroys its
    // children when this method returns.
    setValue(editor->toHtml());
    setToolTip(comment);
}
