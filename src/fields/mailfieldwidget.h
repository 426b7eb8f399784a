#ifndef MAILFIELDWIDGET_H
#define MAILFIELDWIDGET_H

#include "checkedlinefieldwidget.h"

class QUrl;

// An e-mail address with a button that starts a mail to it. An address of
// the wrong form is marked and refused on save; a stored one is kept as it
// came until the user types over it.
class MailFieldWidget : public CheckedLineFieldWidget
{
    Q_OBJECT
public:
    explicit MailFieldWidget(QWidget *parent = nullptr);

    // A mail to exactly the given address, nothing else in it; empty for an
    // empty address.
    static QUrl urlFor(const QString &address);
    // Why an address is not of the form name@domain.tld; empty when it is,
    // or when there is none.
    static QString addressProblem(const QString &address);

public slots:
    void sendMail();

protected:
    QString problemOf(const QString &text) const override { return addressProblem(text); }
    // Typed text trimmed.
    QString storedForm(const QString &text) const override { return text.trimmed(); }
    QString keptNote(const QString &problem) const override;
};

#endif // MAILFIELDWIDGET_H
