#include "recordtransaction.h"

#include "fieldstates.h"
#include "store/sqlhelper.h"

RecordTransaction::RecordTransaction(const QString &table, const SqlTransaction::Declaration &declared, QSqlDatabase db)
    : m_table(table), m_db(db), m_transaction(db, declared)
{ }

QSqlError RecordTransaction::lastError() const
{
    return m_error.isValid() ? m_error : m_transaction.lastError();
}

bool RecordTransaction::lock(int id, QSqlError *error, QMap<QString, QVariant> *states)
{
    m_found = false;
    m_current = QSqlRecord();
    m_review = RecordReviews::Review();
    if (!m_transaction.isOpen()) {
        *error = m_transaction.lastError();
        return false;
    }
    QVariantList columns;
    if (!SqlHelper::lockRecord(m_table, id, &m_current, &m_found, states, m_db, &columns)) {
        m_error = SqlHelper::lastError();
        *error = m_error;
        return false;
    }
    m_review = RecordReviews::fromColumns(columns);
    // As every read of the states gives them (FieldStates::read).
    if (states) {
        for (auto it = states->begin(); it != states->end(); ++it)
            *it = FieldStates::known(*it);
    }
    return true;
}

bool RecordTransaction::commit(QSqlError *error, CommitOutcome::Handle *unanswered)
{
    *unanswered = CommitOutcome::Handle();
    if (m_transaction.commit())
        return true;
    m_error = m_transaction.lastError();
    *error = m_error;
    if (m_transaction.commitUnanswered())
        *unanswered = m_transaction.handle();
    return false;
}
