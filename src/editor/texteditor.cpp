/*
 * Wraps a rich text edit, laid out by the generated form, in a widget that takes and gives plain
 * strings. The constructor ties each button to a slot, and each slot applies one format to the
 * edit directly. No copy of the text is kept here: toHtml() reads it from the edit's document when
 * asked.
 */
#include "texteditor.h"
#include "ui_texteditor.h"

#include <QColorDialog>
#include <QEvent>
#include <QFontDialog>
#include <QIcon>
#include <QPixmap>
#include <QTextDocument>

TextEditor::TextEditor(QWidget *parent)
    : QWidget(parent), ui(new Ui::TextEditor)
{
    ui->setupUi(this);

    connect(ui->buttonTextColor, &QToolButton::clicked, this, &TextEditor::setColor);
    connect(ui->buttonTextFont, &QToolButton::clicked, this, &TextEditor::setFont);
    connect(ui->buttonAlignLeft, &QToolButton::clicked, this, &TextEditor::alignLeft);
    connect(ui->buttonAlignRight, &QToolButton::clicked, this, &TextEditor::alignRight);
    connect(ui->buttonAlignCenter, &QToolButton::clicked, this, &TextEditor::alignCenter);
    connect(ui->buttonAlignJustify, &QToolButton::clicked, this, &TextEditor::alignJustify);
}

TextEditor::~TextEditor()
{
    // The form object is no QObject child, so Qt does not free it; the widgets it points to go
    // with this widget.
    delete ui;
}

void TextEditor::setText(const QString &text)
{
    ui->textEdit->setText(text);
}

QString TextEditor::toHtml() const
{
    return ui->textEdit->document()->toHtml();
}

void TextEditor::clear()
{
    ui->textEdit->clear();
}

void TextEditor::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}

void TextEditor::setColor()
{
    const QColor color = QColorDialog::getColor(Qt::black, this, tr("choose color"));
    // Cancelling gives an invalid colour, which would otherwise blank the text.
    if (!color.isValid())
        return;
    // Applies to the selection, or to what is typed next when nothing is selected.
    ui->textEdit->setTextColor(color);
    // The button keeps showing the last colour picked; it does not follow the cursor.
    QPixmap swatch(32, 32);
    swatch.fill(color);
    ui->buttonTextColor->setIcon(QIcon(swatch));
}

void TextEditor::setFont()
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, QFont("Times", 12), this);
    // On cancel the dialog hands back the initial font, not the current one.
    if (ok)
        ui->textEdit->setCurrentFont(chosen);
}

void TextEditor::alignLeft()
{
    // Alignment belongs to whole paragraphs: the cursor's, or those the selection touches.
    ui->textEdit->setAlignment(Qt::AlignLeft);
}

void TextEditor::alignRight()
{
    ui->textEdit->setAlignment(Qt::AlignRight);
}

void TextEditor::alignCenter()
{
    ui->textEdit->setAlignment(Qt::AlignCenter);
}

void TextEditor::alignJustify()
{
    ui->textEdit->setAlignment(Qt::AlignJustify);
}
