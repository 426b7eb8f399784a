#ifndef LISTLOADER_H
#define LISTLOADER_H

#include "clonedconnection.h"
#include "marksreader.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <atomic>
#include <future>
#include <memory>

// Reads a list on a thread of its own, over a connection of its own, while
// the marks reader reads the table's tags and completions beside it.
//
// A load hands back the rows in batches, the first ones as soon as they are
// read, then every record's tag and then its completion, in the order of
// the rows, and its questions not closed. A load whose generation is no longer the latest stops at the
// next row and hands back nothing more.
class ListLoader : public QObject
{
    Q_OBJECT
public:
    // marks: lives in a thread of its own and outlives this loader's loads.
    ListLoader(std::shared_ptr<std::atomic<quint64>> latest, MarksReader *marks, QObject *parent = nullptr);
    ~ListLoader() override;

    // Rows in the first batch, so that the screen fills at once.
    static constexpr int firstBatchRows = 200;
    // Later batches are handed over this often, in ms, or at this many
    // rows: a fast server's 20 ms are thousands of rows, whose intake
    // would hold the window's thread as long again on a busy machine.
    static constexpr int batchIntervalMs = 20;
    static constexpr int maxBatchRows = 4096;

    // A driver whose first row waits for the whole result: its loads run a
    // short statement for the first screen, one statement more.
    static bool buffersWholeResult(const QSqlDatabase &db);

    // From any thread: a load waiting on a silent server ends at once, as
    // one whose connection was lost; the marks' read too.
    void cutConnections();

public slots:
    // userId: whose tags the rows show.
    void load(quint64 generation, const QString &query, const QString &tableName, int userId);
    // In the worker's thread, before it ends.
    void closeConnection();

signals:
    // The first batch carries the fields (names and types, no values), also
    // when the list is empty; values are row-major.
    void rowsRead(quint64 generation, const QSqlRecord &fields, const QList<QVariant> &values, bool first);
    // After the last rows, before the tags and completions.
    void rowsComplete(quint64 generation);
    void tagsRead(quint64 generation, const QList<bool> &tags);
    void completionsRead(quint64 generation, const QList<double> &completions);
    // Each record's questions not closed, by id; none listed for most.
    void questionsRead(quint64 generation, const IdMap<int> &questions);
    void finished(quint64 generation, int statements);
    void failed(quint64 generation, const QSqlError &error);

private:
    enum class Outcome {
        Done,
        Cancelled,
        Failed
    };
    // The rows; ids: each row's record id, in order.
    Outcome run(quint64 generation, const QString &query, QList<QVariant> *ids, QSqlError *error, bool *started);
    // Sleeps ms, in slices; false when a newer load came meanwhile.
    bool pauseFor(quint64 generation, int ms);
    Outcome handMarks(quint64 generation, std::future<MarksReader::Result> &pending, const QList<QVariant> &ids,
                      QSqlError *error);
    bool cancelled(quint64 generation) const { return *m_latest != generation; }

    std::shared_ptr<std::atomic<quint64>> m_latest;
    MarksReader *m_marks;
    ClonedConnection m_connection;
    int m_statements = 0;
};

#endif // LISTLOADER_H
