#ifndef LINKFIELDWIDGET_H
#define LINKFIELDWIDGET_H

#include "abstractfieldwidget.h"

class QLineEdit;
class QUrl;
class QToolButton;

// A web address with a button that opens it in the default browser. Any
// other kind of link, a file of this computer among them, is marked and
// refused on save, and the button only says why it does not open it. A
// stored link is kept as it came until the user types over it.
class LinkFieldWidget : public AbstractFieldWidget
{
    Q_OBJECT
public:
    explicit LinkFieldWidget(QWidget *parent = nullptr);

    void setValue(const QVariant &value) override;
    // Typed text as normalized() makes it; left as loaded, the stored text.
    QVariant value() override;
    // Only for what the user typed.
    QString inputError() override;

    QLineEdit *lineEdit() const { return edit; }
    QToolButton *button() const { return openButton; }

    // What the button hands to the desktop for a typed text: a web address
    // as typed when it names its scheme, as an https address otherwise; a
    // mail to the address alone. Empty for an empty text, and for anything
    // else, refusal then saying why.
    static QUrl urlToOpen(const QString &text, QString *refusal);
    // What a typed link is stored as: trimmed, https:// put before a link
    // that names no scheme, so that what is shown is what opens.
    static QString normalized(const QString &text);

public slots:
    void openLink();

private:
    bool untouched() const;
    QString markReason() const;
    void leave();

    QLineEdit *edit;
    QToolButton *openButton;
    QString loadedText;
    QString storedProblem;
};

#endif // LINKFIELDWIDGET_H
