#include "marksreader.h"

#include "session/reconnector.h"

#include <QStringList>

MarksReader::MarksReader(std::shared_ptr<std::atomic<quint64>> latest, QObject *parent)
    : QObject(parent), m_latest(std::move(latest)), m_connection(QStringLiteral("cardine-marks"))
{ }

MarksReader::~MarksReader() = default;

std::future<MarksReader::Result> MarksReader::request(quint64 generation, const QString &table, int userId)
{
    // Shared with the queued call, which outlives this function; if that call is discarded unrun,
    // the promise goes with it and the waiting future throws future_error rather than blocking.
    auto promise = std::make_shared<std::promise<Result>>();
    std::future<Result> result = promise->get_future();
    QMetaObject::invokeMethod(
        this, [this, promise, generation, table, userId] { promise->set_value(read(generation, table, userId)); },
        Qt::QueuedConnection);
    return result;
}

void MarksReader::closeConnection()
{
    m_connection.close();
    m_noQuestions = false;
}

MarksReader::Result MarksReader::read(quint64 generation, const QString &table, int userId)
{
    Result result;
    // A connection the server dropped is opened again once, quietly:
    // nothing of this read was shown yet.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (*m_latest != generation) {
            result.cancelled = true;
            return result;
        }
        result = Result();
        if (m_connection.open(&result.error)) {
            QSqlDatabase db = m_connection.database();
            result.marks.reserve(m_lastRecords);
            result.ok = result.marks.readTags(db, table, userId, {}, &result.error)
                && result.marks.readCompletions(db, table, {}, &result.error)
                && (m_noQuestions || result.marks.readQuestions(db, table, {}, &result.error, &m_noQuestions));
        }
        if (result.ok) {
            m_lastRecords = result.marks.completionCount();
            return result;
        }
        const bool lost = Reconnector::isLost(result.error, m_connection.database());
        if (lost || result.error.type() == QSqlError::ConnectionError) {
            m_connection.close();
            m_noQuestions = false;
        }
        if (!lost)
            break;
    }
    return result;
}
