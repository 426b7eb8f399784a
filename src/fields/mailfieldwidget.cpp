#include "mailfieldwidget.h"

#include "lineeditwithbutton.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>

MailFieldWidget::MailFieldWidget(QWidget *parent)
    : AbstractFieldWidget(parent)
{
    setWidget(lineEditWithButton(":/icons/small/send_mail.png", &edit, &sendButton));
    setMarkedWidget(edit);
    connect(sendButton, &QToolButton::clicked, this, &MailFieldWidget::sendMail);
    connect(edit, &QLineEdit::textEdited, this, [this] {
        if (markReason().isEmpty())
            markInputProblem(QString());
        emit changed();
    });
    connect(edit, &QLineEdit::editingFinished, this, &MailFieldWidget::leave);
}

void MailFieldWidget::setValue(const QVariant &value)
{
    loadedText = value.toString();
    storedProblem = addressProblem(loadedText);
    if (!storedProblem.isEmpty())
        storedProblem = tr("%1 L'adresse enregistrée reste telle quelle tant qu'elle n'est pas remplacée.")
                            .arg(storedProblem);
    edit->setText(loadedText);
    markInputProblem(storedProblem);
}

QVariant MailFieldWidget::value()
{
    return untouched() ? loadedText : edit->text().trimmed();
}

QString MailFieldWidget::inputError()
{
    if (untouched())
        return QString();
    const QString reason = markReason();
    markInputProblem(reason);
    return reason;
}

QUrl MailFieldWidget::urlFor(const QString &address)
{
    const QString to = address.trimmed();
    if (to.isEmpty())
        return QUrl();
    // Encoded whole, so that "?", "&" or "#" in the field stay part of the
    // address instead of starting the mail's subject, body or copies.
    return QUrl::fromEncoded("mailto:" + QUrl::toPercentEncoding(to, "@"), QUrl::StrictMode);
}

QString MailFieldWidget::addressProblem(const QString &address)
{
    const QString to = address.trimmed();
    // Loose on purpose: any name before the one "@", a domain with a dot.
    static const QRegularExpression form("^[^\\s@]+@(?:[^\\s@.]+\\.)+[^\\s@.]{2,}$");
    if (to.isEmpty() || form.match(to).hasMatch())
        return QString();
    return tr("« %1 » n'est pas une adresse électronique (nom@domaine.fr, sans espace).").arg(to);
}

bool MailFieldWidget::untouched() const
{
    return edit->text() == loadedText;
}

QString MailFieldWidget::markReason() const
{
    return untouched() ? storedProblem : addressProblem(edit->text());
}

void MailFieldWidget::leave()
{
    if (!untouched())
        edit->setText(edit->text().trimmed());
    markInputProblem(markReason());
}

void MailFieldWidget::sendMail()
{
    const QString address = value().toString().trimmed();
    if (const QString problem = addressProblem(address); !problem.isEmpty()) {
        QToolTip::showText(sendButton->mapToGlobal(sendButton->rect().bottomLeft()), problem, sendButton);
        return;
    }
    const QUrl url = urlFor(address);
    if (!url.isEmpty())
        openOrTell(url, tr("Aucun programme ne peut écrire un courriel à : %1").arg(address), this);
}
