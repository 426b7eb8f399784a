#ifndef AUDITTRAIL_H
#define AUDITTRAIL_H

#include "sqlstatement.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

// The rows of audit_trail that one write adds: who changed what, from what
// to what, stamped with the server's clock in UTC. Written with the write it
// describes, in the same transaction, so that neither lands without the
// other. The program never updates or deletes these rows.
class AuditTrail
{
public:
    static constexpr const char *tableName = "audit_trail";

    // Question to Reopen are the steps of a field's question (QuestionThreads),
    // Verify to Unlock a record's review (RecordReviews).
    enum class Action { Insert, Update, State, Delete, Tag, Untag, Question, Answer, Close, Reopen,
                        Verify, Unverify, Lock, Unlock };

    struct Entry {
        Action action = Action::Update;
        QString field;   // empty for the record as a whole (tags)
        QVariant oldValue;
        QVariant newValue;
        QVariant oldState; // null where the state did not change
        QVariant newState;
    };

    // userId: the utilisateurs row of who acts, null for none (a tool);
    // login: the name they logged in with.
    AuditTrail(const QString &table, const QVariant &userId, const QString &login,
               QSqlDatabase db = QSqlDatabase::database());

    void setRecordId(int id) { m_recordId = id; }

    void add(const Entry &entry);
    // One entry per column that holds a value or a state (`states` by
    // column), for a record inserted (new side) or deleted (old side).
    void addRecord(Action action, const QSqlRecord &record, const QMap<QString, QVariant> &states);
    QList<Entry> entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }

    // Who set each field's state of a record last, and when.
    struct StateNote {
        int state = 0;
        QString login;
        QDateTime when; // UTC
    };

    // Every entry, in as few statements as the engines take, in the
    // transaction the caller holds open. Nothing to write is no failure.
    // notes, when given, receives who set each state written, and when, as
    // the server stored it. along: the caller's other writes, sent ahead of
    // the trail's rows in the same round trip.
    bool write(QMap<QString, StateNote> *notes = nullptr, const SqlStatement::Statements &along = {});
    QSqlError lastError() const { return m_error; }

    // The key stored in the action column, and back (false for another).
    static QString actionKey(Action action);
    static bool actionFromKey(const QString &key, Action *action);
    // A value as the trail keeps it: text, dates in ISO form, null for none.
    static QVariant valueText(const QVariant &value);
    // A changed_at value as the driver gives it, as a UTC time.
    static QDateTime utcTime(const QVariant &value);

    static bool lastStates(const QString &table, int recordId, QMap<QString, StateNote> *notes,
                           QSqlError *error, QSqlDatabase db = QSqlDatabase::database());

    // The server's clock in UTC, as SQL, where there is a server; the
    // file's writer's clock on SQLite.
    static QString nowExpression(const QSqlDatabase &db);

private:

    QSqlDatabase m_db;
    QString m_table;
    int m_recordId = 0;
    QVariant m_userId;
    QString m_login;
    QList<Entry> m_entries;
    QSqlError m_error;
};

#endif // AUDITTRAIL_H
