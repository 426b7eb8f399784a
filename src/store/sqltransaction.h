#ifndef SQLTRANSACTION_H
#define SQLTRANSACTION_H

#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>

#include <atomic>

// One write transaction on a connection, rolled back unless committed.
// Writes that belong together (a record and the states of its fields) go
// through one of these, so that they land together or not at all.
//
// SQLite takes the file's write lock when the transaction begins (BEGIN
// IMMEDIATE): a deferred transaction that reads and then writes fails at
// once when another client writes, whatever the busy timeout.
class SqlTransaction
{
public:
    explicit SqlTransaction(QSqlDatabase db = QSqlDatabase::database());
    ~SqlTransaction();

    SqlTransaction(const SqlTransaction &) = delete;
    SqlTransaction &operator=(const SqlTransaction &) = delete;

    // False when the engine refused to begin; lastError() says why.
    bool isOpen() const { return m_open; }
    bool commit();
    void rollback();

    QSqlError lastError() const { return m_error; }
    QSqlDatabase database() const { return m_db; }

    // The innermost open transaction of the program, or null: a statement
    // that may fail and be retried must then guard itself with a savepoint,
    // since PostgreSQL aborts the whole transaction on the first error.
    static SqlTransaction *current();
    static bool active() { return current() != nullptr; }

    // Whoever waited for the calling thread's work gave up on it
    // (WindowWork): once *flag is set, its transactions roll back instead of
    // committing. Null for none.
    static void setAbandonFlag(const std::atomic<bool> *flag);

private:
    bool run(const QString &statement);
    void end();

    QSqlDatabase m_db;
    QString m_engine;
    bool m_open = false;
    QSqlError m_error;
    SqlTransaction *m_outer = nullptr;
};

#endif // SQLTRANSACTION_H
