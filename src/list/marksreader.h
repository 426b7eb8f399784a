#ifndef MARKSREADER_H
#define MARKSREADER_H

#include "clonedconnection.h"
#include "recordmarks.h"

#include <QObject>
#include <QSqlError>
#include <QString>

#include <atomic>
#include <future>
#include <memory>

// Reads the tags, completions and open questions of a whole table on a
// thread and a connection of its own, while the list's rows are read on
// another: the grouped completion statement takes about as long as the
// rows themselves.
class MarksReader : public QObject
{
    Q_OBJECT
public:
    struct Result {
        RecordMarks marks;
        QSqlError error;
        bool ok = false;
        bool cancelled = false; // its load is no longer the latest
    };

    explicit MarksReader(std::shared_ptr<std::atomic<quint64>> latest, QObject *parent = nullptr);
    ~MarksReader() override;

    // From any thread; read in this object's thread after the requests
    // before it. userId: whose tags.
    std::future<Result> request(quint64 generation, const QString &table, int userId);

    // From any thread (ClonedConnection::cut).
    void cutConnection() { m_connection.cut(); }

public slots:
    // In the reader's thread, before it ends.
    void closeConnection();

private:
    Result read(quint64 generation, const QString &table, int userId);

    std::shared_ptr<std::atomic<quint64>> m_latest;
    ClonedConnection m_connection;
    qsizetype m_lastRecords = 0;
    // The database has no questions table: not asked again on this connection.
    bool m_noQuestions = false;
};

#endif // MARKSREADER_H
