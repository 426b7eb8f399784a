#include "editor/texteditor.h"
#include "fieldvalues.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

// The link and warning dialogs run their own modal loop: this answers the
// next one from inside it. handled() tells whether a dialog was seen.
class DialogAnswer
{
public:
    explicit DialogAnswer(std::function<void(QDialog *)> answer) : answer(std::move(answer)) { poll(); }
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

void select(QTextEdit *edit, int from, int to)
{
    QTextCursor cursor(edit->document());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
}

// Per character, what the stored form keeps of its format: bold, italic,
// underline (a link's own aside) and the target of an allowed link.
QStringList keptFormats(TextEditor &editor)
{
    QStringList formats;
    const QTextDocument *document = textEdit(editor)->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.text() == QString(QChar::LineSeparator))
            continue;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            const bool link = format.isAnchor() && TextEditor::isAllowedLink(format.anchorHref());
            const QString kept = QString("%1%2%3 %4")
                                     .arg(format.fontWeight() >= QFont::DemiBold ? "b" : "")
                                     .arg(format.fontItalic() ? "i" : "")
                                     .arg(format.fontUnderline() && !format.isAnchor() ? "u" : "")
                                     .arg(link ? format.anchorHref() : QString());
            for (int i = 0; i < it.fragment().length(); ++i)
                formats << kept;
        }
    }
    return formats;
}

QString stored(TextEditor &editor)
{
    return TextEditor::serialize(*textEdit(editor)->document());
}

// As written by the Qt 5 builds: bold as weight 600, empty paragraphs
// marked as such.
const QString qt5Document = QString::fromUtf8(
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" \"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
    "<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">\n"
    "p, li { white-space: pre-wrap; }\n"
    "</style></head><body style=\" font-family:'Sans Serif'; font-size:9pt; font-weight:400; font-style:normal;\">\n"
    "<p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; "
    "text-indent:0px;\">Patient <span style=\" font-weight:600;\">revu</span> à J28</p>\n"
    "<p style=\"-qt-paragraph-type:empty; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
    "-qt-block-indent:0; text-indent:0px;\"><br /></p>\n"
    "<p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; "
    "text-indent:0px;\"><span style=\" font-family:'Courier'; font-size:14pt; font-style:italic; "
    "color:#aa0000;\">sans</span> événement</p></body></html>");

} // namespace

class TestTextEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void storedForm_data();
    void storedForm();
    void storedFormReadsBackAsItself();
    void oldDocumentsLoad_data();
    void oldDocumentsLoad();
    void unchangedTextComesBackAsLoaded_data();
    void unchangedTextComesBackAsLoaded();
    void formattingSurvivesHtmlRoundTrip();
    void shortcutsFormatTheSelection_data();
    void shortcutsFormatTheSelection();
    void buttonsShowTheFormatAtTheCursor_data();
    void buttonsShowTheFormatAtTheCursor();
    void linkDialog_data();
    void linkDialog();
    void alignmentButtons_data();
    void alignmentButtons();
    void alignmentButtonsShowTheCurrentAlignment();
    void longTextOpensAsPlainTextInParts_data();
    void longTextOpensAsPlainTextInParts();
};

void TestTextEditor::initTestCase()
{
    // Qt's own dialogs, which a test can reach and answer.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void TestTextEditor::storedForm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");

    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("plain stays plain") << "Visite J28 sans événement"
                                       << "Visite J28 sans événement";
    QTest::newRow("plain lines and spaces stay plain") << "  Ligne 1\n\n\tLigne  2 "
                                                       << "  Ligne 1\n\n\tLigne  2 ";
    // Plain text that Qt::mightBeRichText would take for HTML: escaped.
    QTest::newRow("plain that would read as HTML") << "<p>&lt;b&gt;pas du gras&lt;/b&gt;</p>"
                                                   << "&lt;b&gt;pas du gras&lt;/b&gt;";
    QTest::newRow("plain with an entity") << "<p>a &amp;lt; b</p>"
                                          << "<p>a &amp;lt; b</p>";
    QTest::newRow("plain with a stray <") << "<p>a &lt; b</p>"
                                          << "a < b";
    QTest::newRow("HTML without formatting: plain") << "<p>un &amp; deux</p><p>trois</p>"
                                                    << "un & deux\ntrois";
    QTest::newRow("bold word") << "un <b>mot</b> en gras"
                               << "un <b>mot</b> en gras";
    QTest::newRow("bold as a weight") << "<p>un <span style=\"font-weight:700\">mot</span></p>"
                                      << "un <b>mot</b>";
    QTest::newRow("italic, underline") << "<i>penché</i> et <u>souligné</u>"
                                       << "<i>penché</i> et <u>souligné</u>";
    QTest::newRow("nested") << "<b>a<i>b</i></b><i>c</i>"
                            << "<b>a<i>b</i></b><i>c</i>";
    QTest::newRow("escaped text") << "<p>a &lt; b &amp; c &gt; d <b>\"x\"</b></p>"
                                  << "a &lt; b &amp; c &gt; d <b>\"x\"</b>";
    QTest::newRow("no-break space") << "a&nbsp;<b>b</b>"
                                    << "a&nbsp;<b>b</b>";
    QTest::newRow("line break") << "a<br><b>b</b>"
                                << "a<br><b>b</b>";
    QTest::newRow("paragraphs") << "<p>un</p><p><b>deux</b></p>"
                                << "<p>un</p><p><b>deux</b></p>";
    QTest::newRow("empty paragraph kept") << "<p><b>a</b></p><p><br></p><p>b</p>"
                                          << "<p><b>a</b></p><p><br></p><p>b</p>";
    QTest::newRow("spaces kept") << "<p style=\"white-space:pre-wrap\">  deux  <b>espaces</b></p>"
                                 << "<p style=\"white-space:pre-wrap\">  deux  <b>espaces</b></p>";
    QTest::newRow("bulleted list") << "<ul><li>un</li><li><i>deux</i></li></ul>"
                                   << "<ul><li>un</li><li><i>deux</i></li></ul>";
    QTest::newRow("list and paragraph") << "<p>avant</p><ul><li>un</li></ul><p>après</p>"
                                        << "<p>avant</p><ul><li>un</li></ul><p>après</p>";
    QTest::newRow("numbered list") << "<ol><li>un</li><li>deux</li></ol>"
                                   << "<ol><li>un</li><li>deux</li></ol>";
    QTest::newRow("alignment") << "<p align=\"center\">titre</p><p>texte</p>"
                               << "<p align=\"center\">titre</p><p>texte</p>";
    QTest::newRow("link") << "voir <a href=\"https://example.org/?a=1&amp;b=2\">ici</a>"
                          << "voir <a href=\"https://example.org/?a=1&amp;b=2\">ici</a>";
    QTest::newRow("mail link, bold inside") << "<a href=\"mailto:a@example.org\">écrire à <b>A</b></a>"
                                            << "<a href=\"mailto:a@example.org\">écrire à <b>A</b></a>";
    QTest::newRow("script link: its text only") << "<a href=\"javascript:alert(1)\">lien</a> <b>x</b>"
                                                << "lien <b>x</b>";
    QTest::newRow("file link: its text only") << "<a href=\"file:///etc/passwd\">lien</a>"
                                              << "lien";
    QTest::newRow("fonts and colours dropped") << "<p><span style=\"font-family:'Courier'; font-size:14pt; "
                                                  "color:#ff0000\">rouge</span> <font size=\"7\">gros</font></p>"
                                               << "rouge gros";
    QTest::newRow("headings and tables flattened")
        << "<h1>Titre</h1><table><tr><td>a</td><td><b>b</b></td></tr></table>"
        << "<p><b>Titre</b></p><p>a</p><p><b>b</b></p><p><br></p>";
}

void TestTextEditor::storedForm()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    TextEditor editor;
    editor.setText(text);
    QCOMPARE(::stored(editor), stored);

    // What is stored reads back as itself, showing the same text.
    TextEditor reloaded;
    reloaded.setText(stored);
    QCOMPARE(::stored(reloaded), stored);
    QCOMPARE(reloaded.toPlainText(), editor.toPlainText());
}

// Documents made of every piece that HTML treats apart (runs of spaces,
// tabs, breaks, markup characters, empty paragraphs) under random formats.
void TestTextEditor::storedFormReadsBackAsItself()
{
    const QStringList pieces = {"mot",
                                "é",
                                " ",
                                "  ",
                                "\t",
                                "<",
                                ">",
                                "&",
                                "&lt;",
                                "\"",
                                "<b>",
                                QString(QChar::Nbsp),
                                QString(QChar::LineSeparator),
                                "\n",
                                "\n"};
    const QStringList links = {"https://example.org/a?b=1&c=2", "mailto:x@example.org", "javascript:alert(1)"};
    QRandomGenerator random(20240611);
    for (int round = 0; round < 400; ++round) {
        TextEditor editor;
        QTextCursor cursor(textEdit(editor)->document());
        const int count = random.bounded(1, 14);
        for (int i = 0; i < count; ++i) {
            const QString piece = pieces.at(random.bounded(pieces.size()));
            if (piece == "\n") {
                cursor.insertBlock();
                const int block = random.bounded(8);
                if (block == 0)
                    cursor.createList(QTextListFormat::ListDisc);
                else if (block == 1 && cursor.currentList())
                    cursor.currentList()->remove(cursor.block());
                else if (block == 2) {
                    textEdit(editor)->setTextCursor(cursor);
                    textEdit(editor)->setAlignment(Qt::AlignRight);
                }
                continue;
            }
            QTextCharFormat format;
            format.setFontWeight(random.bounded(3) == 0 ? QFont::Bold : QFont::Normal);
            format.setFontItalic(random.bounded(4) == 0);
            format.setFontUnderline(random.bounded(5) == 0);
            if (random.bounded(5) == 0) {
                format.setAnchor(true);
                format.setAnchorHref(links.at(random.bounded(links.size())));
            }
            cursor.insertText(piece, format);
        }
        const QString form = stored(editor);
        TextEditor reloaded;
        reloaded.setText(form);
        const QString again = stored(reloaded);
        QVERIFY2(again == form, qPrintable(QString("stored %1\nread back as %2").arg(form, again)));
        QVERIFY2(reloaded.toPlainText() == editor.toPlainText(),
                 qPrintable(QString("stored %1\nshowed \"%2\"\nthen \"%3\"")
                                .arg(form, editor.toPlainText(), reloaded.toPlainText())));
        QVERIFY2(keptFormats(reloaded) == keptFormats(editor), qPrintable(form));
    }
}

void TestTextEditor::oldDocumentsLoad_data()
{
    QTest::addColumn<QString>("old");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("storedAfterEdit");

    QTest::newRow("Qt 6 document, plain text") << fullDocument("premier essai") << "premier essai"
                                               << "premier essai revu";
    QTest::newRow("Qt 6 document, formatted")
        << fullDocument("<p>Effet <b>grave</b></p><ul><li>à <i>J28</i></li></ul>") << "Effet grave\nà J28"
        << "<p>Effet <b>grave</b></p><ul><li>à <i>J28 revu</i></li></ul>";
    QTest::newRow("Qt 5 document") << qt5Document << QString::fromUtf8("Patient revu à J28\n\nsans événement")
                                   << QString::fromUtf8("<p>Patient <b>revu</b> à J28</p><p><br></p>"
                                                        "<p><i>sans</i> événement revu</p>");
    QTest::newRow("plain text") << "Ligne 1\nLigne 2"
                                << "Ligne 1\nLigne 2"
                                << "Ligne 1\nLigne 2 revu";
}

void TestTextEditor::oldDocumentsLoad()
{
    QFETCH(QString, old);
    QFETCH(QString, shown);
    QFETCH(QString, storedAfterEdit);
    TextEditor editor;
    editor.setText(old);
    QCOMPARE(editor.toPlainText(), shown);

    textEdit(editor)->moveCursor(QTextCursor::End);
    QTest::keyClicks(textEdit(editor), " revu");
    const QString text = editor.text();
    QCOMPARE(text, storedAfterEdit);
    QVERIFY(!text.contains("font") && !text.contains("DOCTYPE") && !text.contains("-qt-"));
}

void TestTextEditor::unchangedTextComesBackAsLoaded_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("edit");

    const QList<QPair<const char *, QString>> values = {
        {"empty", ""},
        {"plain", "Visite J28 sans événement"},
        {"plain, spaces and lines", "  deux  espaces\r\n\nligne\t3 "},
        {"small HTML", "un <b>mot</b> en gras"},
        {"HTML in capitals", "<P>un <B>mot</B></P>"},
        {"Qt 6 document", fullDocument("premier <i>essai</i>")},
        {"Qt 5 document", qt5Document},
    };
    for (const auto &[name, value] : values) {
        for (const char *edit : {"none", "typed and erased", "last character retyped"})
            QTest::addRow("%s, %s", name, edit) << value << QString(edit);
    }
}

void TestTextEditor::unchangedTextComesBackAsLoaded()
{
    QFETCH(QString, value);
    QFETCH(QString, edit);
    TextEditor editor;
    editor.setText(value);
    QTextEdit *edit_ = textEdit(editor);
    if (edit == "typed and erased") {
        edit_->moveCursor(QTextCursor::End);
        QTest::keyClicks(edit_, "x");
        QTest::keyClick(edit_, Qt::Key_Backspace);
    } else if (edit == "last character retyped" && !edit_->toPlainText().isEmpty()) {
        edit_->moveCursor(QTextCursor::End);
        const QString last = edit_->toPlainText().right(1);
        QTest::keyClick(edit_, Qt::Key_Backspace);
        QTest::keyClicks(edit_, last);
        QVERIFY(edit_->document()->isModified());
    }
    QCOMPARE(editor.text(), value);
}

void TestTextEditor::formattingSurvivesHtmlRoundTrip()
{
    TextEditor editor;
    QTextEdit *edit = textEdit(editor);
    editor.setText("Effet indésirable grave");
    selectAll(edit);
    button(editor, "buttonAlignRight")->click();
    button(editor, "buttonBold")->click();
    button(editor, "buttonItalic")->click();
    button(editor, "buttonUnderline")->click();

    TextEditor reloaded;
    reloaded.setText(editor.text());
    QTextEdit *reloadedEdit = textEdit(reloaded);
    QCOMPARE(reloadedEdit->toPlainText(), QString("Effet indésirable grave"));
    // Read back from HTML, right alignment also carries AlignAbsolute.
    const Qt::Alignment horizontal = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify;
    QCOMPARE(reloadedEdit->document()->firstBlock().blockFormat().alignment() & horizontal,
             Qt::Alignment(Qt::AlignRight));
    const QTextCharFormat format = middleFormat(reloadedEdit);
    QCOMPARE(format.fontWeight(), int(QFont::Bold));
    QVERIFY(format.fontItalic());
    QVERIFY(format.fontUnderline());
}

void TestTextEditor::shortcutsFormatTheSelection_data()
{
    QTest::addColumn<QKeyCombination>("keys");
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<QString>("stored");

    QTest::newRow("Ctrl+B") << QKeyCombination(Qt::ControlModifier, Qt::Key_B) << "buttonBold"
                            << "un <b>mot</b>";
    QTest::newRow("Ctrl+I") << QKeyCombination(Qt::ControlModifier, Qt::Key_I) << "buttonItalic"
                            << "un <i>mot</i>";
    QTest::newRow("Ctrl+U") << QKeyCombination(Qt::ControlModifier, Qt::Key_U) << "buttonUnderline"
                            << "un <u>mot</u>";
    QTest::newRow("Ctrl+Shift+L") << (Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_L) << "buttonBulletList"
                                  << "<ul><li>un mot</li></ul>";
}

void TestTextEditor::shortcutsFormatTheSelection()
{
    QFETCH(QKeyCombination, keys);
    QFETCH(QString, buttonName);
    QFETCH(QString, stored);
    TextEditor editor;
    editor.setText("un mot");
    editor.show();
    editor.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    QTextEdit *edit = textEdit(editor);
    edit->setFocus();
    select(edit, 3, 6);

    QTest::keyClick(edit, keys.key(), keys.keyboardModifiers());
    QCOMPARE(editor.text(), stored);
    QVERIFY(button(editor, qPrintable(buttonName))->isChecked());
    QCOMPARE(edit->toPlainText(), QString("un mot"));

    QTest::keyClick(edit, keys.key(), keys.keyboardModifiers());
    QCOMPARE(editor.text(), QString("un mot"));
    QVERIFY(!button(editor, qPrintable(buttonName))->isChecked());
}

void TestTextEditor::buttonsShowTheFormatAtTheCursor_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("checked");

    QTest::newRow("plain") << "simple" << QStringList{"buttonAlignLeft"};
    QTest::newRow("bold italic") << "gras" << QStringList{"buttonBold", "buttonItalic", "buttonAlignLeft"};
    QTest::newRow("link") << "lien" << QStringList{"buttonLink", "buttonAlignLeft"};
    QTest::newRow("list") << "point" << QStringList{"buttonBulletList", "buttonAlignLeft"};
    QTest::newRow("centred, underlined") << "milieu" << QStringList{"buttonUnderline", "buttonAlignCenter"};
}

void TestTextEditor::buttonsShowTheFormatAtTheCursor()
{
    QFETCH(QString, word);
    QFETCH(QStringList, checked);
    TextEditor editor;
    editor.setText("<p>simple <b><i>gras</i></b> <a href=\"https://example.org\">lien</a></p>"
                   "<ul><li>point</li></ul><p align=\"center\"><u>milieu</u></p>");
    QTextEdit *edit = textEdit(editor);
    const int at = edit->toPlainText().indexOf(word) + 2;
    select(edit, at, at);

    QStringList shown;
    for (QToolButton *toolButton : editor.findChildren<QToolButton *>()) {
        if (toolButton->isChecked())
            shown << toolButton->objectName();
    }
    shown.sort();
    checked.sort();
    QCOMPARE(shown, checked);
}

void TestTextEditor::linkDialog_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("byKeys");

    const QString site = "voir le site";
    const QString linked = "voir le <a href=\"https://example.org\">site</a>";
    QTest::newRow("on the selection") << site << 8 << 12 << ""
                                      << "https://example.org" << false << linked << false;
    QTest::newRow("typed without scheme")
        << site << 8 << 12 << ""
        << "www.example.org" << false << "voir le <a href=\"https://www.example.org\">site</a>" << false;
    QTest::newRow("mail address") << "écrire à Marie" << 9 << 14 << ""
                                  << " marie@example.org " << false
                                  << "écrire à <a href=\"mailto:marie@example.org\">Marie</a>" << false;
    QTest::newRow("no selection: the address inserted")
        << "voir " << 5 << 5 << ""
        << "https://example.org" << false << "voir <a href=\"https://example.org\">https://example.org</a>" << false;
    QTest::newRow("script refused") << site << 8 << 12 << ""
                                    << "javascript:alert(1)" << true << site << false;
    QTest::newRow("file refused") << site << 8 << 12 << ""
                                  << "file:///etc/passwd" << true << site << false;
    QTest::newRow("edited from within") << linked << 10 << 10 << "https://example.org"
                                        << "https://example.com" << false
                                        << "voir le <a href=\"https://example.com\">site</a>" << false;
    QTest::newRow("emptied: the link removed") << linked << 10 << 10 << "https://example.org"
                                               << "" << false << site << false;
    QTest::newRow("on the selection, by Ctrl+K") << site << 8 << 12 << ""
                                                 << "https://example.org" << false << linked << true;
}

void TestTextEditor::linkDialog()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, offered);
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    QFETCH(QString, stored);
    QFETCH(bool, byKeys);
    TextEditor editor;
    editor.setText(text);
    QTextEdit *edit = textEdit(editor);
    select(edit, from, to);

    QString offeredSeen;
    bool warned = false;
    DialogAnswer answer([&](QDialog *dialog) {
        auto *input = qobject_cast<QInputDialog *>(dialog);
        QVERIFY(input);
        offeredSeen = input->textValue();
        input->setTextValue(typed);
        // The warning comes from the accept, inside this answer.
        QTimer::singleShot(50, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                warned = true;
                box->accept();
            }
        });
        dialog->accept();
    });
    if (byKeys)
        QTest::keyClick(edit, Qt::Key_K, Qt::ControlModifier);
    else
        button(editor, "buttonLink")->click();
    QVERIFY(answer.handled());
    QCOMPARE(offeredSeen, offered);
    QCOMPARE(warned, refused);
    QCOMPARE(::stored(editor), stored);

    // What is typed after a link is no part of it.
    edit->moveCursor(QTextCursor::End);
    QTest::keyClicks(edit, " fin");
    QVERIFY2(editor.text().endsWith(" fin"), qPrintable(editor.text()));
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

void TestTextEditor::alignmentButtonsShowTheCurrentAlignment()
{
    TextEditor editor;
    QTextEdit *edit = textEdit(editor);
    editor.setText("Inclusion");
    QToolButton *right = button(editor, "buttonAlignRight");
    QToolButton *left = button(editor, "buttonAlignLeft");
    QVERIFY(left->isChecked());

    right->click();
    QCOMPARE(edit->alignment(), Qt::AlignRight);
    QVERIFY(right->isChecked());
    QVERIFY(!left->isChecked());

    // Clicking the checked one keeps it: a paragraph has always one.
    right->click();
    QVERIFY(right->isChecked());

    left->click();
    QCOMPARE(edit->alignment(), Qt::AlignLeft);
    QVERIFY(left->isChecked());
    QVERIFY(!right->isChecked());
}

void TestTextEditor::longTextOpensAsPlainTextInParts_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("plainMode");
    QTest::addColumn<bool>("readOnly");

    QString line;
    line.reserve(10 * 1024 * 1024);
    while (line.size() < 10 * 1024 * 1024)
        line += QString::fromUtf8("Suivi du patient à J28, ");
    QString lines;
    while (lines.size() < 300000)
        lines += QString::fromUtf8("Suivi du patient à J28, sans événement.\n");

    QTest::newRow("10 MB on one line") << line << true << true;
    QTest::newRow("10 MB of HTML on one line") << "<p>un <b>mot</b> " + line + "</p>" << true << true;
    QTest::newRow("300,000 characters in lines: editable") << lines << true << false;
    QTest::newRow("150,000 characters on one line: rich") << line.left(150000) << false << false;
}

void TestTextEditor::longTextOpensAsPlainTextInParts()
{
    QFETCH(QString, value);
    QFETCH(bool, plainMode);
    QFETCH(bool, readOnly);
    // Quick to open because never laid out whole.
    TextEditor editor;
    editor.resize(640, 420);
    editor.setText(value);
    editor.show();
    QCoreApplication::processEvents();

    QCOMPARE(editor.isPlainTextMode(), plainMode);
    QCOMPARE(editor.isReadOnly(), readOnly);
    QCOMPARE(editor.findChild<QLabel *>("longTextNotice")->isVisible(), plainMode);
    QCOMPARE(button(editor, "buttonBold")->isEnabled(), !plainMode);
    QVERIFY(editor.text() == value);

    auto *plain = editor.findChild<QPlainTextEdit *>("plainEdit");
    if (readOnly && !Qt::mightBeRichText(value)) {
        // Shown a part at a time, folded: the view holds its beginning, the
        // rest comes as the user scrolls down, nothing lost.
        QVERIFY2(plain->document()->characterCount() < 1000000,
                 qPrintable(QString::number(plain->document()->characterCount())));
        QVERIFY(editor.toPlainText() == value);
        QScrollBar *scroll = plain->verticalScrollBar();
        for (int count = -1; count != plain->document()->characterCount();) {
            count = plain->document()->characterCount();
            scroll->setValue(scroll->maximum());
            QCoreApplication::processEvents();
        }
        QString shown = plain->toPlainText();
        QVERIFY(plain->document()->blockCount() > 1000);
        QVERIFY(shown.remove('\n') == value);
        QVERIFY(editor.text() == value);
    }
    if (!plainMode || readOnly)
        return;
    plain->moveCursor(QTextCursor::End);
    QTest::keyClicks(plain, "fin");
    QVERIFY(editor.text() == value + "fin");
}

QTEST_MAIN(TestTextEditor)
#include "tst_texteditor.moc"
