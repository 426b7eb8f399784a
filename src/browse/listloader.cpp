#include "listloader.h"

#include "connection/reconnector.h"
#include "recordmarks.h"
#include "sharedtexts.h"
#include "store/connectoptions.h"
#include "store/serverhosts.h"
#include "store/sqlsession.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

ListLoader::ListLoader(std::shared_ptr<std::atomic<quint64>> latest, QObject *parent)
    : QObject(parent), m_latest(std::move(latest))
{
    static int serial = 0;
    m_connection = QString("cardine-list-%1").arg(++serial);
    qRegisterMetaType<QSqlRecord>();
    qRegisterMetaType<QSqlError>();
    qRegisterMetaType<QList<QVariant>>();
    qRegisterMetaType<QList<bool>>();
    qRegisterMetaType<QList<double>>();
}

ListLoader::~ListLoader() = default;

bool ListLoader::openConnection(QSqlError *error)
{
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen())
            return true;
    } else {
        // The thread-safe clone, by name: the login's driver, server,
        // database, options and credentials.
        QSqlDatabase::cloneDatabase(QLatin1String(QSqlDatabase::defaultConnection), m_connection);
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isValid()) {
        *error = QSqlError(QString(), tr("Aucune connexion ouverte dont la liste puisse reprendre les réglages."),
                           QSqlError::ConnectionError);
        return false;
    }
    QString setupError;
    // Through the login's servers when it listed several: the one that
    // accepts writes now, which the clone's own host may no longer be.
    const ServerHosts servers = Reconnector::serversFor(db);
    if (!servers.isEmpty()) {
        if (servers.open(db, ConnectOptions::readWriteTimeoutSeconds, &setupError))
            return true;
        *error = QSqlError(QString(), setupError, QSqlError::ConnectionError);
        return false;
    }
    if (!db.open()) {
        *error = db.lastError();
        return false;
    }
    if (!SqlSession::configure(db, &setupError)) {
        *error = QSqlError(QString(), setupError, QSqlError::ConnectionError);
        db.close();
        return false;
    }
    return true;
}

bool ListLoader::buffersWholeResult(const QSqlDatabase &db)
{
    // QMYSQL stores every row of a result before next() gives the first.
    return db.driverName().startsWith(QLatin1String("QMYSQL")) || db.driverName() == QLatin1String("QMARIADB");
}

void ListLoader::closeConnection()
{
    if (!QSqlDatabase::contains(m_connection))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

void ListLoader::load(quint64 generation, const QString &query, const QString &tableName, int userId)
{
    if (cancelled(generation))
        return;
    m_statements = 0;
    QSqlError error;
    bool started = false;
    Outcome outcome = run(generation, query, tableName, userId, &error, &started);
    // A connection the server dropped (a restart, a killed session, an idle
    // night) is opened again once, quietly, when no row was handed over yet.
    if (outcome == Outcome::Failed && !started && Reconnector::isLost(error)) {
        closeConnection();
        error = QSqlError();
        outcome = run(generation, query, tableName, userId, &error, &started);
    }
    if (outcome == Outcome::Failed) {
        qDebug() << "cannot load" << tableName << error.text();
        // The next load starts from a new connection.
        if (Reconnector::isLost(error) || error.type() == QSqlError::ConnectionError)
            closeConnection();
        emit failed(generation, error);
    } else if (outcome == Outcome::Done) {
        emit finished(generation, m_statements);
    }
}

ListLoader::Outcome ListLoader::run(quint64 generation, const QString &query, const QString &tableName,
                                    int userId, QSqlError *error, bool *started)
{
    if (!openConnection(error))
        return Outcome::Failed;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);

    // Read to its end before the next statement: QPSQL drops a forward-only
    // result that is still being read.
    QList<QVariant> ids;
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
        } else if (Reconnector::isLost(head.lastError())) {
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
                const qsizetype at = qsizetype(ids.size()) * columns;
                bool same = at + columns <= preview.size();
                for (int column = 0; same && column < columns; ++column)
                    same = list.value(column) == preview.at(at + column);
                if (same) {
                    ids.append(idColumn >= 0 ? preview.at(at + idColumn) : QVariant(QString()));
                    if (at + columns == preview.size())
                        previewed = 0;
                    continue;
                }
                // The list changed between the two statements: shown again
                // from its first row.
                batch = preview.mid(0, at);
                rowsInBatch = int(ids.size());
                previewed = 0;
                first = true;
            }
            for (int column = 0; column < columns; ++column)
                batch.append(shared.share(column, list.value(column)));
            ids.append(idColumn >= 0 ? batch.at(batch.size() - columns + idColumn) : QVariant(QString()));
            ++rowsInBatch;
            // Every 64 rows: a clock read per row would show in the load.
            if ((rowsInBatch & 63) != 0 && !(first && rowsInBatch == firstBatchRows))
                continue;
            if (cancelled(generation))
                return Outcome::Cancelled;
            if (first ? rowsInBatch >= firstBatchRows : sinceBatch.elapsed() >= batchIntervalMs) {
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
        if (cancelled(generation))
            return Outcome::Cancelled;
        // Fewer rows than the first screen showed.
        if (previewed > 0 || (!first && qsizetype(ids.size()) * columns < preview.size())) {
            batch = preview.mid(0, qsizetype(ids.size()) * columns);
            first = true;
        }
        if (columns == 0)
            batch.clear();
        if (first || !batch.isEmpty())
            emit rowsRead(generation, fields, batch, first);
        *started = true;
    }
    if (ids.isEmpty())
        return Outcome::Done;

    RecordMarks marks;
    ++m_statements;
    if (!marks.readTags(db, tableName, userId, {}, error))
        return Outcome::Failed;
    if (cancelled(generation))
        return Outcome::Cancelled;
    QList<bool> tags;
    tags.reserve(ids.size());
    for (const QVariant &id : std::as_const(ids))
        tags.append(marks.tagged(id));
    emit tagsRead(generation, tags);

    marks.reserve(ids.size());
    ++m_statements;
    if (!marks.readCompletions(db, tableName, {}, error))
        return Outcome::Failed;
    if (cancelled(generation))
        return Outcome::Cancelled;
    QList<double> completions;
    completions.reserve(ids.size());
    for (const QVariant &id : std::as_const(ids))
        completions.append(marks.completionOf(id));
    emit completionsRead(generation, completions);
    return Outcome::Done;
}
