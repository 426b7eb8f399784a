#include "trailvalues.h"

#include "audittrail.h"
#include "recordnames.h"
#include "store/schema.h"

#include <QCoreApplication>
#include <QDate>
#include <QList>
#include <QTime>

#include <algorithm>

namespace {

// Integer columns that hold a yes or a no (a check box on the form).
const QSet<QString> &flags()
{
    static const QSet<QString> all = {QStringLiteral("statuts_patient.arret")};
    return all;
}

bool linkedId(const QVariant &stored, qint64 *id)
{
    bool ok = false;
    *id = stored.toString().trimmed().toLongLong(&ok);
    return ok && !stored.isNull();
}

// A day alone, or that day at midnight, as some drivers write a date.
QDate dayOf(const QString &text)
{
    if (text.size() > 10) {
        const QChar separator = text.at(10);
        const QTime clock = QTime::fromString(text.mid(11), Qt::ISODateWithMs);
        if ((separator != u' ' && separator != u'T') || clock != QTime(0, 0))
            return QDate();
    }
    return QDate::fromString(text.left(10), Qt::ISODate);
}

} // namespace

TrailValues::Meaning TrailValues::of(const QString &table, const QString &action, const QString &field)
{
    AuditTrail::Action step;
    if (!AuditTrail::actionFromKey(action, &step)
        || (step != AuditTrail::Action::Insert && step != AuditTrail::Action::Update
            && step != AuditTrail::Action::Delete))
        return {};
    const Schema::Table *entry = Schema::table(table);
    const Schema::Column *column = entry ? entry->column(field) : nullptr;
    if (!column)
        return {};
    if (!column->references.isEmpty())
        return {Kind::Link, column->references};
    if (column->kind == Schema::Kind::Date)
        return {Kind::Day, {}};
    if (flags().contains(table + '.' + field))
        return {Kind::Flag, {}};
    return {};
}

void TrailValues::addLink(const Meaning &meaning, const QVariant &stored, Links *links)
{
    qint64 id = 0;
    if (meaning.kind == Kind::Link && linkedId(stored, &id))
        (*links)[meaning.target].insert(id);
}

bool TrailValues::readNames(const Links &links, Names *names, QSqlError *error, const QSqlDatabase &db)
{
    for (auto it = links.cbegin(); it != links.cend(); ++it) {
        QList<qint64> ids(it->cbegin(), it->cend());
        std::sort(ids.begin(), ids.end());
        if (!RecordNames::ofAll(it.key(), ids, &(*names)[it.key()], error, db))
            return false;
    }
    return true;
}

QVariant TrailValues::shown(const Meaning &meaning, const QVariant &stored, const Names *names)
{
    if (stored.isNull() || !stored.isValid())
        return QVariant(QMetaType::fromType<QString>());
    const QString text = stored.toString();
    switch (meaning.kind) {
    case Kind::Text:
        break;
    case Kind::Link: {
        qint64 id = 0;
        if (!names || !linkedId(stored, &id))
            break;
        const QHash<qint64, QString> named = names->value(meaning.target);
        const auto found = named.constFind(id);
        if (found != named.constEnd())
            return *found;
        return QCoreApplication::translate("TrailValues", "#%1 (inconnu)").arg(id);
    }
    case Kind::Day: {
        const QDate day = dayOf(text.trimmed());
        if (day.isValid())
            return day;
        break;
    }
    case Kind::Flag:
        if (text.trimmed() == u"1")
            return QCoreApplication::translate("TrailValues", "oui");
        if (text.trimmed() == u"0")
            return QCoreApplication::translate("TrailValues", "non");
        break;
    }
    return text;
}
