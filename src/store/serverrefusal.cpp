#include "serverrefusal.h"
#include "valuetext.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>

namespace {

struct Code {
    ServerRefusal::Kind kind;
    const char *state;
    int number;
    const char *message;
};

// Outside the ranges the standards and the servers use for their own.
const Code codes[] = {
    {ServerRefusal::Kind::Locked, "ZC001", 30001, "is locked"},
    {ServerRefusal::Kind::NotLockGroup, "ZC002", 30002, "only members of the lock group may lock or unlock"},
    {ServerRefusal::Kind::NoReason, "ZC003", 30003, "an unlock needs its reason"},
    {ServerRefusal::Kind::NotLocked, "ZC004", 30004, "the record is not locked"},
    {ServerRefusal::Kind::OpenQuestions, "ZC005", 30005, "the record has open questions"},
    {ServerRefusal::Kind::NotValid, "ZC006", 30006, "fields not valid:"},
    {ServerRefusal::Kind::NotReviewable, "ZC007", 30007, "no records to review in"},
    {ServerRefusal::Kind::Kept, "ZC008", 30008, "the id counters only rise"},
};

QString tr(const char *text)
{
    return QCoreApplication::translate("ServerRefusal", text);
}

} // namespace

ServerRefusal::ServerRefusal(const QSqlError &error)
{
    if (!error.isValid())
        return;
    const QString code = error.nativeErrorCode();
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    for (const Code &entry : codes) {
        // SQLite has no code of ours: its triggers' messages say it.
        if (code == QLatin1String(entry.state) || code == QString::number(entry.number)
            || (text.contains(QLatin1String("cardine:")) && text.contains(QLatin1String(entry.message)))
            || (entry.kind == Kind::Kept && text.contains(QLatin1String("the audit trail only takes new rows")))) {
            m_kind = entry.kind;
            break;
        }
    }
    if (m_kind == Kind::Locked) {
        static const QRegularExpression who(
            "is locked by (.+) since (\\d{4}-\\d\\d-\\d\\d[ T]\\d\\d:\\d\\d:\\d\\d(?:\\.\\d+)?)");
        const QRegularExpressionMatch match = who.match(text);
        if (match.hasMatch()) {
            m_login = match.captured(1);
            m_since = ValueText::utcTime(match.captured(2));
        }
    } else if (m_kind == Kind::NotValid) {
        const qsizetype at = text.indexOf(QLatin1String("fields not valid:"));
        m_detail = text.mid(at + 17).section(u'\n', 0, 0).trimmed();
    }
}

QString ServerRefusal::sentence() const
{
    switch (m_kind) {
    case Kind::None:
        return QString();
    case Kind::Locked:
        if (m_login.isEmpty())
            return tr("La fiche est verrouillée : le serveur refuse de la modifier.");
        return lockedText(m_login, m_since);
    case Kind::NotLockGroup:
        return tr("Seuls les membres du groupe de verrouillage peuvent verrouiller ou déverrouiller une fiche.");
    case Kind::NoReason:
        return tr("Dites pourquoi la fiche est déverrouillée.");
    case Kind::NotLocked:
        return tr("La fiche n'est pas verrouillée.");
    case Kind::OpenQuestions:
        return tr("Des questions de la fiche ne sont pas fermées.");
    case Kind::NotValid:
        return tr("Ces champs ne sont ni valides ni sans objet : %1.").arg(m_detail);
    case Kind::NotReviewable:
        return tr("Cette table n'a pas de fiches à vérifier ou à verrouiller.");
    case Kind::Kept:
        return tr("Le serveur garde l'historique et les numéros des fiches : il refuse de les changer.");
    }
    return QString();
}

QString ServerRefusal::sqlState(Kind kind)
{
    for (const Code &entry : codes) {
        if (entry.kind == kind)
            return QLatin1String(entry.state);
    }
    return QString();
}

int ServerRefusal::mariaDbErrno(Kind kind)
{
    for (const Code &entry : codes) {
        if (entry.kind == kind)
            return entry.number;
    }
    return 0;
}

QString ServerRefusal::message(Kind kind)
{
    for (const Code &entry : codes) {
        if (entry.kind == kind)
            return QLatin1String(entry.message);
    }
    return QString();
}

QString ServerRefusal::lockedText(const QString &login, const QDateTime &since)
{
    return tr("La fiche est verrouillée par %1 depuis le %2.")
        .arg(login, QLocale().toString(since.toLocalTime(), QLocale::ShortFormat));
}
