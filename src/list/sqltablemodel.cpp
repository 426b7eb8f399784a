#include "sqltablemodel.h"

#include "study/tabletitles.h"

#include "listloader.h"
#include "recordmarks.h"
#include "session/reconnector.h"
#include "session/windowwork.h"
#include "sharedtexts.h"
#include "store/currentuser.h"
#include "store/logging.h"
#include "store/sqlfailure.h"
#include "store/sqlsession.h"
#include "store/valuetext.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QLocale>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QThreadPool>
#include <QWidget>
#include <utility>

SqlTableModel::SqlTableModel(const QString &tableName, QObject *parent)
    : QAbstractTableModel(parent), m_tableName(tableName), m_latest(std::make_shared<std::atomic<quint64>>(0))
{
    m_announceTimer.setInterval(0);
    connect(&m_announceTimer, &QTimer::timeout, this, &SqlTableModel::announceSlice);
    // A load that hears nothing from its server for a statement's bound is
    // cut: a stopped server's kernel still answers for it, and the load
    // would wait for ever. It then fails, or starts again elsewhere.
    m_watchdog.setInterval(1000);
    connect(&m_watchdog, &QTimer::timeout, this, [this] {
        if (!m_loading) {
            m_watchdog.stop();
            return;
        }
        if (m_sinceProgress.elapsed() < SqlSession::statementSeconds * 1000)
            return;
        m_sinceProgress.restart();
        if (m_loader)
            m_loader->cutConnections();
    });
}

SqlTableModel::~SqlTableModel()
{
    if (m_thread) {
        ++*m_latest;
        m_thread->quit();
        m_thread->wait();
        m_loader.reset();
        // After the loader, which may be waiting for it.
        m_marksThread->quit();
        m_marksThread->wait();
        m_marks.reset();
    }
}

QString SqlTableModel::tagStatement()
{
    return RecordMarks::tagStatement();
}

QString SqlTableModel::completionStatement()
{
    return RecordMarks::completionStatement();
}

double SqlTableModel::completion(qlonglong sum, qlonglong count)
{
    return RecordMarks::completion(sum, count);
}

struct SqlTableModel::Load {
    QSqlRecord fields;
    QList<QVariant> values;
    int columns = 0;
    int idColumn = -1;
    QList<bool> tags;
    QList<double> completions;
    IdMap<int> questions;
};

bool SqlTableModel::read(const QString &query, Load *load, QSqlError *error)
{
    // Each result is read to its end before the next statement runs: QPSQL
    // drops a forward-only result that is still being read.
    QSqlQuery list;
    list.setForwardOnly(true);
    ++m_statements;
    if (!list.exec(query)) {
        *error = list.lastError();
        return false;
    }
    load->fields = list.record();
    load->fields.clearValues();
    const int columns = load->columns = load->fields.count();
    const int idColumn = load->idColumn = load->fields.indexOf("id");
    QList<QVariant> &values = load->values;
    values.reserve(m_values.size()); // a refresh mostly finds as many rows
    SharedTexts shared(columns);
    while (list.next()) {
        for (int column = 0; column < columns; ++column)
            values.append(shared.share(column, list.value(column)));
    }
    if (list.lastError().type() != QSqlError::NoError) {
        *error = list.lastError();
        return false;
    }
    list.finish();
    const int rows = columns > 0 ? int(values.size() / columns) : 0;

    RecordMarks marks;
    if (rows > 0) {
        const QSqlDatabase db = QSqlDatabase::database();
        m_statements += 3;
        marks.reserve(rows);
        if (!marks.readTags(db, m_tableName, CurrentUser::id(), {}, error)
            || !marks.readCompletions(db, m_tableName, {}, error) || !marks.readQuestions(db, m_tableName, {}, error))
            return false;
        load->questions = marks.openQuestions();
    }
    load->tags.reserve(rows);
    load->completions.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        const QVariant id = idColumn >= 0 ? values.at(qsizetype(row) * columns + idColumn) : QVariant(QString());
        load->tags.append(marks.tagged(id));
        load->completions.append(marks.completionOf(id));
    }
    // Drop the rows when the list query left no column, so counts agree.
    if (columns == 0)
        values.clear();
    return true;
}

QWidget *SqlTableModel::window() const
{
    auto *widget = qobject_cast<QWidget *>(QObject::parent());
    return widget ? widget->window() : nullptr;
}

void SqlTableModel::fail(const QSqlError &error)
{
    m_error = error;
    // The rows shown stay: a failed read is not an empty table.
    qCDebug(listLog) << "cannot load" << m_tableName << error.text();
    // What it means first, the engine's own words after.
    const QString sentence = SqlFailure::sentence(error);
    emit loadFailed(sentence.isEmpty() ? error.text() : sentence + "\n" + error.text().trimmed());
}

void SqlTableModel::cancelLoad()
{
    ++m_generation;
    *m_latest = m_generation;
    m_loading = false;
}

void SqlTableModel::setQuery(const QString &query)
{
    cancelLoad();
    m_query = query;
    m_statements = 0;

    // The new load is built beside the shown one and swapped in at the end,
    // so the previous rows are freed after the statements, not while the
    // driver allocates the new result.
    Load load;
    QSqlError error;
    // The load runs on the window's thread: at least the cursor says so.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setOverrideCursor(Qt::BusyCursor);
    bool ok = query.isEmpty();
    const auto readAll = [&] {
        WindowWork::run(window(), tr("Lecture de la liste"), [&] { ok = read(query, &load, &error); });
    };
    if (!ok)
        readAll();
    // A connection the server dropped is reopened once, quietly.
    if (!ok && Reconnector::isLost(error) && Reconnector::instance()->reopen()) {
        load = Load();
        readAll();
    }
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::restoreOverrideCursor();
    if (!ok) {
        fail(error);
        return;
    }
    m_error = QSqlError();

    beginResetModel();
    m_fields = load.fields;
    m_values.swap(load.values);
    m_columns = load.columns;
    m_idColumn = load.idColumn;
    m_rows = m_columns > 0 ? int(m_values.size() / m_columns) : 0;
    tags.swap(load.tags);
    completions.swap(load.completions);
    m_questions = load.questions;
    m_announcements.clear();
    endResetModel();
    emit loaded();
}

void SqlTableModel::refresh()
{
    setQuery(m_query);
}

void SqlTableModel::startLoader()
{
    if (m_thread)
        return;
    m_marksThread = new QThread(this);
    m_marksThread->setObjectName("list marks " + m_tableName);
    m_marks = std::make_unique<MarksReader>(m_latest);
    m_marks->moveToThread(m_marksThread);
    // In the worker's thread, as it ends: the connection is its own.
    connect(m_marksThread, &QThread::finished, m_marks.get(), &MarksReader::closeConnection, Qt::DirectConnection);
    m_marksThread->start();
    m_thread = new QThread(this);
    m_thread->setObjectName("list loader " + m_tableName);
    m_loader = std::make_unique<ListLoader>(m_latest, m_marks.get());
    m_loader->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_loader.get(), &ListLoader::closeConnection, Qt::DirectConnection);
    connect(m_loader.get(), &ListLoader::rowsRead, this, &SqlTableModel::rowsRead);
    const auto progress = [this] { m_sinceProgress.restart(); };
    connect(m_loader.get(), &ListLoader::rowsRead, this, progress);
    connect(m_loader.get(), &ListLoader::rowsComplete, this, progress);
    connect(m_loader.get(), &ListLoader::tagsRead, this, progress);
    connect(m_loader.get(), &ListLoader::completionsRead, this, progress);
    connect(m_loader.get(), &ListLoader::rowsComplete, this, [this](quint64 generation) {
        if (generation == m_generation)
            emit allRowsRead();
    });
    connect(m_loader.get(), &ListLoader::tagsRead, this, &SqlTableModel::tagsRead);
    connect(m_loader.get(), &ListLoader::completionsRead, this, &SqlTableModel::completionsRead);
    connect(m_loader.get(), &ListLoader::questionsRead, this, &SqlTableModel::questionsRead);
    connect(m_loader.get(), &ListLoader::finished, this, &SqlTableModel::loadFinished);
    connect(m_loader.get(), &ListLoader::failed, this, &SqlTableModel::loadFailedIn);
    m_thread->start();
}

void SqlTableModel::load(const QString &query)
{
    cancelLoad();
    discardReplaced();
    m_query = query;
    if (query.isEmpty()) {
        beginResetModel();
        m_fields = QSqlRecord();
        m_values.clear();
        m_columns = 0;
        m_idColumn = -1;
        m_rows = 0;
        tags.clear();
        completions.clear();
        m_questions = IdMap<int>();
        m_announcements.clear();
        endResetModel();
        m_error = QSqlError();
        emit loaded();
        return;
    }
    startLoader();
    m_loading = true;
    m_rowsArrived = false;
    m_sinceProgress.start();
    m_watchdog.start();
    QMetaObject::invokeMethod(m_loader.get(), "load", Qt::QueuedConnection, Q_ARG(quint64, m_generation),
                              Q_ARG(QString, query), Q_ARG(QString, m_tableName), Q_ARG(int, CurrentUser::id()));
    emit loadStarted();
}

void SqlTableModel::reload()
{
    load(m_query);
}

void SqlTableModel::rowsRead(quint64 generation, const QSqlRecord &fields, const QList<QVariant> &values, bool first)
{
    if (generation != m_generation)
        return;
    const int columns = fields.count();
    const int rows = columns > 0 ? int(values.size() / columns) : 0;
    if (first) {
        m_rowsArrived = true;
        beginResetModel();
        // The rows shown until now take long to free: not on this thread,
        // and not while the new ones come (both would wait on the
        // allocator's lock).
        m_replaced.append(QList<QVariant>());
        m_replaced.last().swap(m_values);
        m_fields = fields;
        m_columns = columns;
        m_idColumn = fields.indexOf("id");
        // A reload mostly finds as many rows: room for them at once.
        m_values.reserve(qMax(qsizetype(m_rows) * columns, values.size()));
        m_values.append(values);
        m_rows = rows;
        tags.clear();
        completions.clear();
        m_announcements.clear();
        endResetModel();
        return;
    }
    if (rows == 0)
        return;
    beginInsertRows(QModelIndex(), m_rows, m_rows + rows - 1);
    m_values.append(values);
    m_rows += rows;
    m_arriving = &values;
    endInsertRows();
    m_arriving = nullptr;
}

void SqlTableModel::tagsRead(quint64 generation, const QList<bool> &read)
{
    if (generation != m_generation || read.size() != m_rows)
        return;
    tags = read;
    announce(TagRole);
}

void SqlTableModel::completionsRead(quint64 generation, const QList<double> &read)
{
    if (generation != m_generation || read.size() != m_rows)
        return;
    completions = read;
    announce(CompletionRole);
}

void SqlTableModel::questionsRead(quint64 generation, const IdMap<int> &read)
{
    // Asked for by a tooltip only: nothing to repaint.
    if (generation == m_generation)
        m_questions = read;
}

int SqlTableModel::openQuestions(int row) const
{
    if (row < 0 || row >= m_rows || m_idColumn < 0 || m_questions.isEmpty())
        return 0;
    return m_questions.value(value(row, m_idColumn), 0);
}

void SqlTableModel::announce(int role)
{
    m_announcements.push_back({role, 0});
    if (!m_announceTimer.isActive())
        m_announceTimer.start();
}

void SqlTableModel::announceSlice()
{
    // A view and a sorting proxy map every row of a change: a long list's
    // is told in slices, between events.
    while (!m_announcements.empty() && m_announcements.front().next >= m_rows)
        m_announcements.pop_front();
    if (m_announcements.empty()) {
        m_announceTimer.stop();
        return;
    }
    Announcement &announcement = m_announcements.front();
    const int first = announcement.next;
    const int last = std::min(m_rows, first + announcedRows) - 1;
    announcement.next = last + 1;
    const int role = announcement.role;
    emit dataChanged(index(first, 0), index(last, m_columns - 1), {role});
    // The vertical header shows the tag.
    if (role == TagRole)
        emit headerDataChanged(Qt::Vertical, first, last);
}

void SqlTableModel::loadFinished(quint64 generation, int statements)
{
    if (generation != m_generation)
        return;
    m_loading = false;
    m_statements = statements;
    m_error = QSqlError();
    // The room the cells' list grew by and no row took is left as it is:
    // never written, it takes no memory, and squeezing the list moved every
    // cell on this thread (40 ms at 100,000 rows).
    discardReplaced();
    emit loaded();
}

void SqlTableModel::discardReplaced()
{
    if (m_replaced.isEmpty())
        return;
    auto held = std::make_shared<QList<QList<QVariant>>>();
    held->swap(m_replaced);
    QThreadPool::globalInstance()->start([held = std::move(held)]() mutable { held.reset(); });
}

void SqlTableModel::loadFailedIn(quint64 generation, const QSqlError &error)
{
    if (generation != m_generation)
        return;
    m_loading = false;
    discardReplaced();
    fail(error);
}

bool SqlTableModel::readRows(const QStringList &ids, Load *load, QSqlError *error)
{
    // The list narrowed to the records; ORDER BY and joins stay inside.
    QSqlQuery list;
    list.setForwardOnly(true);
    ++m_statements;
    if (!list.exec(
            QString("SELECT * FROM (%1) cardine_rows WHERE cardine_rows.id IN (%2)").arg(m_query, ids.join(',')))) {
        *error = list.lastError();
        return false;
    }
    load->fields = list.record();
    if (load->fields.count() != m_columns || load->fields.indexOf("id") != m_idColumn) {
        *error = QSqlError(QString(), QStringLiteral("the narrowed list has other columns"), QSqlError::StatementError);
        return false;
    }
    while (list.next()) {
        for (int column = 0; column < m_columns; ++column)
            load->values.append(list.value(column));
    }
    if (list.lastError().type() != QSqlError::NoError) {
        *error = list.lastError();
        return false;
    }
    list.finish();
    RecordMarks marks;
    const QSqlDatabase db = QSqlDatabase::database();
    m_statements += 3;
    if (!marks.readTags(db, m_tableName, CurrentUser::id(), ids, error)
        || !marks.readCompletions(db, m_tableName, ids, error) || !marks.readQuestions(db, m_tableName, ids, error))
        return false;
    load->questions = marks.openQuestions();
    const int rows = int(load->values.size() / m_columns);
    for (int row = 0; row < rows; ++row) {
        const QVariant &id = load->values.at(qsizetype(row) * m_columns + m_idColumn);
        load->tags.append(marks.tagged(id));
        load->completions.append(marks.completionOf(id));
    }
    return true;
}

bool SqlTableModel::refreshRows(const QStringList &requested)
{
    if (requested.isEmpty())
        return true;
    // Only integer ids go into the statement's text.
    QStringList ids;
    for (const QString &id : requested) {
        qint64 number = 0;
        if (!IdMap<bool>::canonicalInteger(id, &number) || ids.contains(id))
            continue;
        ids << id;
    }
    const bool partial = !m_loading && !ids.isEmpty() && ids.size() <= partialLimit && m_idColumn >= 0 && m_columns > 0
        && !m_query.isEmpty() && completionsKnown() && tags.size() == qsizetype(m_rows);
    if (!partial) {
        reload();
        return true;
    }
    m_statements = 0;
    Load load;
    QSqlError error;
    bool ok = false;
    const auto readSome = [&] {
        WindowWork::run(window(), tr("Lecture de la liste"), [&] { ok = readRows(ids, &load, &error); });
    };
    readSome();
    if (!ok && Reconnector::isLost(error) && Reconnector::instance()->reopen()) {
        load = Load();
        readSome();
    }
    if (!ok) {
        if (Reconnector::isLost(error)) {
            fail(error);
            return false;
        }
        // A query the engine cannot narrow is read whole.
        qCDebug(listLog) << "reloading" << m_tableName << "whole:" << error.text();
        reload();
        return true;
    }

    IdMap<int> fresh; // id to its row in load
    const int freshRows = int(load.values.size() / m_columns);
    for (int row = 0; row < freshRows; ++row)
        fresh.insert(load.values.at(qsizetype(row) * m_columns + m_idColumn).toString(), row);
    IdMap<bool> wanted;
    for (const QString &id : std::as_const(ids)) {
        wanted.insert(id, true);
        m_questions.insert(id, load.questions.value(id, 0));
    }

    // Rows of the records in place, from the last so that removals keep the
    // rows before them where they are.
    QSet<int> placed;
    for (int row = m_rows - 1; row >= 0; --row) {
        const QVariant &id = value(row, m_idColumn);
        if (!wanted.contains(id))
            continue;
        const int from = fresh.value(id, -1);
        if (from < 0 || placed.contains(from)) {
            beginRemoveRows(QModelIndex(), row, row);
            m_values.remove(qsizetype(row) * m_columns, m_columns);
            tags.remove(row);
            completions.remove(row);
            --m_rows;
            endRemoveRows();
            continue;
        }
        placed.insert(from);
        for (int column = 0; column < m_columns; ++column)
            m_values[qsizetype(row) * m_columns + column] = load.values.at(qsizetype(from) * m_columns + column);
        tags[row] = load.tags.at(from);
        completions[row] = load.completions.at(from);
        emit dataChanged(index(row, 0), index(row, m_columns - 1));
        emit headerDataChanged(Qt::Vertical, row, row);
    }
    // New records at the end; the view's sort puts them in their place.
    QList<int> added;
    for (int row = 0; row < freshRows; ++row) {
        if (!placed.contains(row))
            added << row;
    }
    // An empty list has no columns either: its first rows bring them, which
    // views only take from a reset.
    const bool firstRows = m_rows == 0 && !added.isEmpty();
    if (firstRows)
        beginResetModel();
    if (!added.isEmpty()) {
        if (!firstRows)
            beginInsertRows(QModelIndex(), m_rows, m_rows + int(added.size()) - 1);
        for (int from : std::as_const(added)) {
            for (int column = 0; column < m_columns; ++column)
                m_values.append(load.values.at(qsizetype(from) * m_columns + column));
            tags.append(load.tags.at(from));
            completions.append(load.completions.at(from));
        }
        m_rows += int(added.size());
        if (!firstRows)
            endInsertRows();
    }
    if (firstRows)
        endResetModel();
    m_error = QSqlError();
    return true;
}

QString SqlTableModel::idText(int row) const
{
    if (m_idColumn < 0)
        return QString();
    return value(row, m_idColumn).toString();
}

QSqlRecord SqlTableModel::record(int row) const
{
    QSqlRecord result = m_fields;
    if (row < 0 || row >= rowCount())
        return result;
    for (int column = 0; column < m_columns; ++column)
        result.setValue(column, m_values.at(qsizetype(row) * m_columns + column));
    return result;
}

int SqlTableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_rows;
}

int SqlTableModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || m_rows == 0)
        return 0;
    return m_columns;
}

QVariant SqlTableModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= rowCount())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        if (index.column() < 0 || index.column() >= m_columns)
            return QVariant();
        const QString text = displayText(m_values.at(qsizetype(row) * m_columns + index.column()));
        if (role == Qt::DisplayRole)
            return text;
        // The whole text, for a cell too narrow to show it, and what is
        // still asked about the record.
        const QString questions = questionsText(openQuestions(row));
        if (questions.isEmpty())
            return text.isEmpty() ? QVariant() : QVariant(text);
        return text.isEmpty() ? questions : text + '\n' + questions;
    }
    case SortRole:
        if (index.column() < 0 || index.column() >= m_columns)
            return QVariant();
        return m_values.at(qsizetype(row) * m_columns + index.column());
    case IdRole:
        return idText(row);
    case TagRole:
        return row < tags.size() && tags.at(row);
    case CompletionRole:
        if (row >= completions.size())
            return QVariant();
        return completions.at(row);
    default:
        return QVariant();
    }
}

QString SqlTableModel::questionsText(int count)
{
    if (count <= 0)
        return QString();
    return count == 1 ? tr("1 question ouverte") : tr("%1 questions ouvertes").arg(count);
}

QString SqlTableModel::displayText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return QLocale().toString(value.toDate(), QLocale::ShortFormat);
    case QMetaType::QDateTime: {
        const QDateTime when = value.toDateTime();
        if (when.time() == QTime(0, 0))
            return QLocale().toString(when.date(), QLocale::ShortFormat);
        return QLocale().toString(when, QLocale::ShortFormat);
    }
    case QMetaType::QString: {
        const QString text = value.toString();
        // "2024-03-05", or with a midnight time, from a driver that gives
        // dates as text.
        const QDate date = ValueText::dayAlone(text);
        if (date.isValid())
            return QLocale().toString(date, QLocale::ShortFormat);
        return text;
    }
    default:
        return value.toString();
    }
}

QVariant SqlTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // A newly chosen column sorts up first, whatever the last order.
    if (orientation == Qt::Horizontal && role == Qt::InitialSortOrderRole)
        return int(Qt::AscendingOrder);
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (section < 0 || section >= columnCount())
            return QVariant();
        return TableTitles::column(m_fields.fieldName(section));
    }
    if (orientation == Qt::Vertical && role == Qt::ToolTipRole) {
        const QString questions = questionsText(openQuestions(section));
        return questions.isEmpty() ? QVariant() : QVariant(questions);
    }
    if (orientation == Qt::Vertical && role == Qt::DecorationRole) {
        if (section < 0 || section >= tags.size() || !tags.at(section))
            return QVariant();
        if (m_flag.isNull())
            m_flag = QIcon(":/icons/small/flag_green.png");
        return m_flag;
    }
    return QVariant();
}
