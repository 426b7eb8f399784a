#ifndef LINKFIELDWIDGET_H
#define LINKFIELDWIDGET_H

#include "checkedlinefieldwidget.h"

class QUrl;

// A web address with a button that opens it in the default browser. Any
// other kind of link, a file of this computer among them, and a web address
// that could open another host than the one it seems to name (a login
// before the host, a backslash), is marked and refused on save, and the
// button only says why it does not open it. A stored link is kept as it
// came until the user types over it.
class LinkFieldWidget : public CheckedLineFieldWidget
{
    Q_OBJECT
public:
    explicit LinkFieldWidget(QWidget *parent = nullptr);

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

protected:
    QString problemOf(const QString &text) const override;
    QString storedForm(const QString &text) const override { return normalized(text); }
    QString keptNote(const QString &problem) const override;
};

#endif // LINKFIELDWIDGET_H
