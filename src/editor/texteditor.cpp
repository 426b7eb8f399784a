#include "texteditor.h"
#include "ui_texteditor.h"

#include <QEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QList>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

namespace {

// Beyond this many characters the rich editor's layout gets slow.
constexpr int longText = 200000;
// A line this long is too slow to lay out at each keystroke (a 10 MB one
// takes minutes in QTextEdit, seconds in QPlainTextEdit).
constexpr int longLine = 20000;
// How long lines are cut for showing.
constexpr int foldWidth = 2000;
// How much of a text too long to edit is put in the view at a time, as the
// user scrolls to it: the whole of it at once would be laid out, and handed
// to the accessibility tools, in one go.
constexpr int shownSlice = 100000;

QKeySequence listShortcut()
{
    return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L);
}

QKeySequence linkShortcut()
{
    return QKeySequence(Qt::CTRL | Qt::Key_K);
}

constexpr QChar lineSeparator(QChar::LineSeparator);
constexpr QChar nbsp(QChar::Nbsp);

// Characters that stand for no text: images and the frame marks of tables.
bool isObject(QChar c)
{
    return c == QChar::ObjectReplacementCharacter || c == QChar(0xfdd0) || c == QChar(0xfdd1);
}

QString withoutObjects(QString text)
{
    text.removeIf(isObject);
    return text;
}

// A paragraph holding only a line break is written as "<p><br></p>", the
// way an empty paragraph survives an HTML reading: both are empty.
QString blockText(const QTextBlock &block)
{
    const QString text = withoutObjects(block.text());
    return text == QString(lineSeparator) ? QString() : text;
}

QString plainTextOf(const QTextDocument &document)
{
    QString text;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin())
            text += '\n';
        text += blockText(block);
    }
    return text;
}

QTextCharFormat withoutLink(QTextCharFormat format)
{
    format.setAnchor(false);
    format.clearProperty(QTextFormat::AnchorHref);
    format.clearForeground();
    format.setFontUnderline(false);
    return format;
}

bool isBold(const QTextCharFormat &format)
{
    return format.fontWeight() >= QFont::DemiBold;
}

// The target of a link that may be kept; anything else is shown and stored
// as its text only.
QString linkOf(const QTextCharFormat &format)
{
    if (!format.isAnchor())
        return QString();
    const QString href = format.anchorHref();
    return TextEditor::isAllowedLink(href) ? href : QString();
}

// What is kept of a character's format, outermost first.
struct Style {
    QString href;
    bool bold = false;
    bool italic = false;
    // A link is underlined by its own style, also one whose target is
    // dropped: no <u> for it.
    bool underline = false;

    explicit Style(const QTextCharFormat &format = QTextCharFormat())
        : href(linkOf(format)), bold(isBold(format)), italic(format.fontItalic()),
          underline(format.fontUnderline() && !format.isAnchor())
    { }
    bool isPlain() const { return href.isEmpty() && !bold && !italic && !underline; }
    bool has(int level) const
    {
        switch (level) {
        case 0:
            return !href.isEmpty();
        case 1:
            return bold;
        case 2:
            return italic;
        default:
            return underline;
        }
    }
    bool sameAt(int level, const Style &other) const
    {
        return level == 0 ? href == other.href : has(level) == other.has(level);
    }
};

constexpr int styleLevels = 4;

void openTag(QString &out, const Style &style, int level)
{
    static const char *const tags[] = {nullptr, "<b>", "<i>", "<u>"};
    if (level == 0)
        out += QStringLiteral("<a href=\"") + style.href.toHtmlEscaped() + QStringLiteral("\">");
    else
        out += QLatin1String(tags[level]);
}

void closeTag(QString &out, int level)
{
    static const char *const tags[] = {"</a>", "</b>", "</i>", "</u>"};
    out += QLatin1String(tags[level]);
}

// Closes what differs from the wanted style, innermost first, then opens
// what is missing, so that tags always nest.
void moveTo(QString &out, Style &open, const Style &wanted)
{
    int level = 0;
    while (level < styleLevels && open.sameAt(level, wanted))
        ++level;
    for (int inner = styleLevels - 1; inner >= level; --inner) {
        if (open.has(inner))
            closeTag(out, inner);
    }
    for (int outer = level; outer < styleLevels; ++outer) {
        if (wanted.has(outer))
            openTag(out, wanted, outer);
    }
    open = wanted;
}

void appendEscaped(QString &out, QStringView text)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case QChar::Nbsp:
            out += QLatin1String("&nbsp;");
            break;
        case QChar::LineSeparator:
            out += QLatin1String("<br>");
            break;
        default:
            if (!isObject(c))
                out += c;
        }
    }
}

QString inlineHtml(const QTextBlock &block)
{
    QString out;
    Style open;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid() || withoutObjects(fragment.text()).isEmpty())
            continue;
        moveTo(out, open, Style(fragment.charFormat()));
        appendEscaped(out, fragment.text());
    }
    moveTo(out, open, Style());
    return out;
}

// HTML folds runs of white space, drops it at a line's start and turns
// tabs into spaces: such a paragraph asks to be kept as written.
bool needsPreWrap(QStringView text)
{
    bool atLineStart = true;
    bool afterSpace = false;
    for (const QChar c : text) {
        if (c == lineSeparator) {
            if (afterSpace)
                return true;
            atLineStart = true;
            afterSpace = false;
            continue;
        }
        const bool space = c.isSpace() && c != nbsp;
        if (space && (c != ' ' || atLineStart || afterSpace))
            return true;
        afterSpace = space;
        atLineStart = false;
    }
    return false;
}

QString alignmentOf(const QTextBlock &block)
{
    const Qt::Alignment alignment = block.blockFormat().alignment();
    if (alignment & Qt::AlignRight)
        return QStringLiteral("right");
    if (alignment & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (alignment & Qt::AlignJustify)
        return QStringLiteral("justify");
    return QString();
}

bool isNumbered(const QTextList *list)
{
    const QTextListFormat::Style style = list->format().style();
    return style != QTextListFormat::ListDisc && style != QTextListFormat::ListCircle
        && style != QTextListFormat::ListSquare;
}

bool hasFormatting(const QTextDocument &document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.textList() || !alignmentOf(block).isEmpty())
            return true;
        const QString text = blockText(block);
        if (text.isEmpty())
            continue;
        if (text.contains(lineSeparator))
            return true;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && !Style(fragment.charFormat()).isPlain()
                && !withoutObjects(fragment.text()).isEmpty())
                return true;
        }
    }
    return false;
}

bool hasLongLine(const QString &text)
{
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        if (end - start > longLine)
            return true;
        start = end + 1;
    }
    return false;
}

// Cuts long lines, at a space when there is one near the cut, so that
// no paragraph is too long to lay out. For showing only.
QString folded(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / foldWidth + 1);
    for (qsizetype start = 0; start <= text.size();) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        qsizetype i = start;
        while (end - i > foldWidth) {
            qsizetype cut = i + foldWidth;
            // Only near the cut: a line without spaces must not be searched
            // back to its start at each cut.
            const qsizetype space = QStringView(text).mid(i + foldWidth / 2, foldWidth / 2).lastIndexOf(' ');
            if (space >= 0)
                cut = i + foldWidth / 2 + space + 1;
            else if (text.at(cut - 1).isHighSurrogate())
                --cut;
            out += QStringView(text).mid(i, cut - i);
            out += '\n';
            i = cut;
        }
        out += QStringView(text).mid(i, end - i);
        if (end < text.size())
            out += '\n';
        start = end + 1;
    }
    return out;
}

} // namespace

TextEditor::TextEditor(QWidget *parent) : QWidget(parent), ui(new Ui::TextEditor)
{
    ui->setupUi(this);
    ui->plainEdit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab leaves the text for the window's buttons, as in any other field.
    ui->textEdit->setTabChangesFocus(true);
    ui->plainEdit->setTabChangesFocus(true);
    // The rest of a long text comes as the user nears the end of what shows.
    QScrollBar *scroll = ui->plainEdit->verticalScrollBar();
    connect(scroll, &QScrollBar::valueChanged, this, &TextEditor::showMoreIfNear);
    connect(scroll, &QScrollBar::rangeChanged, this, &TextEditor::showMoreIfNear);
    describeButtons();

    connect(ui->buttonBold, &QToolButton::clicked, this, &TextEditor::setBold);
    connect(ui->buttonItalic, &QToolButton::clicked, this, [this](bool on) {
        ui->textEdit->setFontItalic(on);
        showFormat();
    });
    connect(ui->buttonUnderline, &QToolButton::clicked, this, [this](bool on) {
        ui->textEdit->setFontUnderline(on);
        showFormat();
    });
    connect(ui->buttonBulletList, &QToolButton::clicked, this, &TextEditor::toggleList);
    connect(ui->buttonLink, &QToolButton::clicked, this, &TextEditor::editLink);
    connect(ui->buttonAlignLeft, &QToolButton::clicked, this, &TextEditor::alignLeft);
    connect(ui->buttonAlignRight, &QToolButton::clicked, this, &TextEditor::alignRight);
    connect(ui->buttonAlignCenter, &QToolButton::clicked, this, &TextEditor::alignCenter);
    connect(ui->buttonAlignJustify, &QToolButton::clicked, this, &TextEditor::alignJustify);
    connect(ui->textEdit, &QTextEdit::currentCharFormatChanged, this, &TextEditor::showFormat);
    connect(ui->textEdit, &QTextEdit::cursorPositionChanged, this, &TextEditor::leaveLinkEnd);
    connect(ui->textEdit, &QTextEdit::cursorPositionChanged, this, &TextEditor::showFormat);
    // Ctrl+K and Ctrl+U are line deletions for the text edit on some
    // platforms: it would take them before any shortcut could.
    ui->textEdit->installEventFilter(this);
    setFocusProxy(ui->textEdit);
    showFormat();
}

TextEditor::~TextEditor()
{
    // The form object is no QObject child, so Qt does not free it; the widgets it points to go
    // with this widget.
    delete ui;
}

void TextEditor::setText(const QString &text)
{
    loaded = text;
    const bool rich = Qt::mightBeRichText(text);
    if (text.size() > longText) {
        QString plain = text;
        if (rich) {
            QTextDocument document;
            document.setHtml(text);
            plain = plainTextOf(document);
        }
        showLongText(plain, hasLongLine(plain));
    } else {
        plainMode = false;
        shownOnly.clear();
        shownUpTo = 0;
        setFocusProxy(ui->textEdit);
        ui->plainEdit->clear();
        ui->plainEdit->hide();
        ui->longTextNotice->hide();
        ui->textEdit->show();
        for (QToolButton *button : findChildren<QToolButton *>())
            button->setEnabled(true);
        QTextDocument *document = ui->textEdit->document();
        if (rich) {
            ui->textEdit->setHtml(text);
            // An empty paragraph read back from "<p><br></p>" holds the
            // break: it would show as two lines.
            QList<int> breaks;
            for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
                if (block.text() == QString(lineSeparator))
                    breaks.prepend(block.position());
            }
            document->setUndoRedoEnabled(false);
            for (const int position : std::as_const(breaks)) {
                QTextCursor cursor(document);
                cursor.setPosition(position);
                cursor.deleteChar();
            }
            document->setUndoRedoEnabled(true);
        } else {
            ui->textEdit->setPlainText(text);
        }
    }
    loadedForm = isReadOnly() ? QString() : serialize(*shownDocument());
    shownDocument()->setModified(false);
    showFormat();
}

QString TextEditor::text() const
{
    const QTextDocument *document = shownDocument();
    if (isReadOnly() || !document->isModified())
        return loaded;
    const QString now = serialize(*document);
    return now == loadedForm ? loaded : now;
}

QString TextEditor::toPlainText() const
{
    if (isReadOnly())
        return shownOnly;
    return plainTextOf(*shownDocument());
}

void TextEditor::clear()
{
    setText(QString());
}

bool TextEditor::isPlainTextMode() const
{
    return plainMode;
}

bool TextEditor::isReadOnly() const
{
    return plainMode && ui->plainEdit->isReadOnly();
}

QString TextEditor::serialize(const QTextDocument &document)
{
    if (!hasFormatting(document)) {
        const QString plain = plainTextOf(document);
        if (!Qt::mightBeRichText(plain))
            return plain;
    }

    QString out;
    const QTextList *list = nullptr;
    QString single;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextList *blockList = block.textList();
        if (blockList != list) {
            if (list)
                out += isNumbered(list) ? QLatin1String("</ol>") : QLatin1String("</ul>");
            if (blockList)
                out += isNumbered(blockList) ? QLatin1String("<ol>") : QLatin1String("<ul>");
            list = blockList;
        }
        const QString text = blockText(block);
        QString attributes;
        if (!list) {
            const QString alignment = alignmentOf(block);
            if (!alignment.isEmpty())
                attributes += QStringLiteral(" align=\"%1\"").arg(alignment);
        }
        if (needsPreWrap(text))
            attributes += QLatin1String(" style=\"white-space:pre-wrap\"");
        const QString content = text.isEmpty() ? QStringLiteral("<br>") : inlineHtml(block);
        out += (list ? QLatin1String("<li") : QLatin1String("<p")) + attributes + '>' + content
            + (list ? QLatin1String("</li>") : QLatin1String("</p>"));
        if (document.blockCount() == 1 && !list && attributes.isEmpty() && !text.isEmpty())
            single = content;
    }
    if (list)
        out += isNumbered(list) ? QLatin1String("</ol>") : QLatin1String("</ul>");
    // One paragraph needs no <p>, as long as it still reads as HTML.
    if (!single.isEmpty() && Qt::mightBeRichText(single))
        return single;
    return out;
}

bool TextEditor::isAllowedLink(const QString &href)
{
    const QUrl url(href, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    return scheme == QLatin1String("mailto") && !url.path().isEmpty();
}

void TextEditor::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        describeButtons();
    }
}

bool TextEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->textEdit && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QKeySequence pressed(key->keyCombination());
        QToolButton *button = nullptr;
        if (key->matches(QKeySequence::Bold))
            button = ui->buttonBold;
        else if (key->matches(QKeySequence::Italic))
            button = ui->buttonItalic;
        else if (key->matches(QKeySequence::Underline))
            button = ui->buttonUnderline;
        else if (pressed == listShortcut())
            button = ui->buttonBulletList;
        else if (pressed == linkShortcut())
            button = ui->buttonLink;
        if (button) {
            if (event->type() == QEvent::KeyPress && button->isEnabled())
                button->click();
            event->accept();
            return true;
        }
        // The cursor may sit at a link's end without having moved there.
        if (event->type() == QEvent::KeyPress && !key->text().isEmpty())
            leaveLinkEnd();
    }
    return QWidget::eventFilter(watched, event);
}

void TextEditor::setBold(bool bold)
{
    ui->textEdit->setFontWeight(bold ? QFont::Bold : QFont::Normal);
    showFormat();
}

void TextEditor::toggleList(bool makeList)
{
    QTextCursor cursor = ui->textEdit->textCursor();
    cursor.beginEditBlock();
    if (makeList) {
        cursor.createList(QTextListFormat::ListDisc);
    } else {
        const QTextDocument *document = ui->textEdit->document();
        QTextBlock block = document->findBlock(cursor.selectionStart());
        const QTextBlock last = document->findBlock(cursor.selectionEnd());
        while (block.isValid()) {
            if (QTextList *list = block.textList()) {
                list->remove(block);
                QTextCursor at(block);
                QTextBlockFormat format = block.blockFormat();
                format.setIndent(0);
                at.setBlockFormat(format);
            }
            if (block == last)
                break;
            block = block.next();
        }
    }
    cursor.endEditBlock();
    showFormat();
}

void TextEditor::editLink()
{
    QTextCursor cursor = ui->textEdit->textCursor();
    QTextDocument *document = ui->textEdit->document();
    const QString linkHere = linkOf(cursor.charFormat());
    if (!cursor.hasSelection() && !linkHere.isEmpty()) {
        // Within a link: the whole link is edited. The cursor's format is
        // that of the character before it, or of the first at a block's start.
        const QTextBlock block = cursor.block();
        const int target = cursor.position() == block.position() ? cursor.position() : cursor.position() - 1;
        int from = -1;
        int to = -1;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const bool inLink = linkOf(fragment.charFormat()) == linkHere;
            if (inLink && fragment.position() == to) {
                to += fragment.length();
                continue;
            }
            if (from <= target && target < to)
                break;
            from = inLink ? fragment.position() : -1;
            to = inLink ? fragment.position() + fragment.length() : -1;
        }
        if (from <= target && target < to) {
            cursor.setPosition(from);
            cursor.setPosition(to, QTextCursor::KeepAnchor);
        }
    }

    QString current;
    if (cursor.hasSelection()) {
        QTextCursor first(document);
        first.setPosition(cursor.selectionStart() + 1);
        current = linkOf(first.charFormat());
    }
    bool ok = false;
    QString typed =
        QInputDialog::getText(this, tr("Lien"), tr("Adresse du lien (http, https ou mailto), vide pour l'ôter :"),
                              QLineEdit::Normal, current, &ok)
            .trimmed();
    if (!ok) {
        showFormat();
        return;
    }
    if (typed.isEmpty()) {
        if (cursor.hasSelection())
            removeLink(cursor);
        showFormat();
        return;
    }
    // "www.example.org" or "nom@example.org" as typed.
    if (!typed.contains(':'))
        typed.prepend(typed.contains('@') && !typed.contains('/') ? QStringLiteral("mailto:")
                                                                  : QStringLiteral("https://"));
    const QUrl url(typed, QUrl::TolerantMode);
    const QString href = url.toString();
    if (!url.isValid() || !isAllowedLink(href)) {
        QMessageBox::warning(this, tr("Lien"), tr("« %1 » n'est pas une adresse http, https ou mailto.").arg(typed));
        showFormat();
        return;
    }

    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(href);
    link.setFontUnderline(true);
    link.setForeground(palette().link());
    cursor.beginEditBlock();
    if (cursor.hasSelection()) {
        cursor.mergeCharFormat(link);
    } else {
        QTextCharFormat format = cursor.charFormat();
        format.merge(link);
        cursor.insertText(url.scheme() == QLatin1String("mailto") ? url.path() : href, format);
    }
    cursor.endEditBlock();
    ui->textEdit->setTextCursor(cursor);
    showFormat();
}

void TextEditor::removeLink(QTextCursor cursor)
{
    QTextDocument *document = ui->textEdit->document();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    struct Part {
        int from;
        int to;
        QTextCharFormat format;
    };
    QList<Part> parts;
    for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const int from = qMax(start, fragment.position());
            const int to = qMin(end, fragment.position() + fragment.length());
            if (format.isAnchor() && from < to)
                parts.append({from, to, withoutLink(format)});
        }
    }
    cursor.beginEditBlock();
    for (const Part &part : std::as_const(parts)) {
        QTextCursor range(document);
        range.setPosition(part.from);
        range.setPosition(part.to, QTextCursor::KeepAnchor);
        range.setCharFormat(part.format);
    }
    cursor.endEditBlock();
}

void TextEditor::leaveLinkEnd()
{
    QTextCursor cursor = ui->textEdit->textCursor();
    const QTextCharFormat before = cursor.charFormat();
    if (cursor.hasSelection() || !before.isAnchor())
        return;
    if (!cursor.atBlockEnd()) {
        QTextCursor next = cursor;
        next.movePosition(QTextCursor::NextCharacter);
        if (next.charFormat().isAnchor() && next.charFormat().anchorHref() == before.anchorHref())
            return;
    }
    // At a link's end: what is typed there is no part of it.
    ui->textEdit->setCurrentCharFormat(withoutLink(before));
}

void TextEditor::alignLeft()
{
    ui->textEdit->setAlignment(Qt::AlignLeft);
    showFormat();
}

void TextEditor::alignRight()
{
    ui->textEdit->setAlignment(Qt::AlignRight);
    showFormat();
}

void TextEditor::alignCenter()
{
    ui->textEdit->setAlignment(Qt::AlignCenter);
    showFormat();
}

void TextEditor::alignJustify()
{
    ui->textEdit->setAlignment(Qt::AlignJustify);
    showFormat();
}

void TextEditor::showFormat()
{
    const QTextCharFormat format = ui->textEdit->currentCharFormat();
    const Qt::Alignment alignment = ui->textEdit->alignment();
    const QList<QPair<QToolButton *, bool>> states = {
        {ui->buttonBold, isBold(format)},
        {ui->buttonItalic, format.fontItalic()},
        {ui->buttonUnderline, Style(format).underline},
        {ui->buttonBulletList, ui->textEdit->textCursor().currentList() != nullptr},
        {ui->buttonLink, !linkOf(format).isEmpty()},
        {ui->buttonAlignRight, bool(alignment & Qt::AlignRight)},
        {ui->buttonAlignCenter, bool(alignment & Qt::AlignHCenter)},
        {ui->buttonAlignJustify, bool(alignment & Qt::AlignJustify)},
        {ui->buttonAlignLeft, !(alignment & (Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify))},
    };
    for (const auto &[button, on] : states) {
        const QSignalBlocker blocker(button);
        button->setChecked(on);
    }
}

void TextEditor::describeButtons()
{
    const auto keys = [](const QKeySequence &sequence) { return sequence.toString(QKeySequence::NativeText); };
    ui->buttonBold->setToolTip(tr("Gras (%1)").arg(keys(QKeySequence::Bold)));
    ui->buttonItalic->setToolTip(tr("Italique (%1)").arg(keys(QKeySequence::Italic)));
    ui->buttonUnderline->setToolTip(tr("Souligné (%1)").arg(keys(QKeySequence::Underline)));
    ui->buttonBulletList->setToolTip(tr("Liste à puces (%1)").arg(keys(listShortcut())));
    ui->buttonLink->setToolTip(tr("Lien sur la sélection (%1)").arg(keys(linkShortcut())));
    ui->buttonAlignLeft->setToolTip(tr("Aligner à gauche"));
    ui->buttonAlignRight->setToolTip(tr("Aligner à droite"));
    ui->buttonAlignCenter->setToolTip(tr("Centrer"));
    ui->buttonAlignJustify->setToolTip(tr("Justifier"));
}

void TextEditor::showLongText(const QString &plain, bool readOnly)
{
    plainMode = true;
    ui->textEdit->clear();
    ui->textEdit->hide();
    for (QToolButton *button : findChildren<QToolButton *>())
        button->setEnabled(false);
    QString notice = tr("Ce commentaire est très long : il est montré en texte brut, sans mise en forme.");
    if (readOnly) {
        notice += ' '
            + tr("Une de ses lignes dépasse %1 caractères : il ne peut pas être modifié ici, et ses longues "
                 "lignes sont coupées à l'affichage.")
                  .arg(QLocale().toString(longLine));
    }
    ui->longTextNotice->setText(notice);
    ui->longTextNotice->show();
    ui->plainEdit->setReadOnly(readOnly);
    shownOnly = readOnly ? plain : QString();
    shownUpTo = 0;
    if (readOnly) {
        ui->plainEdit->clear();
        showMore();
    } else {
        ui->plainEdit->setPlainText(plain);
    }
    ui->plainEdit->show();
    setFocusProxy(ui->plainEdit);
}

void TextEditor::showMore()
{
    if (showingMore || shownUpTo >= shownOnly.size())
        return;
    qsizetype end = std::min(shownOnly.size(), shownUpTo + shownSlice);
    // At a line's end when there is one in the second half, so that lines
    // are cut where folding cuts them; never inside a character.
    bool atLineEnd = false;
    if (end < shownOnly.size()) {
        const qsizetype newline = shownOnly.lastIndexOf(u'\n', end - 1);
        if (newline >= shownUpTo + shownSlice / 2) {
            end = newline + 1;
            atLineEnd = true;
        } else if (shownOnly.at(end - 1).isHighSurrogate()) {
            --end;
        }
    } else {
        atLineEnd = shownOnly.endsWith(u'\n');
    }
    QString part = folded(shownOnly.mid(shownUpTo, end - shownUpTo));
    // The next part starts a paragraph of its own, which stands for the
    // line's end.
    if (atLineEnd && end < shownOnly.size())
        part.chop(1);
    // The view's range changes while the part goes in: the next part waits.
    showingMore = true;
    QTextCursor cursor(ui->plainEdit->document());
    cursor.movePosition(QTextCursor::End);
    if (shownUpTo > 0)
        cursor.insertBlock();
    // Not appendPlainText(): at the bottom it follows the end, which would
    // bring the next part at once, and so on to the last.
    cursor.insertText(part);
    shownUpTo = end;
    showingMore = false;
    ui->plainEdit->document()->setModified(false);
}

void TextEditor::showMoreIfNear()
{
    if (!isReadOnly() || shownUpTo >= shownOnly.size())
        return;
    const QScrollBar *scroll = ui->plainEdit->verticalScrollBar();
    if (scroll->value() >= scroll->maximum() - 2 * scroll->pageStep())
        showMore();
}

QTextDocument *TextEditor::shownDocument() const
{
    return plainMode ? ui->plainEdit->document() : ui->textEdit->document();
}
