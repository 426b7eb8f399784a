#ifndef RECORDHISTORYDIALOG_H
#define RECORDHISTORYDIALOG_H

#include <QDialog>
#include <QHash>

class AuditHistoryModel;
class QDate;
class QLabel;
class QLocale;
class QTableView;

// The history of one record, as the audit trail holds it, in its users'
// terms (AuditHistoryModel), with an export to CSV. A trail that cannot be
// read says so in place of the rows; names that cannot be, above them.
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

    // A day as the history shows it: the locale's short form, with the
    // year in four digits.
    static QString dayText(const QDate &day, const QLocale &locale);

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
