#include "recorddelete.h"

#include "recordnames.h"
#include "recordwrites.h"
#include "store/logging.h"
#include "store/schema.h"
#include "store/sessionaccess.h"
#include "store/sqlhelper.h"
#include "tabletitles.h"

#include <QDebug>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

RecordDelete::RecordDelete(const QString &table, const QVariant &userId, const QString &login)
    : m_table(table), m_userId(userId), m_login(login)
{ }

bool RecordDelete::mayWrite()
{
    if (SessionAccess::canWrite())
        return true;
    m_refusal = SessionAccess::readOnlyReason();
    m_outcome = Outcome::Refused;
    return false;
}

bool RecordDelete::find(const QList<int> &ids)
{
    m_records.clear();
    if (!mayWrite())
        return false;
    bool referred = false;
    for (int id : ids) {
        Record record;
        record.id = id;
        QSqlRecord current;
        bool found = true;
        // A record that cannot be read is taken as there: what refers to it
        // says the rest.
        record.gone = SqlHelper::readRecord(m_table, id, &current, &found) && !found;
        if (!record.gone) {
            record.name = RecordNames::of(m_table, id);
            if (!readReferrers(id, &record.referrers))
                record.referrers << tr("ses liens n'ont pas pu être lus");
            referred = referred || !record.referrers.isEmpty();
        }
        m_records << record;
    }
    if (referred)
        m_outcome = Outcome::Referred;
    else if (left().isEmpty())
        m_outcome = Outcome::Gone;
    return !referred && !left().isEmpty();
}

QList<int> RecordDelete::left() const
{
    QList<int> ids;
    for (const Record &record : m_records) {
        if (!record.gone)
            ids << record.id;
    }
    return ids;
}

bool RecordDelete::readReferrers(int id, QStringList *lines) const
{
    // What a referring row is called in the message, by its table.
    static const QHash<QString, const char *> what = {
        {"promoteurs", QT_TR_NOOP("promoteur(s)")},
        {"protocoles", QT_TR_NOOP("protocole(s)")},
        {"centres", QT_TR_NOOP("centre(s)")},
        {"patients", QT_TR_NOOP("patient(s)")},
        {"annuaires_centres", QT_TR_NOOP("membre(s) du personnel d'un centre")},
        {"utilisateurs", QT_TR_NOOP("utilisateur(s)")},
    };
    for (const Schema::Reference &reference : Schema::referencesTo(m_table)) {
        QStringList names;
        int count = 0;
        if (!RecordNames::referring(reference.table, reference.column, id, 10, &names, &count)) {
            qCDebug(storeLog) << "cannot look for references to" << m_table << id;
            return false;
        }
        if (count == 0)
            continue;
        lines->append(tr("%1 %2 : %3%4")
                          .arg(count)
                          .arg(what.contains(reference.table) ? tr(what.value(reference.table))
                                                              : TableTitles::table(reference.table),
                               names.join(", "), count > names.size() ? ", ..." : ""));
    }
    return true;
}

RecordDelete::Outcome RecordDelete::remove(const QList<int> &ids, TransactionRetry::Waiter *waiter)
{
    m_missing.clear();
    m_unanswered = CommitOutcome::Handle();
    if (!mayWrite())
        return m_outcome;
    RecordWrites writes(m_table, m_userId, m_login, waiter);
    const RecordWrites::Outcome written = writes.remove(ids, &m_missing);
    m_error = writes.lastError();
    m_unanswered = writes.unansweredCommit();
    m_refusal = writes.refusal();
    m_lockedId = writes.lockedId();
    switch (written) {
    case RecordWrites::Outcome::Done:
    case RecordWrites::Outcome::Unchanged:
        m_outcome = Outcome::Deleted;
        break;
    case RecordWrites::Outcome::Missing:
        m_outcome = Outcome::Gone;
        break;
    case RecordWrites::Outcome::Locked:
        m_outcome = Outcome::Locked;
        break;
    case RecordWrites::Outcome::Failed:
        m_outcome = m_unanswered.isValid() ? Outcome::Unconfirmed : Outcome::Failed;
        break;
    }
    return m_outcome;
}

bool RecordDelete::landed(const QList<int> &ids, bool *landed, QSqlError *error) const
{
    // All of them gone, or none: one transaction.
    QStringList numbers;
    for (int id : ids)
        numbers << QString::number(id);
    QSqlQuery query;
    if (!query.exec(QString("SELECT COUNT(*) FROM %1 WHERE id IN (%2)").arg(m_table, numbers.join(',')))
        || !query.next()) {
        *error = query.lastError();
        return false;
    }
    *landed = query.value(0).toLongLong() == 0;
    return true;
}
