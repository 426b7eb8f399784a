#ifndef MAILFIELDWIDGET_H
#define MAILFIELDWIDGET_H

#include "abstractfieldwidget.h"

class QLineEdit;
class QToolButton;
class QUrl;

// An e-mail address with a button that starts a mail to it. An address of
// the wrong form is marked and refused on save; a stored one is kept as it
// came until the user types over it.
class MailFieldWidget : public AbstractFieldWidget
{
    Q_OBJECT
public:
    explicit MailFieldWidget(QWidget *parent = nullptr);

    void setValue(const QVariant &value) override;
    // Typed text trimmed; left as loaded, the stored text.
    QVariant value() override;
    // Only for what the user typed.
    QString inputError() override;

    QLineEdit *lineEdit() const { return edit; }
    QToolButton *button() const { return sendButton; }

    // A mail to exactly the given address, nothing else in it; empty for an
    // empty address.
    static QUrl urlFor(const QString &address);
    // Why an address is not of the form name@domain.tld; empty when it is,
    // or when there is none.
    static QString addressProblem(const QString &address);

public slots:
    void sendMail();

private:
    bool untouched() const;
    QString markReason() const;
    void leave();

    QLineEdit *edit;
    QToolButton *sendButton;
    QString loadedText;
    QString storedProblem;
};

#endif // MAILFIELDWIDGET_H
