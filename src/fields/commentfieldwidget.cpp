#include "commentfieldwidget.h"

#include "editor/texteditor.h"

#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>

CommentFieldWidget::CommentFieldWidget(QWidget *parent)
    : AbstractFieldWidget(parent), commentButton(new QPushButton("comment", this))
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
    layout->addWidget(editor);
    // However the dialog is closed, the edit is taken.
    dialog.exec();
    setValue(editor->toHtml());
    setToolTip(comment);
}
