#include "sqltablemodel.h"

#include "browse/tabletitles.h"

#include "connection/reconnector.h"
#include "user/currentuser.h"

#include <QApplication>
#include <QDebug>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <utility>

SqlTableModel::SqlTableModel(const QString &tableName, QObject *parent)
    : QAbstractTableModel(parent), m_tableName(tableName)
{
}

QString SqlTableModel::tagStatement()
{
    return QStringLiteral("SELECT table_id FROM table_monitors WHERE table_nom=? AND utilisateur_id=?");
}

QString SqlTableModel::completionStatement()
{
    return QStringLiteral("SELECT field_id, SUM(state) AS total, COUNT(state) AS counted "
                          "FROM fields WHERE table_name=? GROUP BY field_id");
}

double SqlTableModel::completion(qlonglong sum, qlonglong count)
{
    // No stored state counts as complete.
    return count > 0 ? 0.5 + 0.5 * (double(sum) / double(count)) : 1.0;
}

namespace {

// An id in its canonical decimal form ("42", "-7"; not "042", "+4", " 4"),
// which is the form an integer id column gives as text.
bool canonicalInteger(QStringView text, qint64 *number)
{
    const qsizetype sign = text.startsWith(u'-') ? 1 : 0;
    const qsizetype digits = text.size() - sign;
    if (digits < 1 || digits > 18 || (text.at(sign) == u'0' && (digits > 1 || sign)))
        return false;
    qint64 value = 0;
    for (qsizetype i = sign; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    *number = sign ? -value : value;
    return true;
}

bool isIntegerType(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return !value.isNull();
    default:
        return false;
    }
}

// Values by record id, joined as the database compares ids: as text. Ids
// in canonical integer form take an integer key, which is much cheaper to
// hash; two ids match through it exactly when their texts are equal.
template <typename T>
class IdMap
{
public:
    void reserve(qsizetype size) { numbers.reserve(size); }
    void insert(const QString &id, T value)
    {
        qint64 number = 0;
        if (canonicalInteger(id, &number))
            numbers.insert(number, value);
        else
            texts.insert(id, value);
    }
    T value(const QVariant &id, T fallback) const
    {
        if (isIntegerType(id))
            return numbers.value(id.toLongLong(), fallback);
        const QString text = id.toString();
        qint64 number = 0;
        if (canonicalInteger(text, &number))
            return numbers.value(number, fallback);
        return texts.value(text, fallback);
    }

private:
    QHash<qint64, T> numbers;
    QHash<QString, T> texts;
};

} // namespace

struct SqlTableModel::Load {
    QSqlRecord fields;
    QList<QVariant> values;
    int columns = 0;
    int idColumn = -1;
    QList<bool> tags;
    QList<double> completions;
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
    while (list.next()) {
        for (int column = 0; column < columns; ++column)
            values.append(list.value(column));
    }
    if (list.lastError().type() != QSqlError::NoError) {
        *error = list.lastError();
        return false;
    }
    list.finish();
    const int rows = columns > 0 ? int(values.size() / columns) : 0;

    IdMap<bool> tagged;
    IdMap<double> completionById;
    if (rows > 0) {
        QSqlQuery tagQuery;
        tagQuery.setForwardOnly(true);
        tagQuery.prepare(tagStatement());
        tagQuery.addBindValue(m_tableName);
        tagQuery.addBindValue(CurrentUser::id());
        ++m_statements;
        if (!tagQuery.exec()) {
            *error = tagQuery.lastError();
            return false;
        }
        while (tagQuery.next())
            tagged.insert(tagQuery.value(0).toString(), true);
        tagQuery.finish();

        QSqlQuery completionQuery;
        completionQuery.setForwardOnly(true);
        completionQuery.prepare(completionStatement());
        completionQuery.addBindValue(m_tableName);
        ++m_statements;
        completionById.reserve(rows);
        if (!completionQuery.exec()) {
            *error = completionQuery.lastError();
            return false;
        }
        while (completionQuery.next()) {
            completionById.insert(completionQuery.value(0).toString(),
                                  completion(completionQuery.value(1).toLongLong(),
                                             completionQuery.value(2).toLongLong()));
        }
        completionQuery.finish();
    }

    load->tags.reserve(rows);
    load->completions.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        const QVariant id = idColumn >= 0 ? values.at(qsizetype(row) * columns + idColumn) : QVariant(QString());
        load->tags.append(tagged.value(id, false));
        load->completions.append(completionById.value(id, 1.0));
    }
    // Drop the rows when the list query left no column, so counts agree.
    if (columns == 0)
        values.clear();
    return true;
}

void SqlTableModel::setQuery(const QString &query)
{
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
    bool ok = query.isEmpty() || read(query, &load, &error);
    // A connection the server dropped is reopened once, quietly.
    if (!ok && Reconnector::isLost(error) && Reconnector::instance()->reopen()) {
        load = Load();
        ok = read(query, &load, &error);
    }
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::restoreOverrideCursor();
    m_error = ok ? QSqlError() : error;
    if (!ok) {
        // The rows shown stay: a failed read is not an empty table.
        qDebug() << "cannot load" << m_tableName << error.text();
        emit loadFailed(error.text());
        return;
    }

    beginResetModel();
    m_fields = load.fields;
    m_values.swap(load.values);
    m_columns = load.columns;
    m_idColumn = load.idColumn;
    tags.swap(load.tags);
    completions.swap(load.completions);
    endResetModel();
    emit loaded();
}

void SqlTableModel::refresh()
{
    setQuery(m_query);
}

QString SqlTableModel::idText(int row) const
{
    if (m_idColumn < 0)
        return QString();
    return m_values.at(qsizetype(row) * m_columns + m_idColumn).toString();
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
    return int(tags.size());
}

int SqlTableModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || tags.isEmpty())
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
        // The whole text, for a cell too narrow to show it.
        if (role == Qt::ToolTipRole && text.isEmpty())
            return QVariant();
        return text;
    }
    case SortRole:
        if (index.column() < 0 || index.column() >= m_columns)
            return QVariant();
        return m_values.at(qsizetype(row) * m_columns + index.column());
    case IdRole:
        return idText(row);
    case TagRole:
        return tags.at(row);
    case CompletionRole:
        return completions.at(row);
    default:
        return QVariant();
    }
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
        if ((text.size() == 10 || (text.size() == 19 && text.endsWith(QLatin1String("00:00:00"))))
            && text.at(4) == u'-' && text.at(7) == u'-') {
            const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
            if (date.isValid())
                return QLocale().toString(date, QLocale::ShortFormat);
        }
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
    if (orientation == Qt::Vertical && role == Qt::DecorationRole) {
        if (section < 0 || section >= rowCount() || !tags.at(section))
            return QVariant();
        if (m_flag.isNull())
            m_flag = QIcon(":/icons/small/flag_green.png");
        return m_flag;
    }
    return QVariant();
}
