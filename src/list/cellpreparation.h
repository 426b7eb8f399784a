#ifndef CELLPREPARATION_H
#define CELLPREPARATION_H

#include "columnkeys.h"

#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <memory>
#include <vector>

class QAbstractItemModel;

// The sort keys and the folded texts of every cell of a long list, made on
// workers as its rows arrive, so that neither the first sort nor the first
// keystroke after a load reads and orders every cell on the window's
// thread. The rows are read in slices of a few ms between events (a list's
// batches are handed on as the load brought them, shared, with nothing
// copied); each column's worker adds them to what it made so far, so that
// at the end only the last rows and the ranks of the texts remain to make.
// The result is asked for once the source has been quiet for a moment, or
// as soon as its last rows are in when a pass or a sort is waiting.
class CellPreparation : public QObject
{
    Q_OBJECT
public:
    // What the workers made, per column.
    struct Result {
        int sortRole = 0;
        int filterRole = 0;
        int rows = 0;
        std::vector<ColumnKeys> keys;       // for sortRole
        std::vector<QList<QString>> shown;  // filterRole's texts
        std::vector<QList<QString>> folded; // the same, folded (TextFolding)
    };

    // Below this many rows, keys and folded texts are made when first needed.
    static constexpr int preparedFrom = 2000;
    // How long the source must stay quiet before the result is asked for.
    static constexpr int quietMs = 50;
    // Longest one slice of reading holds the window's thread.
    static constexpr int sliceMs = 5;

    explicit CellPreparation(const QLocale &locale, QObject *parent = nullptr);
    // Waits for a worker in the middle of a chunk.
    ~CellPreparation() override;

    // The source's cells moved or changed under the rows read so far.
    void sourceChanged() { ++m_version; }
    // Starts on the source, unless it is short or one runs already.
    void schedule(const QAbstractItemModel *source, int sortRole, int filterRole);
    void cancel();
    // Running on the source's rows as they are now.
    bool isCurrent() const;
    // Whether it runs on the source as it is, and if so, that its result is
    // asked for as soon as every row is read, not after a quiet moment.
    bool finishSoon();
    // Rows first..last came in at the source's end.
    void rowsArrived(int first, int last);
    // The rows not read yet read now when they are few, and the workers
    // waited for up to timeoutMs: true when prepared() was emitted before
    // this returns. Otherwise the result comes as soon as it can.
    bool waitForResult(int timeoutMs);

signals:
    // The result, to be taken (swapped out) by the receiver at once.
    void prepared(CellPreparation::Result *result);
    // It stopped, done or cancelled: what waited for it may go on.
    void stopped();

private:
    struct Chunk;
    struct ColumnBuild;
    struct Run;

    void readSlice();
    // Hands the rows not read yet, up to until (all when < 0), to the
    // workers; budgetMs < 0: whatever the time.
    void readRows(int budgetMs, int until = -1);
    // Queues the chunk for the column's worker: true when none runs, to be
    // started by startWorkers().
    bool hand(const std::shared_ptr<Run> &run, int column, Chunk chunk);
    void startWorkers(const std::shared_ptr<Run> &run, std::vector<int> columns);
    // A column's worker: its chunks in order, until none comes for a moment.
    void work(const std::shared_ptr<Run> &run, int column);
    void askFinish();
    void finish(const std::shared_ptr<Run> &run);
    static void addRows(const Run &run, ColumnBuild *build, const Chunk &chunk);
    static void mergeTexts(ColumnBuild *build);
    static void finishColumn(ColumnBuild *build);

    QLocale m_locale;
    const QAbstractItemModel *m_source = nullptr;
    quint64 m_version = 0;
    std::shared_ptr<Run> m_run;
    QTimer m_timer;
    QThreadPool m_pool;
};

#endif // CELLPREPARATION_H
