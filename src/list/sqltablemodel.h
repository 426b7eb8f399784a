#ifndef SQLTABLEMODEL_H
#define SQLTABLEMODEL_H

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QIcon>
#include <QList>
#include <QSqlError>
#include <QSqlRecord>
#include <QString>
#include <QTimer>
#include <QVariant>

#include "recordmarks.h"

#include <atomic>
#include <deque>
#include <memory>

class ListLoader;
class MarksReader;
class QThread;
class QWidget;

// Read-only model of one SELECT, held in memory with, for every row, whether
// the current user tags the record, how complete its fields are and how
// many of its questions are not closed (in the row's tooltip). A load runs
// four statements whatever the number of rows: the list, the user's tags
// for the table, the field states of the table grouped by record and its
// questions grouped by record.
//
// setQuery() and refresh() load on the caller's thread. load() and reload()
// load on a worker thread with a connection of its own: the first rows
// replace the shown ones as soon as they are read, the others follow in
// batches, then the tags and the completions; a new load drops a running
// one. refreshRows() re-reads a few records on the caller's thread, in
// place, with three statements whatever the size of the list.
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
    // "2 questions ouvertes" (not closed); empty for none.
    static QString questionsText(int count);

    explicit SqlTableModel(const QString &tableName, QObject *parent = nullptr);
    // Waits for a load in the middle of a statement.
    ~SqlTableModel() override;

    void setQuery(const QString &query);
    void load(const QString &query);
    // True from load() until loaded() or loadFailed().
    bool isLoading() const { return m_loading; }
    // While a load runs: how long since it last heard from its server
    // (since it started, before its first rows), in ms; 0 otherwise.
    qint64 silentMs() const { return m_loading ? m_sinceProgress.elapsed() : 0; }
    // While a load runs: whether its first rows replaced the ones shown
    // before, which until then are the previous load's.
    bool loadHasRows() const { return m_loading && m_rowsArrived; }
    // The record's questions not closed, as the last load or refresh read them.
    int openQuestions(int row) const;
    // Until then, a row's completion is not known: CompletionRole gives an
    // invalid value.
    bool completionsKnown() const { return completions.size() == qsizetype(m_rows); }

    // Re-reads the records with these ids: a record still listed by the
    // query replaces its row, or is added at the end; one no longer listed
    // leaves. More ids than partialLimit, a load running, or a query that
    // cannot be narrowed to ids reload the whole list instead. False when
    // the records could not be read (loadFailed() says why; the rows stay).
    bool refreshRows(const QStringList &ids);
    static constexpr int partialLimit = 500;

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

    // A cell as read, for code that reads every cell: no index, no role.
    const QVariant &cell(int row, int column) const { return value(row, column); }
    // While rowsInserted tells of rows a load brought: their values as
    // they came, row-major, to be shared rather than read cell by cell.
    // Null otherwise.
    const QList<QVariant> *arrivingValues() const { return m_arriving; }

    // Without the base class's virtual calls: a sort asks for two indexes
    // per comparison.
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override
    {
        if (parent.isValid() || row < 0 || column < 0 || row >= m_rows || column >= m_columns)
            return QModelIndex();
        return createIndex(row, column);
    }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

public slots:
    void refresh();
    void reload();

signals:
    // load() began: the rows shown are the previous ones until the first
    // new ones come.
    void loadStarted();
    void loaded();
    // A load's last rows are in; their tags and completions may follow.
    void allRowsRead();
    void loadFailed(const QString &reason);

private:
    struct Load;
    // Where the wait for a read on the window's behalf shows.
    QWidget *window() const;
    bool read(const QString &query, Load *load, QSqlError *error);
    void fail(const QSqlError &error);
    void cancelLoad();
    void startLoader();
    bool readRows(const QStringList &ids, Load *load, QSqlError *error);
    void rowsRead(quint64 generation, const QSqlRecord &fields, const QList<QVariant> &values, bool first);
    void tagsRead(quint64 generation, const QList<bool> &tags);
    void completionsRead(quint64 generation, const QList<double> &completions);
    void questionsRead(quint64 generation, const IdMap<int> &questions);
    void loadFinished(quint64 generation, int statements);
    void loadFailedIn(quint64 generation, const QSqlError &error);
    void discardReplaced();
    // Tells the views that every row's role changed, in slices.
    void announce(int role);
    void announceSlice();
    static constexpr int announcedRows = 8192;

    QString idText(int row) const;
    const QVariant &value(int row, int column) const { return m_values.at(qsizetype(row) * m_columns + column); }

    QSqlRecord m_fields;      // names and types, no values
    QList<QVariant> m_values; // row-major, m_columns per row
    const QList<QVariant> *m_arriving = nullptr;
    int m_columns = 0;
    int m_idColumn = -1;
    int m_rows = 0;
    // One per row once known; empty while a load has not read them yet.
    QList<double> completions;
    QList<bool> tags;
    IdMap<int> m_questions; // by record id: most have none
    QString m_tableName;
    QString m_query;
    int m_statements = 0;
    QSqlError m_error;
    mutable QIcon m_flag;

    // The latest load's number, read by the worker to drop older ones.
    std::shared_ptr<std::atomic<quint64>> m_latest;
    quint64 m_generation = 0;
    bool m_loading = false;
    bool m_rowsArrived = false;
    QList<QList<QVariant>> m_replaced; // rows a load replaced, freed once it ends
    struct Announcement {
        int role;
        int next; // first row not told yet
    };
    std::deque<Announcement> m_announcements;
    QTimer m_announceTimer;
    QTimer m_watchdog;
    QElapsedTimer m_sinceProgress;
    QThread *m_thread = nullptr;
    std::unique_ptr<ListLoader> m_loader;
    QThread *m_marksThread = nullptr;
    std::unique_ptr<MarksReader> m_marks;
};

#endif // SQLTABLEMODEL_H
