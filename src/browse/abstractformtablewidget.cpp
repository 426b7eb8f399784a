#include "abstractformtablewidget.h"
#include "recordforms.h"
#include "ui_abstractformtablewidget.h"

#include "fields/abstractfieldwidget.h"
#include "fields/fieldlistwidget.h"
#include "forms/abstractform.h"
#include "forms/audithistorymodel.h"
#include "forms/fieldlistform.h"
#include "forms/formdialog.h"
#include "list/csvexport.h"
#include "list/filterproxymodel.h"
#include "list/sqltablemodel.h"
#include "session/failurebox.h"
#include "session/filewaitnotice.h"
#include "session/steprunner.h"
#include "session/waitnotice.h"
#include "session/windowwork.h"
#include "store/currentuser.h"
#include "store/logging.h"
#include "store/sessionaccess.h"
#include "store/sqlhelper.h"
#include "store/sqlstatement.h"
#include "study/recorddelete.h"
#include "study/recordnames.h"
#include "study/recordwrites.h"
#include "study/tabletitles.h"
#include "tableitemdelegate.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QMovie>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

AbstractFormTableWidget::AbstractFormTableWidget(const QString &tableName, QWidget *parent)
    : QWidget(parent), ui(new Ui::AbstractFormTableWidget), tableName(tableName)
{
    ui->setupUi(this);
    setUpTable();
    followReloads();
    followCount();
    addLoadingSign();
    connectActions();
    addExportButtons();
    addFailurePanel();
    addKeys();
    addTips();
    offerWritesOnlyWhenAllowed();
    updateCount();
}

void AbstractFormTableWidget::setUpTable()
{
    model = new SqlTableModel(tableName, this);
    proxy = new FilterProxyModel(this);
    proxy->setSourceModel(model);
    ui->tableView->setModel(proxy);
    ui->tableView->setItemDelegate(new TableItemDelegate(this));
    // The delegate draws the selection as blue over the row's tint; the
    // style's opaque highlight panel underneath would hide the tint.
    QPalette palette = ui->tableView->palette();
    palette.setColor(QPalette::Highlight, Qt::transparent);
    ui->tableView->setPalette(palette);
    ui->tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->tableView->setWordWrap(false);
    ui->tableView->setTextElideMode(Qt::ElideRight);
    QHeaderView *rows = ui->tableView->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(TableItemDelegate::rowHeight(ui->tableView->fontMetrics()));
    QHeaderView *columns = ui->tableView->horizontalHeader();
    columns->setStretchLastSection(true);
    columns->setResizeContentsPrecision(100);

    // By id until the user clicks a header; equal cells by id too, so that
    // the order is the same after every reload whatever the query's order.
    proxy->setSortRole(SqlTableModel::SortRole);
    proxy->setTieBreakColumn(0);
    columns->setSortIndicator(0, Qt::AscendingOrder);
    columns->setSortIndicatorShown(true);
    ui->tableView->setSortingEnabled(true);
}

void AbstractFormTableWidget::followReloads()
{
    // A reload resets the view's columns; the id column stays hidden, and
    // the user's place in the list comes back.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &AbstractFormTableWidget::rememberPlace);
    connect(model, &QAbstractItemModel::modelReset, this, &AbstractFormTableWidget::updateColumnChooser);
    connect(proxy, &QAbstractItemModel::modelReset, this, [this] {
        ui->tableView->hideColumn(0);
        // A load's rows arrive in batches after the first: the selected
        // rows are found again once they are all there.
        rowsPending = model->isLoading();
        restorePlace(!rowsPending);
    });
    connect(model, &SqlTableModel::loaded, this, [this] {
        if (rowsPending) {
            rowsPending = false;
            restorePlace(true);
        }
    });
}

void AbstractFormTableWidget::followCount()
{
    // The proxy drops its rows before the list does: both are counted once
    // both are done.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(proxy, signal, this, &AbstractFormTableWidget::updateCount);
        connect(model, signal, this, &AbstractFormTableWidget::updateCount);
    }
    connect(proxy, &QAbstractItemModel::modelReset, this, &AbstractFormTableWidget::updateCount);
    connect(proxy, &QAbstractItemModel::layoutChanged, this, &AbstractFormTableWidget::updateCount);
    countTimer.setInterval(250);
    connect(&countTimer, &QTimer::timeout, this, &AbstractFormTableWidget::updateCount);
    for (auto signal : {&SqlTableModel::loadStarted, &SqlTableModel::loaded})
        connect(model, signal, this, &AbstractFormTableWidget::updateCount);
}

void AbstractFormTableWidget::addLoadingSign()
{
    // A list being read says so beside its count, which says how far.
    loadingSign = new QLabel(this);
    loadingSign->setObjectName("loadingSign");
    auto *busy = new QMovie(":/anim/loading.gif", QByteArray(), loadingSign);
    loadingSign->setMovie(busy);
    loadingSign->setToolTip(tr("Lecture de la liste en cours"));
    loadingSign->hide();
    if (auto *title = qobject_cast<QBoxLayout *>(ui->label->parentWidget()->layout())) {
        auto *row = new QHBoxLayout;
        const int at = title->indexOf(ui->label);
        title->removeWidget(ui->label);
        row->addWidget(ui->label);
        row->addWidget(loadingSign);
        row->addStretch();
        title->insertLayout(at, row);
    }
}

void AbstractFormTableWidget::connectActions()
{
    connect(ui->addButton, &QToolButton::clicked, this, &AbstractFormTableWidget::addRecord);
    connect(ui->editButton, &QToolButton::clicked, this, &AbstractFormTableWidget::editRecord);
    connect(ui->tableView, &QAbstractItemView::doubleClicked, this, &AbstractFormTableWidget::editRecord);
    connect(ui->remButton, &QToolButton::clicked, this, &AbstractFormTableWidget::remRecord);
    connect(ui->addTagButton, &QToolButton::clicked, this, &AbstractFormTableWidget::addTag);
    connect(ui->remTagButton, &QToolButton::clicked, this, &AbstractFormTableWidget::remTag);
    ui->searchComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(ui->searchLineEdit, &QLineEdit::textChanged, this, &AbstractFormTableWidget::filter);
    connect(ui->searchLineEdit, &QLineEdit::returnPressed, this, &AbstractFormTableWidget::openFromFilter);
    ui->searchLineEdit->installEventFilter(this);
    connect(ui->regexCheckBox, &QCheckBox::toggled, proxy, &FilterProxyModel::setRegularExpressionMode);
    // An expression that is invalid or too costly is said beside the line,
    // not applied.
    connect(proxy, &FilterProxyModel::filterStateChanged, this, [this](const QString &error, bool filtering) {
        ui->filterErrorLabel->setText(error);
        ui->filterErrorLabel->setVisible(!error.isEmpty());
        if (!filtering) {
            restoreScroll();
            updateCount();
        }
    });
    // Choosing another column applies the typed filter to it.
    connect(ui->searchComboBox, &QComboBox::currentIndexChanged, this, [this] { filter(ui->searchLineEdit->text()); });
    connect(ui->refreshButton, &QToolButton::clicked, model, &SqlTableModel::reload);
    connect(ui->searchButton, &QToolButton::clicked, this, &AbstractFormTableWidget::focusFilter);
}

void AbstractFormTableWidget::addExportButtons()
{
    connect(ui->exportButton, &QToolButton::clicked, this, &AbstractFormTableWidget::exportRows);
    auto *historyButton = new QToolButton(ui->page1);
    historyButton->setObjectName("exportHistoryButton");
    historyButton->setText(tr("historique"));
    historyButton->setToolTip(tr("Enregistrer l'historique de toutes les fiches de la liste, "
                                 "supprimées comprises, dans un fichier CSV"));
    addBesideExport(historyButton, true);
    connect(historyButton, &QToolButton::clicked, this, &AbstractFormTableWidget::exportHistory);
    pressOnKeys(historyButton, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H));
}

void AbstractFormTableWidget::addFailurePanel()
{
    // A list that cannot be read shows why, in place of the rows, with a way
    // to try again: never an empty list that looks like no records.
    failurePanel = new QWidget(this);
    failurePanel->setObjectName("loadFailurePanel");
    failureLabel = new QLabel(failurePanel);
    failureLabel->setObjectName("loadFailureLabel");
    failureLabel->setWordWrap(true);
    failureLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *retry = new QPushButton(tr("réessayer"), failurePanel);
    retry->setObjectName("retryLoadButton");
    auto *failureLayout = new QVBoxLayout(failurePanel);
    failureLayout->addStretch();
    failureLayout->addWidget(failureLabel, 0, Qt::AlignCenter);
    failureLayout->addWidget(retry, 0, Qt::AlignCenter);
    failureLayout->addStretch();
    failurePanel->hide();
    if (auto *box = qobject_cast<QBoxLayout *>(ui->tableView->parentWidget()->layout()))
        box->insertWidget(box->indexOf(ui->tableView) + 1, failurePanel, 1);
    connect(retry, &QPushButton::clicked, model, &SqlTableModel::reload);
    connect(model, &SqlTableModel::loadFailed, this, &AbstractFormTableWidget::showLoadFailure);
    connect(model, &SqlTableModel::loadFailed, this, &AbstractFormTableWidget::updateCount);
    connect(model, &SqlTableModel::loaded, this, &AbstractFormTableWidget::showList);
}

void AbstractFormTableWidget::addKeys()
{
    // The list's keys work anywhere on its page, not in an open form; Enter
    // and Delete only on the rows, where no text is being typed.
    struct Key {
        QKeySequence keys;
        QWidget *scope;
        Qt::ShortcutContext context;
        void (AbstractFormTableWidget::*slot)();
    };
    const QList<Key> keys{
        {QKeySequence::New, ui->page1, Qt::WidgetWithChildrenShortcut, &AbstractFormTableWidget::addRecord},
        {QKeySequence(Qt::Key_F5), ui->page1, Qt::WidgetWithChildrenShortcut, nullptr},
        {QKeySequence::Find, ui->page1, Qt::WidgetWithChildrenShortcut, &AbstractFormTableWidget::focusFilter},
        {QKeySequence(Qt::Key_Return), ui->tableView, Qt::WidgetShortcut, &AbstractFormTableWidget::editRecord},
        {QKeySequence(Qt::Key_Enter), ui->tableView, Qt::WidgetShortcut, &AbstractFormTableWidget::editRecord},
        {QKeySequence::Delete, ui->tableView, Qt::WidgetShortcut, &AbstractFormTableWidget::remRecord},
        // The first and last rows, in the column the user is in.
        {QKeySequence(Qt::CTRL | Qt::Key_Home), ui->tableView, Qt::WidgetShortcut,
         &AbstractFormTableWidget::goToFirstRow},
        {QKeySequence(Qt::CTRL | Qt::Key_End), ui->tableView, Qt::WidgetShortcut,
         &AbstractFormTableWidget::goToLastRow},
    };
    for (const Key &key : keys) {
        auto *shortcut = new QShortcut(key.keys, key.scope);
        shortcut->setContext(key.context);
        if (key.slot)
            connect(shortcut, &QShortcut::activated, this, key.slot);
        else
            connect(shortcut, &QShortcut::activated, model, &SqlTableModel::reload);
    }
}

void AbstractFormTableWidget::addTips()
{
    auto tip = [](QToolButton *button, const QString &what, const QKeySequence &keys) {
        button->setToolTip(QString("%1 (%2)").arg(what, keys.toString(QKeySequence::NativeText)));
    };
    tip(ui->addButton, tr("Ajouter"), QKeySequence::New);
    ui->editButton->setToolTip(
        tr("Modifier (%1 ou double-clic)").arg(QKeySequence(Qt::Key_Return).toString(QKeySequence::NativeText)));
    tip(ui->remButton, tr("Supprimer"), QKeySequence::Delete);
    tip(ui->refreshButton, tr("Recharger"), QKeySequence(Qt::Key_F5));
    tip(ui->searchButton, tr("Chercher"), QKeySequence::Find);
    ui->addTagButton->setToolTip(tr("Suivre"));
    ui->remTagButton->setToolTip(tr("Ne plus suivre"));
    // Ctrl+E is the end of the line in the filter on some desktops.
    pressOnKeys(ui->exportButton, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    pressOnKeys(ui->addTagButton, QKeySequence(Qt::CTRL | Qt::Key_T));
    pressOnKeys(ui->remTagButton, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
    pressOnKeys(ui->regexCheckBox, QKeySequence(Qt::ALT | Qt::Key_R));
}

void AbstractFormTableWidget::offerWritesOnlyWhenAllowed()
{
    // Nothing that writes is offered to a session that may not write; the
    // lists and forms still show everything.
    if (!SessionAccess::canWrite()) {
        for (QToolButton *button : {ui->addButton, ui->remButton, ui->addTagButton, ui->remTagButton}) {
            button->setEnabled(false);
            button->setToolTip(SessionAccess::readOnlyReason());
        }
    }
}

AbstractFormTableWidget::~AbstractFormTableWidget()
{
    // ui is no QObject and has no parent to delete it. The model, the proxy and the failure panel
    // are children of this widget and go with it.
    delete ui;
}

// The form becomes a hidden child and so is deleted with this widget, unless an open dialog holds
// it at that moment. Null is allowed: addRecord and editRecord then do nothing.
void AbstractFormTableWidget::setForm(AbstractForm *newForm)
{
    form = newForm;
    if (form) {
        form->setParent(this);
        form->hide();
    }
}

// Only starts the load. The rest follows from the model's signals: the reset fills the column
// chooser, loaded shows the list and loadFailed the panel.
void AbstractFormTableWidget::setQuery(QString query)
{
    model->load(query);
}

void AbstractFormTableWidget::updateColumnChooser()
{
    // The model knows the query's fields from its first rows, also when
    // there are none. The id column is hidden, so not offered.
    const QSqlRecord fields = model->fields();
    QStringList names;
    for (int i = 1; i < fields.count(); ++i)
        names << fields.fieldName(i);
    QStringList offered;
    for (int i = 1; i < ui->searchComboBox->count(); ++i)
        offered << ui->searchComboBox->itemText(i);
    if (ui->searchComboBox->count() > 0 && names == offered)
        return;
    const QString chosen = ui->searchComboBox->currentIndex() > 0 ? ui->searchComboBox->currentText() : QString();
    QSignalBlocker blocker(ui->searchComboBox);
    ui->searchComboBox->clear();
    ui->searchComboBox->addItem(tr("toutes les colonnes"), -1);
    for (int i = 1; i < fields.count(); ++i)
        ui->searchComboBox->addItem(TableTitles::column(fields.fieldName(i)), i);
    ui->searchComboBox->setCurrentIndex(qMax(0, ui->searchComboBox->findText(chosen)));
    blocker.unblock();
    filter(ui->searchLineEdit->text());
    ui->tableView->hideColumn(0);
    applyPendingView();
}

AbstractFormTableWidget::ViewState AbstractFormTableWidget::viewState() const
{
    if (pendingView)
        return *pendingView;
    ViewState state;
    const QHeaderView *header = ui->tableView->horizontalHeader();
    const int sorted = header->sortIndicatorSection();
    // The first column is the id: the list's own order.
    if (sorted > 0 && sorted < model->fields().count())
        state.sortColumn = model->fields().fieldName(sorted);
    state.sortOrder = header->sortIndicatorOrder();
    state.filterText = ui->searchLineEdit->text();
    const int column = ui->searchComboBox->currentData().toInt();
    if (column > 0 && column < model->fields().count())
        state.filterColumn = model->fields().fieldName(column);
    state.regularExpression = ui->regexCheckBox->isChecked();
    return state;
}

void AbstractFormTableWidget::setViewState(const ViewState &state)
{
    pendingView = state;
    if (!model->fields().isEmpty())
        applyPendingView();
}

void AbstractFormTableWidget::applyPendingView()
{
    if (!pendingView || model->fields().isEmpty())
        return;
    const ViewState state = *pendingView;
    pendingView.reset();
    ui->regexCheckBox->setChecked(state.regularExpression);
    const int filterColumn = state.filterColumn.isEmpty() ? -1 : model->fields().indexOf(state.filterColumn);
    {
        const QSignalBlocker blocker(ui->searchComboBox);
        ui->searchComboBox->setCurrentIndex(qMax(0, ui->searchComboBox->findData(filterColumn)));
    }
    // Setting the text filters, on the column just chosen.
    if (ui->searchLineEdit->text() != state.filterText)
        ui->searchLineEdit->setText(state.filterText);
    else
        filter(state.filterText);
    const int sortColumn = state.sortColumn.isEmpty() ? 0 : model->fields().indexOf(state.sortColumn);
    if (sortColumn >= 0)
        ui->tableView->sortByColumn(sortColumn, state.sortOrder);
}

// Reads the column from the chooser each time, so that typing and choosing a column share this one
// path. While the chooser is still empty its data is invalid, and -1, all columns, is used.
void AbstractFormTableWidget::filter(QString text)
{
    const QVariant column = ui->searchComboBox->currentData();
    proxy->setFilterKeyColumn(column.isValid() ? column.toInt() : -1);
    proxy->setFilterText(text);
}

void AbstractFormTableWidget::goToRow(int row)
{
    if (row < 0 || row >= proxy->rowCount())
        return;
    const QModelIndex current = ui->tableView->currentIndex();
    const int column = current.isValid() ? current.column() : (proxy->columnCount() > 1 ? 1 : 0);
    const QModelIndex target = proxy->index(row, column);
    ui->tableView->selectionModel()->setCurrentIndex(target,
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ui->tableView->scrollTo(target);
}

void AbstractFormTableWidget::goToFirstRow()
{
    goToRow(0);
}

void AbstractFormTableWidget::goToLastRow()
{
    goToRow(proxy->rowCount() - 1);
}

void AbstractFormTableWidget::focusList()
{
    const QModelIndex current = ui->tableView->currentIndex();
    if (!current.isValid())
        goToFirstRow();
    // A filter can leave the current row unselected: the keys act on the
    // selection, and the row shown current is the one meant.
    else if (!ui->tableView->selectionModel()->isRowSelected(current.row(), current.parent()))
        ui->tableView->selectionModel()->select(current,
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ui->tableView->setFocus(Qt::OtherFocusReason);
}

void AbstractFormTableWidget::openFromFilter()
{
    // The only match, else the row the user is on.
    if (proxy->rowCount() == 1)
        goToFirstRow();
    if (!ui->tableView->currentIndex().isValid())
        return;
    ui->tableView->selectionModel()->select(ui->tableView->currentIndex(),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    editRecord();
}

bool AbstractFormTableWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->searchLineEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Down && proxy->rowCount() > 0) {
            focusList();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AbstractFormTableWidget::focusFilter()
{
    ui->searchLineEdit->setFocus(Qt::ShortcutFocusReason);
    // With the old filter selected, the next key typed replaces it.
    ui->searchLineEdit->selectAll();
}

// Reads the model, not the proxy: a record the filter hides must count as present, or restorePlace
// would take it for the one just added.
QSet<QString> AbstractFormTableWidget::modelIds() const
{
    QSet<QString> ids;
    for (int row = 0; row < model->rowCount(); ++row)
        ids.insert(model->index(row, 0).data(SqlTableModel::IdRole).toString());
    return ids;
}

// Runs while the old rows can still be read, since the reset empties the selection. Rows are kept
// by id and widths by column title, because row and column numbers may mean something else after
// the load.
void AbstractFormTableWidget::rememberPlace()
{
    place = Place();
    QItemSelectionModel *selection = ui->tableView->selectionModel();
    for (const QModelIndex &index : selection->selectedRows())
        place.selected.insert(index.data(SqlTableModel::IdRole).toString());
    if (selection->currentIndex().isValid())
        place.current = selection->currentIndex().data(SqlTableModel::IdRole).toString();
    place.vertical = ui->tableView->verticalScrollBar()->value();
    place.horizontal = ui->tableView->horizontalScrollBar()->value();
    QHeaderView *header = ui->tableView->horizontalHeader();
    for (int column = 0; column < proxy->columnCount(); ++column) {
        // A hidden section reports a width of 0, which must not be restored to a column shown
        // later.
        if (!header->isSectionHidden(column))
            place.widths.insert(proxy->headerData(column, Qt::Horizontal).toString(), header->sectionSize(column));
    }
    placeKept = true;
}

void AbstractFormTableWidget::restorePlace(bool withRows)
{
    QHeaderView *header = ui->tableView->horizontalHeader();
    if (placeKept) {
        for (int column = 0; column < proxy->columnCount(); ++column) {
            const auto width = place.widths.constFind(proxy->headerData(column, Qt::Horizontal).toString());
            if (width != place.widths.constEnd() && !header->isSectionHidden(column))
                header->resizeSection(column, *width);
        }
    }
    // The proxy keeps its sort through a reset; the header says it.
    if (header->sortIndicatorSection() != proxy->sortColumn() || header->sortIndicatorOrder() != proxy->sortOrder())
        proxy->sort(header->sortIndicatorSection(), header->sortIndicatorOrder());
    if (!withRows)
        return;

    if (selectNewAfterLoad) {
        // The new record: the id that was not there before the add, the
        // highest when others added some meanwhile.
        qlonglong best = 0;
        bool found = false;
        for (const QString &id : modelIds()) {
            bool ok = false;
            const qlonglong number = id.toLongLong(&ok);
            if (ok && !idsBeforeAdd.contains(id) && (!found || number > best)) {
                best = number;
                found = true;
            }
        }
        selectAfterLoad = found ? QString::number(best) : QString();
        selectNewAfterLoad = false;
    }

    QItemSelectionModel *selection = ui->tableView->selectionModel();
    QItemSelection rows;
    QModelIndex current;
    const QString currentId = selectAfterLoad.isEmpty() ? place.current : selectAfterLoad;
    for (int row = 0; row < proxy->rowCount(); ++row) {
        const QModelIndex index = proxy->index(row, 1 < proxy->columnCount() ? 1 : 0);
        const QString id = index.data(SqlTableModel::IdRole).toString();
        const bool selected = selectAfterLoad.isEmpty() ? place.selected.contains(id) : id == selectAfterLoad;
        if (selected)
            rows.select(index, index);
        if (id == currentId && !currentId.isEmpty())
            current = index;
    }
    // A list just shown has its first row current, so that the keys reach
    // the records at once.
    if (!current.isValid() && rows.isEmpty() && proxy->rowCount() > 0) {
        current = proxy->index(0, 1 < proxy->columnCount() ? 1 : 0);
        rows.select(current, current);
    }
    if (current.isValid())
        selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    selection->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

    // The ranges of the scroll bars follow the new rows only once laid out.
    ui->tableView->doItemsLayout();
    scrollPending = true;
    if (!proxy->isFiltering())
        restoreScroll();
}

// Acts once for each restorePlace that asked for it. Without the flag, the end of each later
// filter pass would throw the list back to the old position.
void AbstractFormTableWidget::restoreScroll()
{
    if (!scrollPending)
        return;
    scrollPending = false;
    ui->tableView->doItemsLayout();
    if (placeKept) {
        ui->tableView->verticalScrollBar()->setValue(place.vertical);
        ui->tableView->horizontalScrollBar()->setValue(place.horizontal);
    }
    // The old position is set first and EnsureVisible then moves the view only if the saved record
    // lies outside it. The id is cleared once used, so that the next reload returns to the user's
    // own selection.
    if (!selectAfterLoad.isEmpty()) {
        const QModelIndex current = ui->tableView->selectionModel()->currentIndex();
        if (current.isValid() && current.data(SqlTableModel::IdRole).toString() == selectAfterLoad)
            ui->tableView->scrollTo(current, QAbstractItemView::EnsureVisible);
        selectAfterLoad.clear();
    }
}

void AbstractFormTableWidget::fitColumns()
{
    // Once, on the first rows: later the widths are the user's.
    if (columnsFitted || proxy->columnCount() == 0)
        return;
    columnsFitted = true;
    QHeaderView *header = ui->tableView->horizontalHeader();
    ui->tableView->resizeColumnsToContents();
    // In pixels: a column whose sampled texts need 650 is cut to 400, one that needs 120 keeps
    // 120.
    const int widest = 400;
    for (int column = 0; column < proxy->columnCount(); ++column) {
        if (header->sectionSize(column) > widest)
            header->resizeSection(column, widest);
    }
}

void AbstractFormTableWidget::updateCount()
{
    const QLocale locale;
    const bool loading = model->isLoading();
    const qint64 silentSeconds = model->silentMs() / 1000;
    QString counts;
    if (loading) {
        // What was read so far is no count of the list: it says so, and
        // that the filter and the sort have only those rows yet.
        const bool filtered = !proxy->filterText().isEmpty();
        const bool sorted = proxy->sortColumn() > 0;
        // Until its first rows come, a reload shows the previous ones.
        const bool read = model->loadHasRows() && model->rowCount() > 0;
        if (!read)
            counts = tr("lecture…");
        else if (filtered)
            counts = tr("%1 / %2 lues…").arg(locale.toString(proxy->rowCount()), locale.toString(model->rowCount()));
        else
            counts = tr("%1 lues…").arg(locale.toString(model->rowCount()));
        if (read && (filtered || sorted))
            counts += ' '
                + (filtered && sorted ? tr("(tri et filtre sur les lignes déjà lues)")
                       : filtered     ? tr("(filtre sur les lignes déjà lues)")
                                      : tr("(tri sur les lignes déjà lues)"));
        // Past the time a server takes to answer, the wait is the news.
        if (silentSeconds >= 2)
            counts += ' ' + tr("— le serveur ne répond pas depuis %1 s").arg(silentSeconds);
    } else if (model->loadError().type() != QSqlError::NoError) {
        // The rows a failed load left are no count of the list.
        counts = tr("la liste n'a pas pu être lue");
    } else {
        counts = QString("%1 / %2").arg(locale.toString(proxy->rowCount()), locale.toString(model->rowCount()));
    }
    ui->label->setText(tableName.isEmpty() ? counts
                                           : QStringLiteral("%1 — %2").arg(TableTitles::table(tableName), counts));
    loadingSign->setVisible(loading);
    if (QMovie *busy = loadingSign->movie()) {
        if (loading && busy->state() != QMovie::Running)
            busy->start();
        else if (!loading)
            busy->stop();
    }
    if (loading && !countTimer.isActive())
        countTimer.start();
    else if (!loading)
        countTimer.stop();
}

QStringList AbstractFormTableWidget::idTexts(const QList<int> &ids)
{
    QStringList texts;
    for (int id : ids)
        texts << QString::number(id);
    return texts;
}

// Selects a record without a reload, as restorePlace does after one. The id is taken by value on
// purpose: resetStackedWidget passes selectAfterLoad itself, which is cleared before the search,
// and a reference would be emptied with it. If the filter hides the record, the selection stays as
// it was.
void AbstractFormTableWidget::selectRecord(QString id)
{
    if (id.isEmpty())
        return;
    selectAfterLoad.clear();
    for (int row = 0; row < proxy->rowCount(); ++row) {
        const QModelIndex index = proxy->index(row, 1 < proxy->columnCount() ? 1 : 0);
        if (index.data(SqlTableModel::IdRole).toString() != id)
            continue;
        QItemSelectionModel *selection = ui->tableView->selectionModel();
        selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        selection->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        ui->tableView->scrollTo(index, QAbstractItemView::EnsureVisible);
        return;
    }
}

void AbstractFormTableWidget::addBesideExport(QWidget *button, bool after)
{
    for (QBoxLayout *row : ui->page1->findChildren<QBoxLayout *>()) {
        const int at = row->indexOf(ui->exportButton);
        if (at >= 0) {
            row->insertWidget(after ? at + 1 : at, button);
            return;
        }
    }
}

void AbstractFormTableWidget::pressOnKeys(QAbstractButton *button, const QKeySequence &keys)
{
    auto *shortcut = new QShortcut(keys, ui->page1);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    // Not through the button's own shortcut, which would take the focus
    // from the rows.
    connect(shortcut, &QShortcut::activated, button, [button] {
        if (button->isVisible() && button->isEnabled())
            button->click();
    });
    button->setToolTip(QString("%1 (%2)").arg(button->toolTip(), keys.toString(QKeySequence::NativeText)));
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
            qCDebug(browseLog) << "row without an integer id skipped";
    }
    return ids;
}

// The dialog is a page of the stacked widget and is not run with exec(), so this returns at once.
// Whatever has to happen after the form closes belongs in resetStackedWidget, which the finished
// signal calls.
void AbstractFormTableWidget::showForm()
{
    auto *dialog = new FormDialog(form);
    // setForm and resetStackedWidget leave the form hidden, and a widget hidden explicitly does
    // not appear with its parent.
    form->show();
    ui->stackedWidget->addWidget(dialog);
    ui->stackedWidget->setCurrentWidget(dialog);
    connect(dialog, &QDialog::finished, this, &AbstractFormTableWidget::resetStackedWidget);
    focusFirstField(dialog);
}

void AbstractFormTableWidget::focusFirstField(QWidget *page)
{
    // The field list of the form shown (a form may hold hidden ones, of the
    // lists inside it), every field shown, the cursor in the first.
    FieldListWidget *fields = nullptr;
    for (FieldListWidget *candidate : form->findChildren<FieldListWidget *>()) {
        if (candidate->isVisibleTo(page)) {
            fields = candidate;
            break;
        }
    }
    if (fields) {
        fields->filterLineEdit()->clear();
        // A new record's fields given in advance (its centre) are passed over.
        const bool adding = editedId.isEmpty();
        for (int pass = adding ? 0 : 1; pass < 2; ++pass) {
            for (const QString &name : fields->fieldNames()) {
                AbstractFieldWidget *field = fields->fieldWidget(name);
                QWidget *editor = field ? field->editor() : nullptr;
                if (!editor || !editor->isEnabled() || !(editor->focusPolicy() & Qt::TabFocus))
                    continue;
                const QVariant value = field->value();
                if (pass == 0 && !value.isNull() && !value.toString().isEmpty())
                    continue;
                editor->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
    }
    for (QWidget *widget : form->findChildren<QWidget *>()) {
        if (widget->isEnabled() && widget->isVisibleTo(page) && (widget->focusPolicy() & Qt::TabFocus)) {
            widget->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void AbstractFormTableWidget::addRecord()
{
    if (!form || !canAddRecord() || !SessionAccess::canWrite())
        return;
    QSqlRecord record = SqlHelper::emptyRecord(tableName);
    presetNewRecord(record);
    form->load(record);
    editedId.clear();
    otherForm = false;
    idsBeforeAdd = modelIds();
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
    bool ok = false;
    const int id = index.data(SqlTableModel::IdRole).toString().toInt(&ok);
    if (!ok)
        return;
    // A record that cannot be read opens no form: an empty one would look
    // like a record whose fields are all blank.
    QSqlRecord record;
    bool found = false;
    if (!RecordForms::readToOpen(this, tableName, id, &record, &found))
        return;
    if (!found) {
        QMessageBox::information(this, tr("modifier"),
                                 tr("Cet enregistrement n'existe plus : un autre utilisateur "
                                    "l'a supprimé."));
        model->refreshRows({QString::number(id)});
        return;
    }
    form->load(record);
    editedId = QString::number(id);
    otherForm = false;
    showForm();
}

void AbstractFormTableWidget::showOtherForm(AbstractForm *recordForm, const QSqlRecord &record, const QString &rowId)
{
    setForm(recordForm);
    form->load(record);
    editedId = rowId;
    otherForm = true;
    showForm();
}

void AbstractFormTableWidget::showLoadFailure(const QString &reason)
{
    loadFailure = reason.trimmed();
    failureLabel->setText(tr("La liste n'a pas pu être lue.\n%1").arg(reason.trimmed()));
    ui->tableView->hide();
    failurePanel->show();
}

void AbstractFormTableWidget::showList()
{
    loadFailure.clear();
    failurePanel->hide();
    ui->tableView->show();
    fitColumns();
}

namespace {

// The columns that name a record of each table, joined by a blank.
QStringList nameColumnsOf(const QString &table)
{
    static const QHash<QString, QStringList> nameColumns = {
        {"promoteurs", {"nom"}},      {"protocoles", {"nom"}},      {"etablissements", {"nom"}},
        {"centres", {"numero"}},      {"patients", {"numero"}},     {"annuaires", {"prenom", "nom"}},
        {"utilisateurs", {"pseudo"}}, {"promoteur_types", {"nom"}}, {"phases", {"nom"}},
        {"type_essaies", {"nom"}},    {"reseaux", {"nom"}},         {"thematiques", {"cnu", "nom"}},
        {"statuts_patient", {"nom"}},
    };
    return nameColumns.value(table);
}

} // namespace

QString AbstractFormTableWidget::storedName(int id) const
{
    return RecordNames::of(tableName, id);
}

// Tries three sources in turn: the name passed in, the row the list still holds, and the number,
// so that id 12 without a name reads « n° 12 ». It reads the list's model, so it is called outside
// WindowWork::run.
QString AbstractFormTableWidget::recordName(int id, const QString &stored) const
{
    QStringList parts;
    if (!stored.isEmpty())
        parts << stored;
    // A record already gone is named as the list still shows it.
    const QStringList columns = nameColumnsOf(tableName);
    if (parts.isEmpty() && !columns.isEmpty()) {
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data(SqlTableModel::IdRole).toString() != QString::number(id))
                continue;
            const QSqlRecord shown = model->record(row);
            for (const QString &column : columns) {
                const QString part = shown.value(column).toString().trimmed();
                if (!part.isEmpty())
                    parts << part;
            }
            break;
        }
    }
    const QString name = parts.isEmpty() ? tr("n° %1").arg(id) : parts.join(' ');
    return tr("« %1 »").arg(name);
}

void AbstractFormTableWidget::reportFailure(const QString &what, const QSqlError &error)
{
    FailureBox::show(this, tr("error"), what, error);
}

void AbstractFormTableWidget::remRecord()
{
    if (!ui->tableView->selectionModel()->hasSelection() || !SessionAccess::canWrite())
        return;
    const QList<int> selected = selectedIds();
    if (selected.isEmpty())
        return;

    // Read off the window's thread: which are still there, their names and
    // what refers to them.
    RecordDelete removal(tableName, CurrentUser::id(), CurrentUser::login());
    const WindowWork::Outcome looked =
        WindowWork::run(window(), tr("Lecture des fiches"), [&] { removal.find(selected); });
    // Left unread, nothing is known of what refers to them.
    if (looked == WindowWork::Outcome::GivenUp) {
        QMessageBox::information(this, tr("supprimer"),
                                 tr("Vous avez cessé d'attendre le serveur : rien n'a été supprimé."));
        return;
    }
    if (looked == WindowWork::Outcome::TimedOut) {
        QMessageBox::warning(this, tr("supprimer"), tr("Le serveur n'a pas répondu à temps : rien n'a été supprimé."));
        return;
    }

    // A record gone since the list was read is said so, not asked about.
    const QList<int> ids = removal.left();
    QList<int> gone;
    QStringList names;
    QStringList refused;
    for (const RecordDelete::Record &record : removal.records()) {
        if (record.gone) {
            gone << record.id;
            continue;
        }
        const QString name = recordName(record.id, record.name);
        names << name;
        if (!record.referrers.isEmpty())
            refused << name + " : " + record.referrers.join(", ");
    }
    if (!gone.isEmpty())
        reportGone(gone);
    if (ids.isEmpty() || !refused.isEmpty()) {
        if (!refused.isEmpty()) {
            QMessageBox box(QMessageBox::Warning, tr("supprimer"),
                            tr("Suppression impossible : d'autres enregistrements y sont liés."), QMessageBox::Ok,
                            this);
            box.setInformativeText(refused.join('\n') + tr("\n\nRattachez-les ailleurs ou supprimez-les d'abord."));
            box.exec();
        }
        if (!gone.isEmpty())
            model->refreshRows(idTexts(gone));
        return;
    }

    QMessageBox question(QMessageBox::Question, tr("supprimer"),
                         ids.size() == 1 ? tr("Supprimer cet enregistrement ?")
                                         : tr("Supprimer ces %1 enregistrements ?").arg(ids.size()),
                         QMessageBox::Yes | QMessageBox::No, this);
    question.setDefaultButton(QMessageBox::No);
    question.setInformativeText(names.join(", ")
                                + tr("\n\nLes états de leurs champs et leurs suivis "
                                     "sont supprimés avec eux."));
    if (question.exec() != QMessageBox::Yes) {
        if (!gone.isEmpty())
            model->refreshRows(idTexts(gone));
        return;
    }
    QSqlError error;
    const StepRunner::Verdict verdict = runRemoval(removal, ids, &error);
    // The records' tags went with them.
    const bool deleted = showRemoval(removal, verdict, error);
    model->refreshRows(idTexts(selected));
    if (deleted)
        emit tagsChanged();
}

StepRunner::Verdict AbstractFormTableWidget::runRemoval(RecordDelete &removal, const QList<int> &ids, QSqlError *error)
{
    // All or nothing: each record goes with its field states and its tags.
    FileWaitNotice wait(this);
    return StepRunner::run(window(),
                           {tr("Suppression"),
                            [&] {
                                const RecordDelete::Outcome outcome = removal.remove(ids, &wait);
                                return outcome != RecordDelete::Outcome::Failed
                                    && outcome != RecordDelete::Outcome::Unconfirmed;
                            },
                            [&] { return removal.lastError(); }, [&] { return removal.unansweredCommit(); },
                            [&](bool *landed, QSqlError *why) { return removal.landed(ids, landed, why); }},
                           error);
}

bool AbstractFormTableWidget::showRemoval(const RecordDelete &removal, StepRunner::Verdict verdict,
                                          const QSqlError &error)
{
    if (verdict == StepRunner::Verdict::GivenUp)
        QMessageBox::information(this, tr("supprimer"),
                                 tr("Vous avez cessé d'attendre le serveur : rien n'a été supprimé."));
    else if (verdict == StepRunner::Verdict::Unconfirmed)
        QMessageBox::warning(this, tr("supprimer"), CommitSettlement::unconfirmed(tr("la suppression")));
    else if (verdict == StepRunner::Verdict::Failed)
        reportFailure(tr("La suppression a échoué ; rien n'a été supprimé."),
                      error.isValid() ? error : removal.lastError());
    else if (removal.outcome() == RecordDelete::Outcome::Locked)
        QMessageBox::warning(
            this, tr("supprimer"),
            tr("%1 : %2 Rien n'a été supprimé.").arg(recordName(removal.lockedId()), removal.refusal()));
    else if (!removal.missing().isEmpty())
        reportGone(removal.missing());
    return verdict == StepRunner::Verdict::Landed || removal.outcome() == RecordDelete::Outcome::Deleted;
}

void AbstractFormTableWidget::reportGone(const QList<int> &ids)
{
    QStringList names;
    for (int id : ids)
        names << recordName(id);
    const QString text = ids.size() == 1 ? tr("%1 a été supprimé par un autre utilisateur.").arg(names.constFirst())
                                         : tr("%1 ont été supprimés par un autre utilisateur.").arg(names.join(", "));
    QMessageBox box(QMessageBox::Information, tr("supprimé"), text, QMessageBox::Ok, this);
    box.setInformativeText(tr("Rien n'a été enregistré pour eux ; la liste ne les montre plus."));
    box.exec();
}

void AbstractFormTableWidget::addTag()
{
    writeTags(true);
}

void AbstractFormTableWidget::remTag()
{
    writeTags(false);
}

void AbstractFormTableWidget::writeTags(bool add)
{
    const QList<int> ids = selectedIds();
    if (ids.isEmpty() || !SessionAccess::canWrite())
        return;
    // The rows whose flag the user saw.
    QSet<int> flagged;
    for (const QModelIndex &index : ui->tableView->selectionModel()->selectedRows()) {
        if (index.data(SqlTableModel::TagRole).toBool())
            flagged << index.data(SqlTableModel::IdRole).toString().toInt();
    }
    FileWaitNotice wait(this);
    RecordWrites writes(tableName, CurrentUser::id(), CurrentUser::login(), &wait);
    QHash<int, RecordWrites::Outcome> outcomes;
    QHash<int, QString> names;
    int failedId = 0;
    QSqlError error;
    const StepRunner::Verdict verdict = StepRunner::run(
        window(),
        {add ? tr("Suivi") : tr("Fin du suivi"),
         // Run again, it goes on from the record it failed on.
         [&] {
             for (int id : ids) {
                 if (outcomes.contains(id) && outcomes.value(id) != RecordWrites::Outcome::Failed)
                     continue;
                 const RecordWrites::Outcome outcome = add ? writes.tag(id) : writes.untag(id);
                 outcomes.insert(id, outcome);
                 if (outcome == RecordWrites::Outcome::Unchanged && !add && flagged.contains(id))
                     names.insert(id, storedName(id));
                 if (outcome == RecordWrites::Outcome::Failed) {
                     failedId = id;
                     return false;
                 }
             }
             return true;
         },
         [&] { return writes.lastError(); }, [&] { return writes.unansweredCommit(); },
         [&](bool *landed, QSqlError *why) {
             QSqlQuery query;
             if (!SqlStatement::exec(query,
                                     "SELECT COUNT(*) FROM table_monitors WHERE table_nom=? AND table_id=? "
                                     "AND utilisateur_id=?",
                                     {tableName, QString::number(failedId), CurrentUser::id()})
                 || !query.next()) {
                 *why = query.lastError();
                 return false;
             }
             *landed = (query.value(0).toLongLong() > 0) == add;
             return true;
         }},
        &error);
    if (verdict == StepRunner::Verdict::Landed)
        outcomes.insert(failedId, RecordWrites::Outcome::Done);
    if (verdict == StepRunner::Verdict::Unconfirmed)
        QMessageBox::warning(this, add ? tr("suivre") : tr("ne plus suivre"),
                             CommitSettlement::unconfirmed(add ? tr("le suivi") : tr("la fin du suivi")));
    if (verdict == StepRunner::Verdict::Unconfirmed || verdict == StepRunner::Verdict::GivenUp)
        outcomes.remove(failedId);
    QList<int> gone;
    QStringList untagged;
    bool changed = false;
    for (int id : ids) {
        if (!outcomes.contains(id))
            break;
        const RecordWrites::Outcome outcome = outcomes.value(id);
        if (outcome == RecordWrites::Outcome::Failed) {
            reportFailure(add ? tr("Le suivi n'a pas pu être ajouté.") : tr("Le suivi n'a pas pu être retiré."),
                          error.isValid() ? error : writes.lastError());
            break;
        }
        if (outcome == RecordWrites::Outcome::Missing)
            gone << id;
        else if (names.contains(id))
            untagged << recordName(id, names.value(id));
        changed = changed || outcome == RecordWrites::Outcome::Done;
    }
    if (!gone.isEmpty())
        reportGone(gone);
    // The user took the tag off on another desktop: nothing to write, but
    // the list shows a flag that was not there.
    if (!untagged.isEmpty())
        QMessageBox::information(
            this, tr("ne plus suivre"),
            tr("Vous ne suiviez déjà plus %1 : rien n'a été enregistré.").arg(untagged.join(", ")));
    model->refreshRows(idTexts(ids));
    if (changed)
        emit tagsChanged();
}

void AbstractFormTableWidget::resetStackedWidget()
{
    // Leave the dialog page, keep the shared form, drop the page.
    auto *dialog = qobject_cast<FormDialog *>(sender());
    if (dialog && dialog->result() == QDialog::Accepted) {
        // The form holds the record as stored, with the id an add gave it.
        QString saved;
        if (FieldListWidget *fields = form && !otherForm ? form->recordFields() : nullptr)
            saved = fields->record().value("id").toString();
        if (saved.isEmpty() || saved == "0")
            saved = editedId;
        selectAfterLoad = saved;
        selectNewAfterLoad = saved.isEmpty();
        emit recordSaved();
    }
    ui->stackedWidget->setCurrentIndex(0);
    if (dialog) {
        if (form && form->parent() == dialog) {
            form->hide();
            form->setParent(this);
        }
        ui->stackedWidget->removeWidget(dialog);
        dialog->deleteLater();
    }
    // The record the form showed, in place; an add whose id is not known is
    // found by a whole reload.
    const QString record = selectAfterLoad.isEmpty() ? editedId : selectAfterLoad;
    if (selectNewAfterLoad) {
        model->reload();
    } else if (!record.isEmpty()) {
        model->refreshRows({record});
        if (!model->isLoading())
            selectRecord(selectAfterLoad);
    }
    ui->tableView->setFocus(Qt::OtherFocusReason);
}

// Null while the list's own page is showing.
AbstractForm *AbstractFormTableWidget::openForm() const
{
    auto *dialog = qobject_cast<FormDialog *>(ui->stackedWidget->currentWidget());
    return dialog ? dialog->hostedForm() : nullptr;
}

// True at once when no form is open; otherwise the dialog decides, and false means that the user
// stays with the form.
bool AbstractFormTableWidget::maybeLeave()
{
    auto *dialog = qobject_cast<FormDialog *>(ui->stackedWidget->currentWidget());
    return !dialog || dialog->leave();
}

// Closes an open form as a cancel does, without the question that maybeLeave asks. done() emits
// finished, so resetStackedWidget cleans up here as well.
void AbstractFormTableWidget::dropForm()
{
    if (auto *dialog = qobject_cast<FormDialog *>(ui->stackedWidget->currentWidget()))
        dialog->done(QDialog::Rejected);
}

bool AbstractFormTableWidget::waitForWholeList(const QString &what)
{
    const auto pending = [this] { return model->isLoading() || proxy->isFiltering() || proxy->isSorting(); };
    if (!pending())
        return true;
    WaitDialog notice(window(), "wholeListNotice", what, tr("annuler"));
    notice.setProperty("cardineWaitNotice", true);
    bool stopped = false;
    QEventLoop loop;
    connect(&notice, &QProgressDialog::canceled, &loop, [&] {
        stopped = true;
        loop.quit();
    });
    const auto progress = [&] {
        if (!pending()) {
            loop.quit();
            return;
        }
        const QString read = tr("%1 lignes lues").arg(QLocale().toString(model->loadHasRows() ? model->rowCount() : 0));
        const qint64 silent = model->silentMs() / 1000;
        notice.setLabelText(model->isLoading()
                                ? (silent >= 2 ? tr("La liste est en cours de lecture : %1. Le serveur ne répond pas "
                                                    "depuis %2 s.")
                                                     .arg(read)
                                                     .arg(silent)
                                               : tr("La liste est en cours de lecture : %1.").arg(read))
                                : tr("La liste est en cours de tri ou de filtre."));
    };
    QTimer tick;
    tick.setInterval(100);
    connect(&tick, &QTimer::timeout, &loop, progress);
    for (auto signal : {&SqlTableModel::loaded, &SqlTableModel::allRowsRead})
        connect(model, signal, &loop, progress);
    connect(model, &SqlTableModel::loadFailed, &loop, &QEventLoop::quit);
    connect(proxy, &FilterProxyModel::filterStateChanged, &loop, progress);
    progress();
    notice.show();
    tick.start();
    if (pending())
        loop.exec();
    return !stopped;
}

bool AbstractFormTableWidget::exportRowsTo(const QString &fileName, QChar separator)
{
    // The rows of the whole list or no file: a load still running is waited
    // for, one that failed exports nothing.
    if (!waitForWholeList(tr("exporter")))
        return false;
    if (model->loadError().type() != QSqlError::NoError) {
        QMessageBox box(QMessageBox::Warning, tr("exporter"),
                        tr("La liste n'a pas pu être lue en entier : rien n'a été exporté."), QMessageBox::Ok, this);
        box.setInformativeText(loadFailure);
        box.exec();
        return false;
    }
    CsvExport exporter(ui->tableView);
    exporter.setSeparator(separator);
    if (exporter.write(fileName))
        return true;
    QMessageBox::warning(this, tr("exporter"), exporter.errorString());
    return false;
}

bool AbstractFormTableWidget::exportHistoryTo(const QString &fileName, QChar separator)
{
    AuditHistoryModel history;
    if (!history.load(tableName)) {
        QMessageBox::warning(this, tr("historique"), history.errorString());
        return false;
    }
    // A file is whole: names in their places, or nothing.
    if (!history.namesError().isEmpty()) {
        QMessageBox::warning(this, tr("historique"), history.namesError() + '\n' + tr("Rien n'a été exporté."));
        return false;
    }
    CsvExport exporter(&history);
    exporter.setSeparator(separator);
    if (exporter.write(fileName))
        return true;
    QMessageBox::warning(this, tr("historique"), exporter.errorString());
    return false;
}

void AbstractFormTableWidget::exportHistory()
{
    QString fileName = QFileDialog::getSaveFileName(
        this, tr("historique"), CsvExport::proposedFileName({tr("historique"), TableTitles::table(tableName)}),
        tr("CSV (*.csv)"));
    if (fileName.isEmpty())
        return;
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += ".csv";
    exportHistoryTo(fileName, CsvExport::defaultSeparator(QLocale()));
}

void AbstractFormTableWidget::exportRows()
{
    const QChar preferred = CsvExport::defaultSeparator(QLocale());
    const QString semicolon = tr("CSV, séparateur « ; » (*.csv)");
    const QString comma = tr("CSV, séparateur « , » (*.csv)");
    QString chosen = preferred == ';' ? semicolon : comma;
    QString fileName =
        QFileDialog::getSaveFileName(this, tr("exporter"), CsvExport::proposedFileName({TableTitles::table(tableName)}),
                                     preferred == ';' ? semicolon + ";;" + comma : comma + ";;" + semicolon, &chosen);
    if (fileName.isEmpty())
        return;
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += ".csv";
    exportRowsTo(fileName, chosen == semicolon ? QChar(';') : QChar(','));
}
