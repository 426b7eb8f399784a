#include "linkfieldwidget.h"

#include "lineeditwithbutton.h"
#include "mailfieldwidget.h"

#include <QRegularExpression>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>

namespace {

// The scheme a link names, matched at its start; none for a bare address.
QRegularExpressionMatch namedScheme(const QString &link)
{
    // "host:8080/path" is a host with its port, not a scheme named "host".
    static const QRegularExpression scheme("^([A-Za-z][A-Za-z0-9+.-]*):(?!\\d+(?:[/?#]|$))");
    return scheme.match(link);
}

// A file or folder of this computer or of its network, which "https://" put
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
    const QRegularExpressionMatch named = namedScheme(link);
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
        // Browsers read a backslash before the query as "/", QUrl as a
        // character: "https://good.org\@evil.org" is good.org to one and
        // evil.org, with good.org\ for its login, to the other.
        static const QRegularExpression beforeQuery("^[^?#]*");
        if (beforeQuery.match(link).captured().contains(u'\\')) {
            *refusal = tr("Ce lien contient « \\ », que les navigateurs lisent comme « / » et d'autres "
                          "programmes autrement : il n'est pas ouvert.");
            return QUrl();
        }
        url = QUrl(named.hasMatch() ? link : "https://" + link, QUrl::TolerantMode);
        // A login before the host reads as the host: "https://good.org@evil.org"
        // opens evil.org.
        if (url.isValid() && !url.host().isEmpty() && !url.userInfo().isEmpty()) {
            *refusal = tr("Ce lien ouvre « %1 » et non « %2 », placé avant lui comme un identifiant : "
                          "il n'est pas ouvert.")
                           .arg(url.host(), url.userInfo());
            return QUrl();
        }
        if (url.isValid() && !url.host().isEmpty())
            return url;
    }
    *refusal = tr("« %1 » n'est pas une adresse valide.").arg(link);
    return QUrl();
}

QString LinkFieldWidget::normalized(const QString &text)
{
    const QString link = text.trimmed();
    QString refusal;
    if (link.isEmpty() || namedScheme(link).hasMatch() || urlToOpen(link, &refusal).isEmpty())
        return link;
    return "https://" + link;
}

LinkFieldWidget::LinkFieldWidget(QWidget *parent) : CheckedLineFieldWidget(":/icons/small/open_link.png", parent)
{
    button()->setToolTip(fieldButtonTip(tr("ouvrir le lien")));
    connect(button(), &QToolButton::clicked, this, &LinkFieldWidget::openLink);
}

QString LinkFieldWidget::problemOf(const QString &text) const
{
    QString refusal;
    urlToOpen(text, &refusal);
    return refusal;
}

QString LinkFieldWidget::keptNote(const QString &problem) const
{
    return tr("%1 Le lien enregistré reste tel quel tant qu'il n'est pas remplacé.").arg(problem);
}

void LinkFieldWidget::openLink()
{
    QString refusal;
    const QUrl url = urlToOpen(value().toString(), &refusal);
    if (!refusal.isEmpty()) {
        QToolTip::showText(button()->mapToGlobal(button()->rect().bottomLeft()), refusal, button());
        return;
    }
    if (!url.isEmpty())
        openOrTell(url, tr("Aucun programme ne peut ouvrir ce lien : %1").arg(url.toDisplayString()), this);
}
