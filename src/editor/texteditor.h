#ifndef TEXTEDITOR_H
#define TEXTEDITOR_H

#include <QString>
#include <QWidget>

namespace Ui {
class TextEditor;
}

// A formatted-text field: alignment, italic, underline, colour and font
// buttons over a rich text edit. The text is kept as HTML.
class TextEditor : public QWidget
{
    Q_OBJECT

public:
    explicit TextEditor(QWidget *parent = nullptr);
    ~TextEditor() override;

    // HTML-looking text is taken as rich text, anything else as plain.
    void setText(const QString &text);
    QString toHtml() const;
    void clear();

protected:
    void changeEvent(QEvent *e) override;

private slots:
    void setColor();
    void setFont();
    void alignLeft();
    void alignRight();
    void alignCenter();
    void alignJustify();

private:
    Ui::TextEditor *ui;
};

#endif // TEXTEDITOR_H
