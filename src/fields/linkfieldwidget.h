#ifndef LINKFIELDWIDGET_H
#define LINKFIELDWIDGET_H

#include "abstractfieldwidget.h"

class QLineEdit;
class QUrl;
class QToolButton;

// A web address with a button that opens it in the default browser. Any
// other kind of link is refused with a word beside the button.
class LinkFieldWidget : public AbstractFieldWidget
{
    Q_OBJECT
public:
    explicit LinkFieldWidget(QWidget *parent = nullptr);

    void setValue(const QVariant &value) override;
    QVariant value() override;

    QLineEdit *lineEdit() const { return edit; }
    QToolButton *button() const { return openButton; }

    // What the button opens for a typed text: as typed when it names its
    // scheme, as an http address otherwise; empty for an empty text.
    static QUrl urlFor(const QString &text);
    // Only web and mail links are handed to the desktop.
    static bool isOpenable(const QUrl &url);

public slots:
    void openLink();

private:
    QLineEdit *edit;
    QToolButton *openButton;
};

#endif // LINKFIELDWIDGET_H
