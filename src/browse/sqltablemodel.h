#ifndef SQLTABLEMODEL_H
#define SQLTABLEMODEL_H

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QSqlError>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

// Read-only model of one SELECT, held in memory with, for every row, whether
// the current user tags the record and how complete its fields are. A load
// runs three statements whatever the number of rows: the list, the user's
// tags for the table and the field states of the table grouped by record.
class SqlTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Roles {
        IdRole = Qt::UserRole,
        TagRole,
        CompletionRole,
        // The value as read, for sorting: a number, a date or text.
        SortRole,
    };

    // How a list shows a value read from the database: dates as dates in
    // the user's locale (an ISO date string too, as SQLite gives them),
    // NULL as nothing.
    static QString displayText(const QVariant &value);

    explicit SqlTableModel(const QString &tableName, QObject *parent = nullptr);

    void setQuery(const QString &query);

    QString tableName() const { return m_tableName; }
    QString queryText() const { return m_query; }
    // The fields of the last query, names and types without values; known
    // even when the query returned no row.
    QSqlRecord fields() const { return m_fields; }
    QSqlRecord record(int row) const;
    int statementsLastLoad() const { return m_statements; }
    // Why the last load failed; no error after a load that worked. A failed
    // load keeps the rows of the one before.
    QSqlError loadError() const { return m_error; }

    // The two lookups a load runs after the list; each binds the table name
    // (and the tag lookup the user id) in this order.
    static QString tagStatement();
    static QString completionStatement();
    static double completion(qlonglong sum, qlonglong count);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

public slots:
    void refresh();

signals:
    void loaded();
    void loadFailed(const QString &reason);

private:
    struct Load;
    bool read(const QString &query, Load *load, QSqlError *error);

    QString idText(int row) const;

    QSqlRecord m_fields;      // names and types, no values
    QList<QVariant> m_values; // row-major, m_columns per row
    int m_columns = 0;
    int m_idColumn = -1;
    QList<double> completions;
    QList<bool> tags;
    QString m_tableName;
    QString m_query;
    int m_statements = 0;
    QSqlError m_error;
    mutable QIcon m_flag;
};

#endif // SQLTABLEMODEL_H
