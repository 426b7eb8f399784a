#ifndef ABSTRACTFORMTABLEWIDGET_H
#define ABSTRACTFORMTABLEWIDGET_H

#include "session/steprunner.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlError>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>

class AbstractForm;
class FormDialog;
class QAbstractButton;
class QKeySequence;
class QLabel;
class QSqlRecord;
class FilterProxyModel;
class RecordDelete;
class SqlTableModel;

namespace Ui {
class AbstractFormTableWidget;
}

// The list screen of one table: filter, sort, add, edit, delete, tag,
// reload. Adding and editing show the browser's form in place of the list.
// A reload keeps the selected records, the current one, the scroll
// position, the column widths and the sort; after a save the saved record
// is selected.
class AbstractFormTableWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AbstractFormTableWidget(const QString &tableName, QWidget *parent = nullptr);
    ~AbstractFormTableWidget() override;

    SqlTableModel *tableModel() const { return model; }
    AbstractForm *recordForm() const { return form; }

    // The form shown in place of the list; null while the list shows.
    AbstractForm *openForm() const;
    // True when the list may be left: no form open, or the open one
    // unmodified, saved or its changes discarded, then closed. False when
    // the user chose to stay with it.
    bool maybeLeave();
    // Back to the list, dropping the open form's changes unasked.
    void dropForm();

    // How the user looks at the list: its sort and its filter, columns by
    // name, so that a list made again for the same table shows the same.
    struct ViewState {
        QString sortColumn; // empty: the list's own order
        Qt::SortOrder sortOrder = Qt::AscendingOrder;
        QString filterText;
        QString filterColumn; // empty: every column
        bool regularExpression = false;
    };
    ViewState viewState() const;
    void setViewState(const ViewState &state);

public slots:
    virtual void addRecord();
    virtual void editRecord();
    virtual void remRecord();
    void addTag();
    void remTag();
    // The rows as shown (filter, order, visible columns) to a CSV file the
    // user picks.
    void exportRows();
    bool exportRowsTo(const QString &fileName, QChar separator);
    // The history of every record of the table, deleted ones included, to
    // a CSV file the user picks.
    void exportHistory();
    bool exportHistoryTo(const QString &fileName, QChar separator);
    void filter(QString filter);
    // The cursor to the filter line, its text selected.
    void focusFilter();
    // The rows take the keys, the first current when none is.
    void focusList();
    void goToFirstRow();
    void goToLastRow();

signals:
    // The user's tags changed: they tagged, untagged or deleted records.
    void tagsChanged();
    // A record was saved through the form: its fields' states may have changed.
    void recordSaved();

protected slots:
    void setQuery(QString query);
    void resetStackedWidget();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // What a new record starts with before its form shows: a list of the
    // rows of one parent sets the parent there. Nothing by default.
    virtual void presetNewRecord(QSqlRecord &) { }
    // Whether add may open a form now; the add shortcut reaches addRecord
    // whatever the button shows.
    virtual bool canAddRecord() const { return true; }
    // Takes ownership of the form that add and edit show.
    void setForm(AbstractForm *form);

    // Checked integer ids of the selected rows, in selection order.
    QList<int> selectedIds() const;
    // A button of the list's own, in the row of the export button.
    void addBesideExport(QWidget *button, bool after);
    // keys anywhere on the list's page press button, when it is shown and
    // enabled; its tooltip says them.
    void pressOnKeys(QAbstractButton *button, const QKeySequence &keys);
    // Shows recordForm, loaded with record, in place of the list, as edit
    // does, for a list whose rows point at records of other tables (the
    // questions): back on the list, its row rowId is read again and stays
    // selected. The form is the caller's, given with setForm() as well.
    void showOtherForm(AbstractForm *recordForm, const QSqlRecord &record, const QString &rowId);

    Ui::AbstractFormTableWidget *ui;
    SqlTableModel *model;
    FilterProxyModel *proxy;
    AbstractForm *form = nullptr;
    QString tableName;

private:
    // The parts of the list, made in this order: the signals some of them
    // share reach them in it.
    void setUpTable();
    void followReloads();
    void followCount();
    void addLoadingSign();
    void connectActions();
    void addExportButtons();
    void addFailurePanel();
    void addKeys();
    void addTips();
    void offerWritesOnlyWhenAllowed();

    static QStringList idTexts(const QList<int> &ids);
    // Makes the record's row the selected and current one, in sight.
    void selectRecord(QString id);
    // The filter's column chooser names the columns of the model's query.
    void updateColumnChooser();
    void showForm();
    // "« Essai ONCO-3 »": how the user knows a record in a message.
    QString recordName(int id, const QString &stored = QString()) const;
    // The record's name as stored, empty when it has none or is gone; reads
    // the database, off the window's thread.
    QString storedName(int id) const;
    // The delete the user said yes to, on the worker with its notice.
    StepRunner::Verdict runRemoval(RecordDelete &removal, const QList<int> &ids, QSqlError *error);
    // Says how it ended; true when the records went.
    bool showRemoval(const RecordDelete &removal, StepRunner::Verdict verdict, const QSqlError &error);
    // Tags or untags the selected records.
    void writeTags(bool add);
    // Says that these records were deleted by another user meanwhile.
    void reportGone(const QList<int> &ids);
    void reportFailure(const QString &what, const QSqlError &error);
    void showLoadFailure(const QString &reason);
    void showList();

    // What a reload keeps; taken before the model resets, given back after.
    struct Place {
        QSet<QString> selected; // ids
        QString current;
        int vertical = 0;
        int horizontal = 0;
        QHash<QString, int> widths; // by column name
    };
    void rememberPlace();
    // rows: the selection, the current row and the scroll too.
    void restorePlace(bool rows);
    // After a filter pass, which changes the rows shown after a reload.
    void restoreScroll();
    void goToRow(int row);
    void openFromFilter();
    void fitColumns();
    // The count of the rows shown over those read; while a load runs, what
    // it has read so far and whether its server answers; after a failed
    // load, that it failed.
    void updateCount();
    // Waits for the list to be read whole, and for its filter and sort,
    // with the progress and a way to stop; false when the user stopped.
    bool waitForWholeList(const QString &what);
    void focusFirstField(QWidget *page);
    QSet<QString> modelIds() const;

    Place place;
    bool placeKept = false;
    bool rowsPending = false;
    bool columnsFitted = false;
    bool scrollPending = false;
    QString editedId;       // the record the form edits; empty for an add
    bool otherForm = false; // the form's record is not one of the rows
    QSet<QString> idsBeforeAdd;
    QString selectAfterLoad; // the saved record, selected by the next load
    bool selectNewAfterLoad = false;

    QWidget *failurePanel = nullptr;
    QLabel *failureLabel = nullptr;
    QString loadFailure; // why the last load failed, as the panel says
    QLabel *loadingSign = nullptr;
    // The count follows the seconds while a load waits for its server.
    QTimer countTimer;
    // Given before the list knew its columns: applied once it does.
    std::optional<ViewState> pendingView;
    void applyPendingView();
};

#endif // ABSTRACTFORMTABLEWIDGET_H
