/*
 * Checks the TextEditor widget by clicking its tool buttons and reading the result from its
 * QTextEdit, from the HTML it produces or from a second editor loaded with that HTML. The font and
 * colour buttons block in a modal dialog until it closes, so a test first creates a DialogAnswer,
 * whose timer runs inside the dialog's event loop, and then clicks. Small helpers find the widgets
 * by object name, select the whole text and read the format of a character in its middle.
 */
#include "editor/texteditor.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

// The colour and font dialogs run their own modal loop: this answers the
// next one from inside it. handled() tells whether a dialog was seen.
class DialogAnswer
{
public:
    // Polling starts here, so the object has to exist before the click that opens the dialog. It
    // answers one dialog; a second dialog needs a second object.
    explicit DialogAnswer(std::function<void(QDialog *)> answer) : answer(std::move(answer))
    {
        poll();
    }
    bool handled() const { return done; }

private:
    // Looks for a modal dialog every 10 ms and gives up after 500 looks, about five seconds. The
    // lambda captures this, so the object must stay in scope until the dialog is answered.
    void poll()
    {
        QTimer::singleShot(10, [this] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (dialog) {
                done = true;
                answer(dialog);
            } else if (++attempts < 500) {
                poll();
            }
        });
    }
    std::function<void(QDialog *)> answer;
    bool done = false;
    int attempts = 0;
};

QTextEdit *textEdit(TextEditor &editor)
{
    return editor.findChild<QTextEdit *>("textEdit");
}

QToolButton *button(TextEditor &editor, const char *name)
{
    return editor.findChild<QToolButton *>(name);
}

// The format of the characters in the middle of the first paragraph.
QTextCharFormat middleFormat(QTextEdit *edit)
{
    QTextCursor cursor(edit->document());
    // A block's length counts its paragraph separator, and charFormat() describes the character
    // before the cursor. "Effet indésirable grave" has 23 characters, so its length of 24 puts the
    // cursor at 12, inside the second word.
    cursor.setPosition(edit->document()->firstBlock().length() / 2);
    return cursor.charFormat();
}

void selectAll(QTextEdit *edit)
{
    // textCursor() returns a copy, so the selection takes effect only once the cursor is set back
    // on the edit.
    QTextCursor cursor = edit->textCursor();
    cursor.select(QTextCursor::Document);
    edit->setTextCursor(cursor);
}

bool isSquareOf(const QIcon &icon, const QColor &color)
{
    const QImage image = icon.pixmap(32, 32).toImage();
    // QIcon does not scale a small pixmap up, and a null icon gives an empty one; both fail here
    // before pixels are compared.
    if (image.size() != QSize(32, 32))
        return false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) != color)
                return false;
        }
    }
    return true;
}

} // namespace

class TestTextEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void textIsStoredAsHtmlDocument_data();
    void textIsStoredAsHtmlDocument();
    void formattingSurvivesHtmlRoundTrip();
    void alignmentButtons_data();
    void alignmentButtons();
    void alignmentButtonsKeepTheirOwnCheckState();
    void cancelledFontDialogChangesNothing();
    void cancelledColorDialogChangesNothing();
    void chosenColorShowsOnTheButton();
};

void TestTextEditor::initTestCase()
{
    // Qt's own dialogs, which a test can reach and answer.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void TestTextEditor::textIsStoredAsHtmlDocument_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "Visite J28 sans événement" << "Visite J28 sans événement";
    QTest::newRow("plain, two lines") << "Ligne 1\nLigne 2" << "Ligne 1\nLigne 2";
    QTest::newRow("html") << "<p><b>gras</b> et <i>italique</i></p>" << "gras et italique";
}

void TestTextEditor::textIsStoredAsHtmlDocument()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    TextEditor editor;
    editor.setText(text);
    const QString html = editor.toHtml();
    QVERIFY2(html.startsWith("<!DOCTYPE HTML"), qPrintable(html));
    QVERIFY(html.contains("<html>"));

    // A fresh editor gets the HTML, so the text has to come through the stored form and not from
    // state left in the first editor.
    TextEditor reloaded;
    reloaded.setText(html);
    QCOMPARE(textEdit(reloaded)->toPlainText(), shown);

    editor.clear();
    QVERIFY(textEdit(editor)->document()->isEmpty());
}

void TestTextEditor::formattingSurvivesHtmlRoundTrip()
{
    TextEditor editor;
    QTextEdit *edit = textEdit(editor);
    editor.setText("Effet indésirable grave");
    // The selection stays in place for the steps below, so font, colour, italic and underline
    // apply to the whole text rather than to text typed later.
    selectAll(edit);

    // The font goes first: the dialog's font carries its own italic and
    // underline. Any upright font but the initial Times 12 will do, so that
    // applying the initial font instead of the choice shows.
    QFont chosen;
    DialogAnswer fontAnswer([&](QDialog *dialog) {
        auto *fontDialog = qobject_cast<QFontDialog *>(dialog);
        for (const QString &family : QFontDatabase::families()) {
            fontDialog->setCurrentFont(QFont(family, 21));
            // Read back because the dialog may settle on another font than the one asked for. The
            // loop stops at the first upright family other than Times.
            chosen = fontDialog->currentFont();
            if (!chosen.italic() && chosen.family() != "Times")
                break;
        }
        dialog->accept();
    });
    button(editor, "buttonTextFont")->click();
    QVERIFY(fontAnswer.handled());
    QCOMPARE(chosen.pointSize(), 21);
    // With an upright font that is not underlined, italic and underline in the reloaded text can
    // come only from the two buttons clicked below.
    QVERIFY(!chosen.italic() && !chosen.underline());

    const QColor color(200, 30, 60);
    DialogAnswer colorAnswer([&](QDialog *dialog) {
        qobject_cast<QColorDialog *>(dialog)->setCurrentColor(color);
        dialog->accept();
    });
    button(editor, "buttonTextColor")->click();
    QVERIFY(colorAnswer.handled());

    button(editor, "buttonAlignRight")->click();
    button(editor, "buttonItalic")->click();
    button(editor, "buttonUnderline")->click();

    TextEditor reloaded;
    reloaded.setText(editor.toHtml());
    QTextEdit *reloadedEdit = textEdit(reloaded);
    QCOMPARE(reloadedEdit->toPlainText(), QString("Effet indésirable grave"));
    // Read back from HTML, right alignment also carries AlignAbsolute.
    const Qt::Alignment horizontal = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify;
    // The mask drops AlignAbsolute; Qt::AlignHorizontal_Mask would keep it, as it contains that
    // flag.
    QCOMPARE(reloadedEdit->document()->firstBlock().blockFormat().alignment() & horizontal,
             Qt::Alignment(Qt::AlignRight));
    const QTextCharFormat format = middleFormat(reloadedEdit);
    QVERIFY(format.fontItalic());
    QVERIFY(format.fontUnderline());
    QCOMPARE(format.foreground().color(), color);
    QCOMPARE(format.font().family(), chosen.family());
    QCOMPARE(format.font().pointSize(), 21);
}

void TestTextEditor::alignmentButtons_data()
{
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<Qt::Alignment>("alignment");
    QTest::newRow("left") << "buttonAlignLeft" << Qt::Alignment(Qt::AlignLeft);
    QTest::newRow("right") << "buttonAlignRight" << Qt::Alignment(Qt::AlignRight);
    // AlignCenter combines AlignHCenter and AlignVCenter, and the test compares the whole value.
    QTest::newRow("center") << "buttonAlignCenter" << Qt::Alignment(Qt::AlignCenter);
    QTest::newRow("justify") << "buttonAlignJustify" << Qt::Alignment(Qt::AlignJustify);
}

void TestTextEditor::alignmentButtons()
{
    QFETCH(QString, buttonName);
    QFETCH(Qt::Alignment, alignment);
    TextEditor editor;
    QTextEdit *edit = textEdit(editor);
    editor.setText("Inclusion");
    // Start elsewhere: left is also what an untouched paragraph reports.
    edit->setAlignment(alignment == Qt::AlignRight ? Qt::AlignCenter : Qt::AlignRight);
    button(editor, qPrintable(buttonName))->click();
    QCOMPARE(edit->alignment(), alignment);
}

void TestTextEditor::alignmentButtonsKeepTheirOwnCheckState()
{
    TextEditor editor;
    QTextEdit *edit = textEdit(editor);
    editor.setText("Inclusion");
    QToolButton *right = button(editor, "buttonAlignRight");
    QToolButton *left = button(editor, "buttonAlignLeft");

    // The buttons do not exclude each other: clicking left moves the paragraph to the left, yet
    // the right button stays checked. The alignment has to be read from the edit, not from the
    // buttons.
    right->click();
    QCOMPARE(edit->alignment(), Qt::AlignRight);
    QVERIFY(right->isChecked());
    QVERIFY(!left->isChecked());

    left->click();
    QCOMPARE(edit->alignment(), Qt::AlignLeft);
    QVERIFY(left->isChecked());
    QVERIFY(right->isChecked());
}

void TestTextEditor::cancelledFontDialogChangesNothing()
{
    TextEditor editor;
    QTextEdit *edit = textEdit(editor);
    editor.setText("Critères d'inclusion");
    selectAll(edit);
    // Courier 9 replaces the initial font, so falling back to a default after the cancel would
    // show in the comparisons below.
    edit->setCurrentFont(QFont("Courier", 9));
    const QFont before = edit->currentFont();
    const QTextCharFormat formatBefore = middleFormat(edit);

    DialogAnswer answer([](QDialog *dialog) { dialog->reject(); });
    button(editor, "buttonTextFont")->click();
    QVERIFY(answer.handled());

    QCOMPARE(edit->currentFont(), before);
    QCOMPARE(middleFormat(edit), formatBefore);
}

void TestTextEditor::cancelledColorDialogChangesNothing()
{
    TextEditor editor;
    QTextEdit *edit = textEdit(editor);
    editor.setText("Critères d'inclusion");
    selectAll(edit);
    const QColor blue(20, 40, 220);
    edit->setTextColor(blue);
    QToolButton *colorButton = button(editor, "buttonTextColor");
    // A QIcon built anew gets another cache key, even with the same colour, so an equal key means
    // the icon was left alone.
    const qint64 iconBefore = colorButton->icon().cacheKey();

    DialogAnswer answer([](QDialog *dialog) {
        // Green is picked before cancelling, so taking the dialog's colour without checking its
        // result would change the text.
        qobject_cast<QColorDialog *>(dialog)->setCurrentColor(Qt::green);
        dialog->reject();
    });
    colorButton->click();
    QVERIFY(answer.handled());

    QCOMPARE(edit->textColor(), blue);
    QCOMPARE(middleFormat(edit).foreground().color(), blue);
    QCOMPARE(colorButton->icon().cacheKey(), iconBefore);
}

void TestTextEditor::chosenColorShowsOnTheButton()
{
    TextEditor editor;
    QToolButton *colorButton = button(editor, "buttonTextColor");
    // Rules out that the button has this colour from the start, which would make the last check
    // pass without any change.
    QVERIFY(!isSquareOf(colorButton->icon(), QColor(10, 150, 90)));

    DialogAnswer answer([](QDialog *dialog) {
        qobject_cast<QColorDialog *>(dialog)->setCurrentColor(QColor(10, 150, 90));
        dialog->accept();
    });
    colorButton->click();
    QVERIFY(answer.handled());

    QCOMPARE(textEdit(editor)->textColor(), QColor(10, 150, 90));
    QVERIFY(isSquareOf(colorButton->icon(), QColor(10, 150, 90)));
}

QTEST_MAIN(TestTextEditor)
#include "tst_texteditor.moc"
