#include "sqltransaction.h"

#include <QDebug>
#include <QSqlError>

namespace {
int openTransactions = 0;
}

SqlTransaction::SqlTransaction(QSqlDatabase db)
    : m_db(db)
{
    m_open = m_db.isOpen() && m_db.transaction();
    if (m_open)
        ++openTransactions;
    else
        qDebug() << "cannot begin a transaction:" << m_db.lastError().text();
}

SqlTransaction::~SqlTransaction()
{
    rollback();
}

bool SqlTransaction::commit()
{
    if (!m_open)
        return false;
    m_open = false;
    --openTransactions;
    if (m_db.commit())
        return true;
    qDebug() << "cannot commit:" << m_db.lastError().text();
    m_db.rollback();
    return false;
}

void SqlTransaction::rollback()
{
    if (!m_open)
        return;
    m_open = false;
    --openTransactions;
    if (!m_db.rollback())
        qDebug() << "cannot roll back:" << m_db.lastError().text();
}

bool SqlTransaction::active()
{
    return openTransactions > 0;
}
