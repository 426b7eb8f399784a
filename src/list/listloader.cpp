#include "listloader.h"

#include "store/schema.h"
#include "store/sqlfailure.h"

#include "session/reconnector.h"
#include "sharedtexts.h"
#include "store/logging.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>

#include <chrono>

ListLoader::ListLoader(std::shared_ptr<std::atomic<quint64>> latest, MarksReader *marks, QObject *parent)
    : QObject(parent), m_latest(std::move(latest)), m_marks(marks), m_connection(QStringLiteral("cardine-list"))
{
    qRegisterMetaType<QSqlRecord>();
    qRegisterMetaType<QSqlError>();
    qRegisterMetaType<QList<QVariant>>();
    qRegisterMetaType<QList<bool>>();
    qRegisterMetaType<QList<double>>();
    qRegisterMetaType<IdMap<int>>();
}

ListLoader::~ListLoader() = default;

bool ListLoader::buffersWholeResult(const QSqlDatabase &db)
{
    // QMYSQL stores every row of a result before next() gives the first.
    return db.driverName().startsWith(QLatin1String("QMYSQL")) || db.driverName() == QLatin1String("QMARIADB");
}

void ListLoader::cutConnections()
{
    m_connection.cut();
    m_marks->cutConnection();
}

void ListLoader::closeConnection()
{
    m_connection.close();
}

void ListLoader::load(quint64 generation, const QString &query, const QString &tableName, int userId)
{
    if (cancelled(generation))
        return;
    m_statements = 0;
    // The marks are read beside the rows, on the reader's own connection.
    std::future<MarksReader::Result> marks = m_marks->request(generation, tableName, userId);
    QSqlError error;
    bool started = false;
    QList<QVariant> ids;
    Outcome outcome = run(generation, query, &ids, &error, &started);
    // A connection the server dropped (a restart, a killed session, an idle
    // night) is opened again once, quietly, when no row was handed over yet;
    // while servers answer but none takes writes (a failover's election),
    // again with a growing pause, for as long as a save waits. A server
    // gone is said at once.
    QElapsedTimer waited;
    waited.start();
    int pause = 0;
    const bool server = Schema::engineForDriver(m_connection.database().driverName()) != "sqlite";
    while (outcome == Outcome::Failed && !started
           && (Reconnector::isLost(error, m_connection.database()) || error.type() == QSqlError::ConnectionError)
           && (pause == 0 || (server && SqlFailure::isAwaitingWriter(error)))
           && waited.elapsed() < Reconnector::failoverWaitSeconds * 1000) {
        m_connection.close();
        if (pause > 0 && !pauseFor(generation, pause))
            return;
        pause = pause == 0 ? Reconnector::firstPauseMs : std::min(pause * 2, Reconnector::longestPauseMs);
        error = QSqlError();
        ids.clear();
        // The marks' read met the same server: it is made again beside.
        marks = m_marks->request(generation, tableName, userId);
        outcome = run(generation, query, &ids, &error, &started);
    }
    if (outcome == Outcome::Cancelled)
        return;
    if (outcome == Outcome::Failed) {
        // The next load starts from a new connection.
        if (Reconnector::isLost(error, m_connection.database()) || error.type() == QSqlError::ConnectionError)
            m_connection.close();
    } else if (outcome == Outcome::Done && !ids.isEmpty()) {
        outcome = handMarks(generation, marks, ids, &error);
    }
    if (outcome == Outcome::Failed) {
        qCDebug(listLog) << "cannot load" << tableName << error.text();
        emit failed(generation, error);
    } else if (outcome == Outcome::Done) {
        emit finished(generation, m_statements);
    }
}

bool ListLoader::pauseFor(quint64 generation, int ms)
{
    QElapsedTimer slept;
    slept.start();
    while (slept.elapsed() < ms) {
        if (cancelled(generation))
            return false;
        QThread::msleep(20);
    }
    return !cancelled(generation);
}

ListLoader::Outcome ListLoader::handMarks(quint64 generation, std::future<MarksReader::Result> &pending,
                                          const QList<QVariant> &ids, QSqlError *error)
{
    // A newer load need not wait for the end of this one's statement.
    while (pending.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        if (cancelled(generation))
            return Outcome::Cancelled;
    }
    MarksReader::Result read;
    try {
        read = pending.get();
    } catch (const std::future_error &) {
        // The reader's thread ended first: the list is going.
        return Outcome::Cancelled;
    }
    if (read.cancelled || cancelled(generation))
        return Outcome::Cancelled;
    if (!read.ok) {
        *error = read.error;
        return Outcome::Failed;
    }
    m_statements += 3;
    QList<bool> tags;
    tags.reserve(ids.size());
    for (const QVariant &id : ids)
        tags.append(read.marks.tagged(id));
    emit tagsRead(generation, tags);
    QList<double> completions;
    completions.reserve(ids.size());
    for (const QVariant &id : ids)
        completions.append(read.marks.completionOf(id));
    emit completionsRead(generation, completions);
    emit questionsRead(generation, read.marks.openQuestions());
    return Outcome::Done;
}

ListLoader::Outcome ListLoader::run(quint64 generation, const QString &query, QList<QVariant> *ids, QSqlError *error,
                                    bool *started)
{
    if (!m_connection.open(error))
        return Outcome::Failed;
    QSqlDatabase db = m_connection.database();

    // Read to its end before the next statement: QPSQL drops a forward-only
    // result that is still being read.
    QList<QVariant> preview;
    int previewColumns = 0;
    bool first = true;
    if (buffersWholeResult(db)) {
        // The driver receives the whole result before its first row: the
        // first screen comes from a short statement of its own.
        QSqlQuery head(db);
        head.setForwardOnly(true);
        ++m_statements;
        if (head.exec(QString("SELECT * FROM (%1) cardine_first LIMIT %2").arg(query).arg(firstBatchRows))) {
            QSqlRecord fields = head.record();
            fields.clearValues();
            const int columns = previewColumns = fields.count();
            while (head.next()) {
                for (int column = 0; column < columns; ++column)
                    preview.append(head.value(column));
            }
            head.finish();
            if (head.lastError().type() == QSqlError::NoError && columns > 0) {
                if (cancelled(generation))
                    return Outcome::Cancelled;
                emit rowsRead(generation, fields, preview, true);
                *started = true;
                first = false;
            } else {
                preview.clear();
            }
        } else if (Reconnector::isLost(head.lastError(), db)) {
            *error = head.lastError();
            return Outcome::Failed;
        }
        // Otherwise a query that cannot be narrowed is read whole only.
    }
    {
        QSqlQuery list(db);
        list.setForwardOnly(true);
        ++m_statements;
        if (!list.exec(query)) {
            *error = list.lastError();
            return Outcome::Failed;
        }
        QSqlRecord fields = list.record();
        fields.clearValues();
        const int columns = fields.count();
        const int idColumn = fields.indexOf("id");
        QList<QVariant> batch;
        QElapsedTimer sinceBatch;
        sinceBatch.start();
        int rowsInBatch = 0;
        SharedTexts shared(columns);
        // Rows of the whole result still to compare with the first screen's.
        qsizetype previewed = preview.size();
        if (!first && fields.count() != previewColumns) {
            preview.clear();
            previewed = 0;
            first = true;
        }
        while (list.next()) {
            if (previewed > 0) {
                const qsizetype at = qsizetype(ids->size()) * columns;
                bool same = at + columns <= preview.size();
                for (int column = 0; same && column < columns; ++column)
                    same = list.value(column) == preview.at(at + column);
                if (same) {
                    ids->append(idColumn >= 0 ? preview.at(at + idColumn) : QVariant(QString()));
                    if (at + columns == preview.size())
                        previewed = 0;
                    continue;
                }
                // The list changed between the two statements: shown again
                // from its first row.
                batch = preview.mid(0, at);
                rowsInBatch = int(ids->size());
                previewed = 0;
                first = true;
            }
            for (int column = 0; column < columns; ++column)
                batch.append(shared.share(column, list.value(column)));
            ids->append(idColumn >= 0 ? batch.at(batch.size() - columns + idColumn) : QVariant(QString()));
            ++rowsInBatch;
            // Every 64 rows: a clock read per row would show in the load.
            if ((rowsInBatch & 63) != 0 && !(first && rowsInBatch == firstBatchRows))
                continue;
            if (cancelled(generation))
                return Outcome::Cancelled;
            if (first ? rowsInBatch >= firstBatchRows
                      : sinceBatch.elapsed() >= batchIntervalMs || rowsInBatch >= maxBatchRows) {
                emit rowsRead(generation, fields, batch, first);
                *started = true;
                batch = QList<QVariant>();
                first = false;
                rowsInBatch = 0;
                sinceBatch.restart();
            }
        }
        if (list.lastError().type() != QSqlError::NoError) {
            *error = list.lastError();
            return Outcome::Failed;
        }
        list.finish();
        // QMYSQL takes a result the connection lost midway for an empty or
        // shorter one, without an error: a statement after it tells, and a
        // list cut short is a failed read, not a shorter list.
        if (Schema::engineForDriver(db.driverName()) == "mysql") {
            QSqlQuery check(db);
            ++m_statements;
            if (!check.exec("SELECT 1")) {
                *error = check.lastError();
                return Outcome::Failed;
            }
        }
        if (cancelled(generation))
            return Outcome::Cancelled;
        // Fewer rows than the first screen showed.
        if (previewed > 0 || (!first && qsizetype(ids->size()) * columns < preview.size())) {
            batch = preview.mid(0, qsizetype(ids->size()) * columns);
            first = true;
        }
        if (columns == 0)
            batch.clear();
        if (first || !batch.isEmpty())
            emit rowsRead(generation, fields, batch, first);
        emit rowsComplete(generation);
        *started = true;
    }
    return Outcome::Done;
}
