#ifndef LINKFIELDWIDGET_H
#define LINKFIELDWIDGET_H

#include "abstractfieldwidget.h"

class QLineEdit;
class QUrl;
class QToolButton;

// A web address with a button that opens it in the default browser. Any
// other kind of link, a file of this computer among them, is refused with a
// word beside the button.
class LinkFieldWidget : public AbstractFieldWidget
{
    Q_OBJECT
public:
    explicit LinkFieldWidget(QWidget *parent = nullptr);

    void setValue(const QVariant &value) override;
    QVariant value() override;

    QLineEdit *lineEdit() const { return edit; }
    QToolButton *button() const { return openButton; }

    // What the button hands to the desktop for a typed text: a web address
    // as typed when it names its scheme, as an http address otherwise; a
    // mail to the address alone. Empty for an empty text, and for anything
    // else, refusal then saying why.
    static QUrl urlToOpen(const QString &text, QString *refusal);

public slots:
    void openLink();

private:
    QLineEdit *edit;
    QToolButton *openButton;
};

#endif // LINKFIELDWIDGET_H
