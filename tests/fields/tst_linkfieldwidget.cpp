#include "fields/linkfieldwidget.h"

#include <QTest>
#include <QUrl>

namespace {

const QString noFile = QString::fromUtf8("Ce lien désigne un fichier de l'ordinateur : il n'est pas ouvert.");
const QString webOnly = QString::fromUtf8("Seuls les liens http, https et mailto s'ouvrent depuis ce champ.");
const QString backslash = QString::fromUtf8("Ce lien contient « \\ », que les navigateurs lisent comme « / » et "
                                            "d'autres programmes autrement : il n'est pas ouvert.");

QString loginBefore(const QString &host, const QString &login)
{
    return QString::fromUtf8("Ce lien ouvre « %1 » et non « %2 », placé avant lui comme un identifiant : il n'est "
                             "pas ouvert.")
        .arg(host, login);
}

QString invalid(const QString &link)
{
    return QString::fromUtf8("« %1 » n'est pas une adresse valide.").arg(link);
}

} // namespace

class TestLinkFieldWidget : public QObject
{
    Q_OBJECT
private slots:
    void opensOnlyWhatTheLinkShows_data();
    void opensOnlyWhatTheLinkShows();
};

void TestLinkFieldWidget::opensOnlyWhatTheLinkShows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // fully encoded; empty: nothing opened
    QTest::addColumn<QString>("refusal");

    QTest::newRow("empty") << " "
                           << ""
                           << "";
    QTest::newRow("www: https put in front") << "www.example.org"
                                             << "https://www.example.org"
                                             << "";
    QTest::newRow("http") << "http://example.org/a?x=1#b"
                          << "http://example.org/a?x=1#b"
                          << "";
    QTest::newRow("https") << " https://example.org/étude "
                           << "https://example.org/%C3%A9tude"
                           << "";
    QTest::newRow("host with a port") << "localhost:8080/etude"
                                      << "https://localhost:8080/etude"
                                      << "";

    QTest::newRow("mailto: as typed") << "mailto:a.b@example.org"
                                      << "mailto:a.b@example.org"
                                      << "";
    QTest::newRow("mailto: attach dropped") << "mailto:a@example.org?attach=/etc/passwd"
                                            << "mailto:a@example.org"
                                            << "";
    QTest::newRow("mailto: body and cc dropped") << "MAILTO:a@example.org?cc=b@example.org&body=Bonjour"
                                                 << "mailto:a@example.org"
                                                 << "";
    QTest::newRow("mailto: fragment dropped") << "mailto:a@example.org#x?attach=y"
                                              << "mailto:a@example.org"
                                              << "";
    QTest::newRow("mailto: encoded address") << "mailto:jos%C3%A9@exemple.fr?subject=x"
                                             << "mailto:jos%C3%A9@exemple.fr"
                                             << "";
    QTest::newRow("mailto: no address") << "mailto:?to=a@example.org"
                                        << "" << invalid("mailto:?to=a@example.org");

    QTest::newRow("unix path") << "/etc/passwd"
                               << "" << noFile;
    QTest::newRow("two slashes") << "//server/share"
                                 << "" << noFile;
    QTest::newRow("windows path") << "C:\\etudes\\a.doc"
                                  << "" << noFile;
    QTest::newRow("windows path, slashes") << "c:/etudes/a.doc"
                                           << "" << noFile;
    QTest::newRow("network share") << "\\\\server\\share"
                                   << "" << noFile;
    QTest::newRow("relative windows path") << "etudes\\a.doc"
                                           << "" << noFile;
    QTest::newRow("home") << "~/x"
                          << "" << noFile;
    QTest::newRow("here") << "./x"
                          << "" << noFile;
    QTest::newRow("above") << "..\\x"
                           << "" << noFile;
    QTest::newRow("file url") << "file:///etc/passwd"
                              << "" << noFile;
    QTest::newRow("file url in capitals") << " FILE://server/share"
                                          << "" << noFile;

    QTest::newRow("javascript") << "javascript:alert(1)"
                                << "" << webOnly;
    QTest::newRow("ftp") << "ftp://example.org/x"
                         << "" << webOnly;
    QTest::newRow("http with no host") << "http:///etc/passwd"
                                       << "" << invalid("http:///etc/passwd");
    QTest::newRow("a space in the host") << "http://exa mple.org"
                                         << "" << invalid("http://exa mple.org");

    // A browser reads "\" as "/" (good.org), QUrl as part of a login (evil.org).
    QTest::newRow("backslash before @") << "https://good.org\\@evil.org"
                                        << "" << backslash;
    QTest::newRow("backslash after the port") << "https://good.org:443\\@evil.org/x"
                                              << "" << backslash;
    QTest::newRow("backslash in the path") << "http://good.org/a\\b"
                                           << "" << backslash;
    QTest::newRow("backslash in the query: one reading") << "https://good.org/?q=a\\b#c\\d"
                                                         << "https://good.org/?q=a%5Cb#c%5Cd"
                                                         << "";
    QTest::newRow("login before the host") << "https://good.org@evil.org"
                                           << "" << loginBefore("evil.org", "good.org");
    QTest::newRow("login, no scheme") << "good.org@evil.org/x"
                                      << "" << loginBefore("evil.org", "good.org");
    QTest::newRow("encoded backslash before @") << "https://good.org%5C@evil.org"
                                                << "" << loginBefore("evil.org", "good.org\\");
    QTest::newRow("full-width backslash before @") << QString::fromUtf8("https://good.org\uFF3C@evil.org") << ""
                                                   << loginBefore("evil.org", QString::fromUtf8("good.org\uFF3C"));
    QTest::newRow("login and password") << "https://user:secret@good.org"
                                        << "" << loginBefore("good.org", "user:secret");
    QTest::newRow("@ in the path") << "https://good.org/@evil.org"
                                   << "https://good.org/@evil.org"
                                   << "";
}

void TestLinkFieldWidget::opensOnlyWhatTheLinkShows()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(QString, refusal);

    QString told = "not set";
    const QUrl url = LinkFieldWidget::urlToOpen(text, &told);
    QCOMPARE(QString::fromLatin1(url.toEncoded()), expected);
    QCOMPARE(told, refusal);
}

QTEST_GUILESS_MAIN(TestLinkFieldWidget)
#include "tst_linkfieldwidget.moc"
