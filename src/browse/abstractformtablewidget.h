#ifndef ABSTRACTFORMTABLEWIDGET_H
#define ABSTRACTFORMTABLEWIDGET_H

#include <QList>
#include <QSqlError>
#include <QString>
#include <QWidget>

class AbstractForm;
class FormDialog;
class QLabel;
class FilterProxyModel;
class SqlTableModel;

namespace Ui {
class AbstractFormTableWidget;
}

// The list screen of one table: filter, add, edit, delete, tag, reload.
// Adding and editing show the browser's form in place of the list.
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

public slots:
    virtual void addRecord();
    virtual void editRecord();
    virtual void remRecord();
    void addTag();
    void remTag();
    void filter(QString filter);

protected slots:
    void setQuery(QString query);
    void resetStackedWidget();

protected:
    // Takes ownership of the form that add and edit show.
    void setForm(AbstractForm *form);

    Ui::AbstractFormTableWidget *ui;
    SqlTableModel *model;
    FilterProxyModel *proxy;
    AbstractForm *form = nullptr;
    QString tableName;

private:
    // Checked integer ids of the selected rows, in selection order.
    QList<int> selectedIds() const;
    void showForm();
    QString recordCondition(const QString &tableColumn, const QString &idColumn, int id) const;
    // "« Essai ONCO-3 »": how the user knows a record in a message.
    QString recordName(int id) const;
    // What still refers to the record, one line per referring table; empty
    // when nothing does. False when it cannot be read.
    bool referrers(int id, QStringList *lines) const;
    void reportFailure(const QString &what, const QSqlError &error);
    void showLoadFailure(const QString &reason);
    void showList();

    QWidget *failurePanel = nullptr;
    QLabel *failureLabel = nullptr;
};

#endif // ABSTRACTFORMTABLEWIDGET_H
