#ifndef TEXTEDITOR_H
#define TEXTEDITOR_H

#include <QString>
#include <QWidget>

class QTextCursor;
class QTextDocument;

namespace Ui {
class TextEditor;
}

// A comment's editor: bold, italic, underline, bulleted list, link and
// alignment over a rich text edit.
//
// What it stores is the small HTML of what was written ("un <b>mot</b>",
// "<p>…</p><ul><li>…</li></ul>"), never fonts, sizes or colours. Text with
// no formatting at all is stored as plain text, unless Qt::mightBeRichText
// would take it for HTML when read back: then it goes as escaped paragraphs.
//
// A very long text (more than 200,000 characters) is edited as plain text,
// its formatting set aside; one holding a line of more than 20,000
// characters is only shown, folded, as laying such a line out takes minutes,
// and a part at a time, as the user scrolls to it.
class TextEditor : public QWidget
{
    Q_OBJECT

public:
    explicit TextEditor(QWidget *parent = nullptr);
    ~TextEditor() override;

    // Old values are whole QTextDocument::toHtml() documents or plain text:
    // HTML-looking text (Qt::mightBeRichText) is taken as rich text,
    // anything else as plain.
    void setText(const QString &text);
    // The text to store: exactly what setText() was given as long as the
    // user changed nothing that the stored form keeps.
    QString text() const;
    QString toPlainText() const;
    void clear();

    // True while the text is too long to be edited with its formatting.
    bool isPlainTextMode() const;
    bool isReadOnly() const;

    // The stored form of a document, as described above.
    static QString serialize(const QTextDocument &document);
    static bool isAllowedLink(const QString &href);

protected:
    void changeEvent(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void setBold(bool bold);
    void toggleList(bool makeList);
    void editLink();
    void alignLeft();
    void alignRight();
    void alignCenter();
    void alignJustify();
    void leaveLinkEnd();
    void showFormat();

private:
    void describeButtons();
    void showLongText(const QString &plain, bool readOnly);
    // The next part of a text only shown, folded, at the end of the view.
    void showMore();
    void showMoreIfNear();
    void removeLink(QTextCursor cursor);
    QTextDocument *shownDocument() const;

    Ui::TextEditor *ui;
    QString loaded;
    // serialize() of what was loaded: an edit that comes back to it
    // (typed, then erased) changes nothing either.
    QString loadedForm;
    bool plainMode = false;
    // A text only shown, as plain text, and how much of it the view holds.
    QString shownOnly;
    qsizetype shownUpTo = 0;
    bool showingMore = false;
};

#endif // TEXTEDITOR_H
