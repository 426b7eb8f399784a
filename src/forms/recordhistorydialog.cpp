#include "recordhistorydialog.h"

#include "audithistorymodel.h"
#include "list/csvexport.h"
#include "study/tabletitles.h"

#include <QDate>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Days and times in the desktop's form, the year in four digits as the
// forms type it: the trail is read years later.
class HistoryDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        if (value.metaType().id() == QMetaType::QDate)
            return RecordHistoryDialog::dayText(value.toDate(), locale);
        if (value.metaType().id() == QMetaType::QDateTime) {
            const QDateTime time = value.toDateTime();
            return RecordHistoryDialog::dayText(time.date(), locale) + ' '
                + locale.toString(time.time(), QLocale::ShortFormat);
        }
        return QStyledItemDelegate::displayText(value, locale);
    }
};

} // namespace

RecordHistoryDialog::RecordHistoryDialog(const QString &table, int recordId, const QHash<QString, QString> &labels,
                                         QWidget *parent)
    : QDialog(parent), m_table(table), m_recordId(recordId)
{
    m_model = new AuditHistoryModel(this);
    m_model->setFieldLabels(labels);
    m_view = new QTableView(this);
    m_view->setObjectName("historyView");
    m_view->setItemDelegate(new HistoryDelegate(m_view));
    m_view->setModel(m_model);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->verticalHeader()->hide();
    // One record: its number would repeat on every line. The stored values
    // are the value cells' tooltips; the export writes them.
    for (const int column : {AuditHistoryModel::Record, AuditHistoryModel::OldStored, AuditHistoryModel::NewStored})
        m_view->setColumnHidden(column, true);
    // Values and reasons in full: wrapped within their columns, each row as
    // high as its text, scrolled by the pixel so that a row taller than the
    // window can be read to its end.
    m_view->setWordWrap(true);
    m_view->setTextElideMode(Qt::ElideNone);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    QHeaderView *columns = m_view->horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Measured on the rows in view only, as each row's height is (below): a
    // history of thousands of entries opens at once.
    columns->setResizeContentsPrecision(0);
    columns->setSectionResizeMode(AuditHistoryModel::OldValue, QHeaderView::Stretch);
    columns->setSectionResizeMode(AuditHistoryModel::NewValue, QHeaderView::Stretch);

    m_failure = new QLabel(this);
    m_failure->setObjectName("historyFailure");
    m_failure->setWordWrap(true);
    m_failure->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton *exportButton = buttons->addButton(tr("exporter"), QDialogButtonBox::ActionRole);
    exportButton->setObjectName("exportHistoryButton");
    // Return in the rows opens no file dialog; the lists' export key does.
    exportButton->setAutoDefault(false);
    const QKeySequence exportKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_E);
    exportButton->setToolTip(
        tr("Enregistrer cet historique dans un fichier CSV (%1)").arg(exportKeys.toString(QKeySequence::NativeText)));
    connect(new QShortcut(exportKeys, this), &QShortcut::activated, exportButton, [exportButton] {
        if (exportButton->isEnabled())
            exportButton->click();
    });
    connect(exportButton, &QPushButton::clicked, this, &RecordHistoryDialog::exportHistory);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_failure);
    layout->addWidget(m_view);
    layout->addWidget(buttons);

    const bool loaded = m_model->load(table, recordId);
    setWindowTitle(tr("Historique — %1 « %2 »").arg(TableTitles::record(table), m_model->recordName()));
    QString failure = m_model->errorString();
    if (loaded && !m_model->namesError().isEmpty())
        failure = m_model->namesError() + '\n' + tr("Les fiches liées sont montrées par leur numéro enregistré.");
    else if (loaded && m_model->rowCount() == 0)
        failure = tr("Aucune modification enregistrée pour cette fiche.");
    m_failure->setText(failure);
    m_failure->setVisible(!failure.isEmpty());
    m_view->setVisible(loaded);
    exportButton->setEnabled(loaded);

    // Each row as high as its text: those in view at once, the others a
    // few at a time while the window is idle, so that a history of
    // thousands of entries opens at once. A new width fits them all again.
    m_fitRows = new QTimer(this);
    m_fitRows->setSingleShot(true);
    m_fitRows->setInterval(0);
    connect(m_fitRows, &QTimer::timeout, this, &RecordHistoryDialog::fitRows);
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { m_fitRows->start(); });
    connect(columns, &QHeaderView::sectionResized, this, [this] {
        m_nextToFit = 0;
        m_fitRows->start();
    });
    m_view->viewport()->installEventFilter(this);
    resize(900, 480);
}

bool RecordHistoryDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        m_fitRows->start();
    return QDialog::eventFilter(watched, event);
}

void RecordHistoryDialog::fitRows()
{
    const int height = m_view->viewport()->height();
    const int rows = m_model->rowCount();
    // A row fitted moves those below it: the view's end is read again.
    for (int row = qMax(0, m_view->rowAt(0)); row < rows && m_view->rowViewportPosition(row) < height; ++row)
        m_view->resizeRowToContents(row);
    const int chunkEnd = qMin(rows, m_nextToFit + 50);
    for (; m_nextToFit < chunkEnd; ++m_nextToFit)
        m_view->resizeRowToContents(m_nextToFit);
    if (m_nextToFit < rows)
        m_fitRows->start();
}

QString RecordHistoryDialog::dayText(const QDate &day, const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains("yyyy"))
        format.replace("yy", "yyyy");
    return locale.toString(day, format);
}

bool RecordHistoryDialog::exportTo(const QString &fileName, QChar separator)
{
    // A file is whole: names in their places, or nothing.
    if (!m_model->namesError().isEmpty()) {
        QMessageBox::warning(this, tr("exporter"), m_model->namesError() + '\n' + tr("Rien n'a été exporté."));
        return false;
    }
    CsvExport exporter(m_model);
    exporter.setSeparator(separator);
    if (exporter.write(fileName))
        return true;
    QMessageBox::warning(this, tr("exporter"), exporter.errorString());
    return false;
}

void RecordHistoryDialog::exportHistory()
{
    const QChar separator = CsvExport::defaultSeparator(QLocale());
    QString fileName = QFileDialog::getSaveFileName(
        this, tr("exporter"),
        CsvExport::proposedFileName({tr("historique"), TableTitles::record(m_table), m_model->recordName()}),
        tr("CSV (*.csv)"));
    if (fileName.isEmpty())
        return;
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += ".csv";
    exportTo(fileName, separator);
}
