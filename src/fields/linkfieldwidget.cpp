/*
 * Shows a link as plain text and opens it on request. The text is stored as typed; only openLink()
 * turns it into a URL, first through urlFor(), which may put http in front, then through
 * isOpenable(), which decides whether the desktop gets it. A refusal appears as a tooltip under
 * the button.
 */
#include "linkfieldwidget.h"

#include "lineeditwithbutton.h"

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

QUrl LinkFieldWidget::urlFor(const QString &text)
{
    const QString link = text.trimmed();
    if (link.isEmpty())
        return QUrl();
    // "host:8080/path" is a host with its port, not a scheme named "host".
    static const QRegularExpression scheme("^([A-Za-z][A-Za-z0-9+.-]*):(?!\\d+(?:[/?#]|$))");
    // Digits count as a port only when they run up to a slash, "?", "#" or the end: "abc:80/x"
    // gets http in front, while "abc:80x" keeps abc as its scheme and is then refused.
    if (!scheme.match(link).hasMatch())
        return QUrl("http://" + link, QUrl::TolerantMode);
    return QUrl(link, QUrl::TolerantMode);
}

bool LinkFieldWidget::isOpenable(const QUrl &url)
{
    const QString scheme = url.scheme();
    // QUrl lowercases the scheme, so "HTTP" passes too.
    return url.isValid() && (scheme == "http" || scheme == "https" || scheme == "mailto");
}

void LinkFieldWidget::openLink()
{
    const QString text = value().toString();
    const QUrl url = urlFor(text);
    if (url.isEmpty())
        return;
    // Other schemes (file:, javascript:, a program's own) would run or open
    // something on this machine from a value anyone can store.
    if (!isOpenable(url)) {
        const QString reason = url.isValid()
            ? tr("Seuls les liens http, https et mailto s'ouvrent depuis ce champ.")
            : tr("« %1 » n'est pas une adresse valide.").arg(text.trimmed());
        QToolTip::showText(openButton->mapToGlobal(openButton->rect().bottomLeft()), reason, openButton);
        return;
    }
    QDesktopServices::openUrl(url);
}
