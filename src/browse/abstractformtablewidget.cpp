#include "abstractformtablewidget.h"
#include "ui_abstractformtablewidget.h"

#include "forms/abstractform.h"
#include "forms/formdialog.h"
#include "sqltablemodel.h"
#include "store/sqlhelper.h"
#include "tableitemdelegate.h"
#include "user/currentuser.h"

#include <QDebug>
#include <QPalette>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QSqlDatabase>
#include <QSqlRecord>

AbstractFormTableWidget::AbstractFormTableWidget(const QString &tableName, QWidget *parent)
    : QWidget(parent), ui(new Ui::AbstractFormTableWidget), tableName(tableName)
{
    ui->setupUi(this);

    model = new SqlTableModel(tableName, this);
    proxy = new QSortFilterProxyModel(this);
    proxy->setSourceModel(model);
    ui->tableView->setModel(proxy);
    ui->tableView->setItemDelegate(new TableItemDelegate(this));
    // The delegate draws the selection as blue over the row's tint; the
    // style's opaque highlight panel underneath would hide the tint.
    QPalette palette = ui->tableView->palette();
    palette.setColor(QPalette::Highlight, Qt::transparent);
    ui->tableView->setPalette(palette);
    ui->tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->tableView->horizontalHeader()->setStretchLastSection(true);
    ui->searchWidget->hide();

    // A reload resets the view's columns; the id column stays hidden.
    connect(proxy, &QAbstractItemModel::modelReset, this, [this] { ui->tableView->hideColumn(0); });

    connect(ui->addButton, &QToolButton::clicked, this, &AbstractFormTableWidget::addRecord);
    connect(ui->editButton, &QToolButton::clicked, this, &AbstractFormTableWidget::editRecord);
    connect(ui->remButton, &QToolButton::clicked, this, &AbstractFormTableWidget::remRecord);
    connect(ui->addTagButton, &QToolButton::clicked, this, &AbstractFormTableWidget::addTag);
    connect(ui->remTagButton, &QToolButton::clicked, this, &AbstractFormTableWidget::remTag);
    connect(ui->searchLineEdit, &QLineEdit::textChanged, this, &AbstractFormTableWidget::filter);
    // Choosing another column applies the typed filter to it.
    connect(ui->searchComboBox, &QComboBox::currentIndexChanged, this,
            [this] { filter(ui->searchLineEdit->text()); });
    connect(ui->refreshButton, &QToolButton::clicked, model, &SqlTableModel::refresh);
    connect(ui->searchButton, &QToolButton::clicked, ui->searchWidget, &QWidget::setVisible);
}

AbstractFormTableWidget::~AbstractFormTableWidget()
{
    delete ui;
}

void AbstractFormTableWidget::setForm(AbstractForm *newForm)
{
    form = newForm;
    if (form) {
        form->setParent(this);
        form->hide();
    }
}

void AbstractFormTableWidget::setQuery(QString query)
{
    model->setQuery(query);
    // The model already knows the query's fields, even without rows.
    const QSqlRecord fields = model->fields();
    QStringList names;
    for (int i = 0; i < fields.count(); ++i)
        names << fields.fieldName(i);
    QSignalBlocker blocker(ui->searchComboBox);
    ui->searchComboBox->clear();
    ui->searchComboBox->addItems(names);
    blocker.unblock();
    filter(ui->searchLineEdit->text());
    ui->tableView->hideColumn(0);
}

void AbstractFormTableWidget::filter(QString text)
{
    proxy->setFilterKeyColumn(qMax(0, ui->searchComboBox->currentIndex()));
    QRegularExpression expression(text, QRegularExpression::CaseInsensitiveOption);
    // A half-typed or invalid expression matches as plain text.
    if (!expression.isValid())
        expression = QRegularExpression(QRegularExpression::escape(text),
                                        QRegularExpression::CaseInsensitiveOption);
    proxy->setFilterRegularExpression(expression);
}

QList<int> AbstractFormTableWidget::selectedIds() const
{
    QList<int> ids;
    const QModelIndexList rows = ui->tableView->selectionModel()->selectedRows();
    for (const QModelIndex &index : rows) {
        bool ok = false;
        const int id = proxy->mapToSource(index).data(SqlTableModel::IdRole).toString().toInt(&ok);
        if (ok)
            ids << id;
        else
            qDebug() << "row without an integer id skipped";
    }
    return ids;
}

void AbstractFormTableWidget::showForm()
{
    auto *dialog = new FormDialog(form);
    form->show();
    ui->stackedWidget->addWidget(dialog);
    ui->stackedWidget->setCurrentWidget(dialog);
    connect(dialog, &QDialog::finished, this, &AbstractFormTableWidget::resetStackedWidget);
}

void AbstractFormTableWidget::addRecord()
{
    if (!form)
        return;
    form->load(SqlHelper::emptyRecord(tableName));
    showForm();
}

void AbstractFormTableWidget::editRecord()
{
    if (!form)
        return;
    const QModelIndexList rows = ui->tableView->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    const QModelIndex index = proxy->mapToSource(rows.first());
    qDebug() << "index:" << index;
    bool ok = false;
    const int id = index.data(SqlTableModel::IdRole).toString().toInt(&ok);
    if (!ok)
        return;
    form->load(SqlHelper::recordById(tableName, id));
    showForm();
}

QString AbstractFormTableWidget::recordCondition(const QString &tableColumn, const QString &idColumn,
                                                 int id) const
{
    return QString(" %1='%2' AND %3='%4'").arg(tableColumn, tableName, idColumn, QString::number(id));
}

void AbstractFormTableWidget::remRecord()
{
    if (!ui->tableView->selectionModel()->hasSelection())
        return;
    const QList<int> ids = selectedIds();
    QSqlDatabase db = QSqlDatabase::database();
    for (int id : ids) {
        // The record goes with its field states and its tags: ids are
        // reused, and a later record must not inherit them.
        const bool transaction = db.transaction();
        const bool removed = SqlHelper::removeById(tableName, id)
                             && SqlHelper::removeWhere("fields", recordCondition("table_name", "field_id", id))
                             && SqlHelper::removeWhere("table_monitors", recordCondition("table_nom", "table_id", id));
        if (transaction) {
            if (removed)
                db.commit();
            else
                db.rollback();
        }
    }
    model->refresh();
}

void AbstractFormTableWidget::addTag()
{
    const QList<int> ids = selectedIds();
    QSqlRecord record = SqlHelper::emptyRecord("table_monitors");
    for (int id : ids) {
        record.setValue("table_nom", tableName);
        record.setValue("table_id", QString::number(id));
        record.setValue("utilisateur_id", currentUserId);
        SqlHelper::insertRecord("table_monitors", record);
        qDebug() << "insert record";
    }
    model->refresh();
}

void AbstractFormTableWidget::remTag()
{
    for (int id : selectedIds()) {
        SqlHelper::removeWhere("table_monitors", recordCondition("table_nom", "table_id", id)
                                                     + " AND utilisateur_id='"
                                                     + QString::number(currentUserId) + "'");
    }
    model->refresh();
}

void AbstractFormTableWidget::resetStackedWidget()
{
    // Leave the dialog page, keep the shared form, drop the page.
    auto *dialog = qobject_cast<FormDialog *>(sender());
    ui->stackedWidget->setCurrentIndex(0);
    if (dialog) {
        if (form && form->parent() == dialog) {
            form->hide();
            form->setParent(this);
        }
        ui->stackedWidget->removeWidget(dialog);
        dialog->deleteLater();
    }
    model->refresh();
}
