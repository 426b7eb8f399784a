#ifndef RECORDHISTORYDIALOG_H
#define RECORDHISTORYDIALOG_H

#include <QDialog>
#include <QHash>

class AuditHistoryModel;
class QLabel;
class QTableView;

// The history of one record, as the audit trail holds it, with an export
// to CSV. A trail that cannot be read says so in place of the rows.
class RecordHistoryDialog : public QDialog
{
    Q_OBJECT
public:
    RecordHistoryDialog(const QString &table, int recordId, const QHash<QString, QString> &labels,
                        QWidget *parent = nullptr);

    AuditHistoryModel *model() const { return m_model; }
    QTableView *view() const { return m_view; }

    // ';' or ',' as in the list's export; false, with a box, on failure.
    bool exportTo(const QString &fileName, QChar separator);

public slots:
    void exportHistory();

private:
    QString m_table;
    int m_recordId;
    AuditHistoryModel *m_model;
    QTableView *m_view;
    QLabel *m_failure;
};

#endif // RECORDHISTORYDIALOG_H
