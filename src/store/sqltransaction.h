#ifndef SQLTRANSACTION_H
#define SQLTRANSACTION_H

#include <QSqlDatabase>

// One transaction on a connection, rolled back unless committed. Writes
// that belong together (a record and the states of its fields) go through
// one of these, so that they land together or not at all.
class SqlTransaction
{
public:
    explicit SqlTransaction(QSqlDatabase db = QSqlDatabase::database());
    ~SqlTransaction();

    SqlTransaction(const SqlTransaction &) = delete;
    SqlTransaction &operator=(const SqlTransaction &) = delete;

    // False when the engine refused to begin.
    bool isOpen() const { return m_open; }
    bool commit();
    void rollback();

    // Whether one of ours is open: a statement that may fail and be retried
    // must then guard itself with a savepoint, since PostgreSQL aborts the
    // whole transaction on the first error.
    static bool active();

private:
    QSqlDatabase m_db;
    bool m_open = false;
};

#endif // SQLTRANSACTION_H
