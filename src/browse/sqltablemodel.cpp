#include "sqltablemodel.h"

#include "user/currentuser.h"

#include <QHash>
#include <QSet>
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

void SqlTableModel::setQuery(const QString &query)
{
    m_query = query;
    beginResetModel();
    m_fields = QSqlRecord();
    m_values.clear();
    m_columns = 0;
    m_idColumn = -1;
    tags.clear();
    completions.clear();
    m_statements = 0;

    if (!query.isEmpty()) {
        // Each result is read to its end before the next statement runs:
        // QPSQL drops a forward-only result that is still being read.
        QSqlQuery list;
        list.setForwardOnly(true);
        ++m_statements;
        if (list.exec(query)) {
            m_fields = list.record();
            m_fields.clearValues();
            m_columns = m_fields.count();
            m_idColumn = m_fields.indexOf("id");
            while (list.next()) {
                for (int column = 0; column < m_columns; ++column)
                    m_values.append(list.value(column));
            }
        }
        list.finish();
        m_values.squeeze();
    }
    const int rows = m_columns > 0 ? int(m_values.size() / m_columns) : 0;

    QSet<QString> tagged;
    QHash<QString, double> completionById;
    if (rows > 0) {
        QSqlQuery tagQuery;
        tagQuery.setForwardOnly(true);
        tagQuery.prepare(tagStatement());
        tagQuery.addBindValue(m_tableName);
        tagQuery.addBindValue(currentUserId);
        ++m_statements;
        if (tagQuery.exec()) {
            while (tagQuery.next())
                tagged.insert(tagQuery.value(0).toString());
        }
        tagQuery.finish();

        QSqlQuery completionQuery;
        completionQuery.setForwardOnly(true);
        completionQuery.prepare(completionStatement());
        completionQuery.addBindValue(m_tableName);
        ++m_statements;
        if (completionQuery.exec()) {
            while (completionQuery.next()) {
                completionById.insert(completionQuery.value(0).toString(),
                                      completion(completionQuery.value(1).toLongLong(),
                                                 completionQuery.value(2).toLongLong()));
            }
        }
        completionQuery.finish();
    }

    tags.reserve(rows);
    completions.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        const QString id = idText(row);
        tags.append(tagged.contains(id));
        completions.append(completionById.value(id, 1.0));
    }
    // Drop the rows when the list query left no column, so counts agree.
    if (m_columns == 0)
        m_values.clear();
    endResetModel();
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
        if (index.column() < 0 || index.column() >= m_columns)
            return QVariant();
        return m_values.at(qsizetype(row) * m_columns + index.column()).toString();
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

QVariant SqlTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (section < 0 || section >= columnCount())
            return QVariant();
        return m_fields.fieldName(section);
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
