#include "linkfieldwidget.h"

#include "lineeditwithbutton.h"
#include "mailfieldwidget.h"

#include <QDesktopServices>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>

LinkFieldWidget::LinkFieldWidget(QWidget *parent)
    : AbstractFieldWidget(parent)
{
    setWidget(lineEditWithButton(":/icons/small/open_link.png", &edit, &openButton));
    connect(openButton, &QToolButton::clicked, this, &LinkFieldWidget::openLink);
}

void LinkFieldWidget::setValue(const QVariant &value)
{
    edit->setText(value.toString());
}

QVariant LinkFieldWidget::value()
{
    return edit->text();
}

namespace {

// A file or folder of this computer or of its network, which "http://" put
// before it would make a host name. A backslash is no part of a web address
// typed without its scheme, but of a Windows path.
bool isLocalPath(const QString &link, bool namesScheme)
{
    static const QRegularExpression path("^(?:[/\\\\~]|\\.{1,2}(?:[/\\\\]|$)|[A-Za-z]:|file:)",
                                         QRegularExpression::CaseInsensitiveOption);
    return path.match(link).hasMatch() || (!namesScheme && link.contains(u'\\'));
}

} // namespace

QUrl LinkFieldWidget::urlToOpen(const QString &text, QString *refusal)
{
    refusal->clear();
    const QString link = text.trimmed();
    if (link.isEmpty())
        return QUrl();
    // "host:8080/path" is a host with its port, not a scheme named "host".
    static const QRegularExpression scheme("^([A-Za-z][A-Za-z0-9+.-]*):(?!\\d+(?:[/?#]|$))");
    const QRegularExpressionMatch named = scheme.match(link);
    if (isLocalPath(link, named.hasMatch())) {
        *refusal = tr("Ce lien désigne un fichier de l'ordinateur : il n'est pas ouvert.");
        return QUrl();
    }

    const QString name = named.captured(1).toLower();
    QUrl url;
    if (name == "mailto") {
        // The address alone, as the mail field writes it: parameters could
        // attach a file of this computer or write the mail for the user.
        static const QRegularExpression parameters("[?#].*", QRegularExpression::DotMatchesEverythingOption);
        const QString address = link.mid(named.capturedLength()).remove(parameters);
        url = MailFieldWidget::urlFor(QUrl::fromPercentEncoding(address.toUtf8()));
        if (url.isValid() && !url.isEmpty())
            return url;
    } else {
        // Other schemes (javascript:, a program's own) would run or open
        // something on this machine from a value anyone can store.
        if (named.hasMatch() && name != "http" && name != "https") {
            *refusal = tr("Seuls les liens http, https et mailto s'ouvrent depuis ce champ.");
            return QUrl();
        }
        url = QUrl(named.hasMatch() ? link : "http://" + link, QUrl::TolerantMode);
        if (url.isValid() && !url.host().isEmpty())
            return url;
    }
    *refusal = tr("« %1 » n'est pas une adresse valide.").arg(link);
    return QUrl();
}

void LinkFieldWidget::openLink()
{
    QString refusal;
    const QUrl url = urlToOpen(value().toString(), &refusal);
    if (!refusal.isEmpty()) {
        QToolTip::showText(openButton->mapToGlobal(openButton->rect().bottomLeft()), refusal, openButton);
        return;
    }
    if (!url.isEmpty())
        QDesktopServices::openUrl(url);
}
