#include "mailfieldwidget.h"

#include "lineeditwithbutton.h"

#include <QRegularExpression>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>

MailFieldWidget::MailFieldWidget(QWidget *parent) : CheckedLineFieldWidget(":/icons/small/send_mail.png", parent)
{
    button()->setToolTip(fieldButtonTip(tr("écrire un courriel")));
    connect(button(), &QToolButton::clicked, this, &MailFieldWidget::sendMail);
}

QString MailFieldWidget::keptNote(const QString &problem) const
{
    return tr("%1 L'adresse enregistrée reste telle quelle tant qu'elle n'est pas remplacée.").arg(problem);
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

void MailFieldWidget::sendMail()
{
    const QString address = value().toString().trimmed();
    if (const QString problem = addressProblem(address); !problem.isEmpty()) {
        QToolTip::showText(button()->mapToGlobal(button()->rect().bottomLeft()), problem, button());
        return;
    }
    const QUrl url = urlFor(address);
    if (!url.isEmpty())
        openOrTell(url, tr("Aucun programme ne peut écrire un courriel à : %1").arg(address), this);
}
