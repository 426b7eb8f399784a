#include "recordhistorydialog.h"

#include "audithistorymodel.h"
#include "list/csvexport.h"
#include "study/recordnames.h"
#include "study/tabletitles.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

RecordHistoryDialog::RecordHistoryDialog(const QString &table, int recordId,
                                         const QHash<QString, QString> &labels, QWidget *parent)
    : QDialog(parent), m_table(table), m_recordId(recordId)
{
    setWindowTitle(tr("Historique — %1 « %2 »").arg(TableTitles::record(table), RecordNames::of(table, recordId)));
    m_model = new AuditHistoryModel(this);
    m_model->setFieldLabels(labels);
    m_view = new QTableView(this);
    m_view->setObjectName("historyView");
    m_view->setModel(m_model);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->verticalHeader()->hide();
    // One record: its number would repeat on every line.
    m_view->setColumnHidden(AuditHistoryModel::Record, true);
    m_view->horizontalHeader()->setStretchLastSection(true);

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
    exportButton->setToolTip(tr("Enregistrer cet historique dans un fichier CSV (%1)")
                                 .arg(exportKeys.toString(QKeySequence::NativeText)));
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
    m_failure->setText(m_model->errorString());
    m_failure->setVisible(!loaded);
    m_view->setVisible(loaded);
    exportButton->setEnabled(loaded);
    if (loaded && m_model->rowCount() == 0) {
        m_failure->setText(tr("Aucune modification enregistrée pour cette fiche."));
        m_failure->setVisible(true);
    }
    resize(900, 480);
}

bool RecordHistoryDialog::exportTo(const QString &fileName, QChar separator)
{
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
    QString fileName = QFileDialog::getSaveFileName(this, tr("exporter"),
                                                    CsvExport::proposedFileName({tr("historique"), TableTitles::record(m_table),
                                                                                  RecordNames::of(m_table, m_recordId)}),
                                                    tr("CSV (*.csv)"));
    if (fileName.isEmpty())
        return;
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += ".csv";
    exportTo(fileName, separator);
}
