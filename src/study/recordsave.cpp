#include "recordsave.h"

#include "fieldstates.h"
#include "recordnames.h"
#include "recordtransaction.h"
#include "store/logging.h"
#include "store/schema.h"
#include "store/sqlhelper.h"
#include "store/sqlitefile.h"
#include "store/sqlstatement.h"
#include "store/valuetext.h"

#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QSqlDatabase>
#include <QSqlField>

#include <algorithm>

RecordSave::RecordSave(const QString &table, const QVariant &userId, const QString &login,
                       TransactionRetry::Waiter *waiter)
    : m_table(table), m_userId(userId), m_login(login), m_waiter(waiter)
{ }

QString RecordSave::canonical(const QVariant &value)
{
    return ValueText::comparisonText(value);
}

RecordSave::Outcome RecordSave::save(const Loaded &loaded, const Typed &typed, bool overwrite)
{
    // Rolled back against another client's transaction, it runs again: the
    // next run reads again what they stored, and finds a conflict as any
    // other.
    return TransactionRetry::retried(m_waiter, Outcome::Refused, &m_error,
                                     [&] { return once(loaded, typed, overwrite); });
}

RecordSave::Outcome RecordSave::once(const Loaded &loaded, const Typed &typed, bool overwrite)
{
    m_conflicts.clear();
    m_written = Written();
    m_unanswered = CommitOutcome::Handle();
    Written *written = &m_written;
    RecordTransaction transaction(m_table, {m_userId, m_login, QString()});
    if (!transaction.isOpen()) {
        m_error = transaction.lastError();
        return Outcome::Refused;
    }
    QStringList columns = typed.columns;
    QStringList states = typed.states;

    bool insert = !loaded.stored;
    const int loadedId = loaded.record.value("id").toInt();
    RecordReviews::Review review;
    QSqlRecord current;
    QMap<QString, QVariant> storedStates;
    if (loaded.stored) {
        // The states too, also for changed values: their stored
        // verification may drop.
        // The review with it: a lock taken meanwhile is seen.
        if (!transaction.lock(loadedId, &m_error, &storedStates))
            return Outcome::Refused;
        review = transaction.review();
        if (review.locked()) {
            written->review = review;
            return Outcome::Locked;
        }
        current = transaction.current();
        const bool found = transaction.found();
        if (found) {
            // What another user stored already as this user typed it is no
            // conflict, and nothing is left to write for it.
            columns.removeIf([&](const QString &name) { return same(current.value(name), typed.values.value(name)); });
            states.removeIf([&](const QString &name) {
                const QVariant stored = storedStates.value(name);
                return !stored.isNull() && stored.toInt() == typed.stateOf.value(name);
            });
        }
        if (!found) {
            for (const QString &name : columns)
                m_conflicts.append({name, false, loaded.record.value(name), QVariant(), typed.values.value(name)});
        } else {
            for (const QString &name : columns) {
                if (!same(current.value(name), loaded.record.value(name)))
                    m_conflicts.append(
                        {name, false, loaded.record.value(name), current.value(name), typed.values.value(name)});
            }
            for (const QString &name : states) {
                if (storedStates.value(name) != loaded.states.value(name)
                    && !(storedStates.value(name).isNull() && loaded.states.value(name).isNull()))
                    m_conflicts.append(
                        {name, true, loaded.states.value(name), storedStates.value(name), typed.stateOf.value(name)});
            }
        }
        if (!overwrite && !found)
            return Outcome::Gone;
        if (!overwrite && !m_conflicts.isEmpty())
            return Outcome::Conflict;
        m_conflicts.clear();
        insert = !found;
    }

    int id = loadedId;
    // The server's triggers write the trail, and drop the record's
    // verification when a value or a state changes.
    SqlStatement::Statements writes;
    if (insert) {
        if (!SqlHelper::insertRecord(m_table, typed.record, &id)) {
            m_error = SqlHelper::lastError();
            return Outcome::Refused;
        }
        const QMap<QString, int> &all = typed.stateOf;
        writes = FieldStates::writes(m_table, id, all, true);
        written->record = SqlHelper::asStored(m_table, typed.record);
        written->record.setValue("id", id);
        for (auto it = all.cbegin(); it != all.cend(); ++it)
            written->states.insert(it.key(), it.value());
    } else {
        // A value that changes takes its verification with it, unless the
        // user set the state in this same edit: valid, or not applicable,
        // it is to do again.
        QMap<QString, int> newStates;
        for (const QString &name : states)
            newStates.insert(name, typed.stateOf.value(name));
        for (const QString &name : columns) {
            if (!newStates.contains(name) && !storedStates.value(name).isNull()
                && FieldStates::complete(storedStates.value(name).toInt()))
                newStates.insert(name, FieldStates::ToDo);
        }
        const QSqlRecord &full = typed.record;
        if (!columns.isEmpty()) {
            QSqlRecord changes;
            changes.append(full.field("id"));
            for (const QString &name : columns)
                changes.append(full.field(name));
            std::pair<QString, QVariantList> update;
            if (!SqlHelper::updateStatement(m_table, changes, &update)) {
                m_error = QSqlError(tr("La fiche n'a pas d'identifiant."), QString(), QSqlError::StatementError);
                return Outcome::Refused;
            }
            writes.append(update);
        }
        writes += FieldStates::writes(m_table, id, newStates, false, storedStates);
        if (review.verified() && (!columns.isEmpty() || !newStates.isEmpty())) {
            review.verifiedAt = QDateTime();
            review.verifiedLogin.clear();
        }
        written->review = review;
        written->record = current;
        for (const QString &name : columns)
            written->record.setValue(name, full.value(name));
        written->states = storedStates;
        for (auto it = newStates.cbegin(); it != newStates.cend(); ++it)
            written->states.insert(it.key(), it.value());
    }
    // Who set the states this save leaves alone is known from the load,
    // unless another user changed one of them meanwhile.
    bool notesKnown = insert || !loaded.stored;
    if (!notesKnown) {
        notesKnown = true;
        written->notes = loaded.notes;
        for (auto it = storedStates.cbegin(); it != storedStates.cend(); ++it) {
            if (typed.values.contains(it.key()) && !typed.states.contains(it.key())
                && !same(it.value(), loaded.states.value(it.key())))
                notesKnown = false;
        }
    }
    QMap<QString, AuditTrail::StateNote> notes;
    // The values, the states and the read of what the server recorded of
    // them: one round trip.
    if (!AuditTrail::sendNoting(QSqlDatabase::database(), m_table, id, writes, &notes, &m_error)) {
        qCDebug(fieldsLog) << "Cannot save the record and its field states:" << m_error.text();
        return Outcome::Refused;
    }
    if (!notesKnown) {
        written->notes.clear();
        if (!AuditTrail::lastStates(m_table, id, &written->notes, &m_error))
            return Outcome::Refused;
    }
    for (auto it = notes.cbegin(); it != notes.cend(); ++it)
        written->notes.insert(it.key(), it.value());
    // The name from the record itself where it can be; a name that needs
    // another table is read again only when this save may have changed it.
    if (!RecordNames::fromRecord(m_table, written->record, &written->name)) {
        const bool renamed = insert || std::any_of(columns.cbegin(), columns.cend(), [this](const QString &name) {
                                 return RecordNames::dependsOn(m_table, name);
                             });
        written->name = renamed || loaded.name.isEmpty() ? RecordNames::of(m_table, id) : loaded.name;
    }
    m_attemptedId = id;
    if (!transaction.commit(&m_error, &m_unanswered))
        return m_unanswered.isValid() ? Outcome::Unconfirmed : Outcome::Refused;
    // A file that said it is damaged answers from the pages its connection
    // read before: what was written is read back as another program would.
    if (Schema::engineForDriver(QSqlDatabase::database().driverName()) == "sqlite" && SqliteFile::damageSeen()
        && !SqliteFile::readsBack(QSqlDatabase::database().databaseName(), m_table, id, &m_error)) {
        qCDebug(fieldsLog) << "saved, but cannot be read back:" << m_error.text();
        return Outcome::Refused;
    }
    return Outcome::Saved;
}

bool RecordSave::landed(const QString &table, const Typed &typed, int id, bool wasStored, bool *landed,
                        QSqlError *error)
{
    *landed = false;
    QSqlRecord stored;
    bool found = false;
    if (!SqlHelper::readRecord(table, id, &stored, &found)) {
        *error = SqlHelper::lastError();
        return false;
    }
    if (!found)
        return true;
    QMap<QString, QVariant> states;
    if (!FieldStates::read(table, id, &states, error))
        return false;
    // Every value and state this save wrote is there: it landed. A new
    // record is all of its fields.
    const QStringList columns = wasStored ? typed.columns : typed.values.keys();
    for (const QString &name : columns) {
        if (typed.record.indexOf(name) >= 0 && !same(stored.value(name), typed.record.value(name)))
            return true;
    }
    const QStringList stateNames = wasStored ? typed.states : typed.stateOf.keys();
    for (const QString &name : stateNames) {
        if (states.value(name).isNull() || states.value(name).toInt() != typed.stateOf.value(name))
            return true;
    }
    *landed = true;
    return true;
}
