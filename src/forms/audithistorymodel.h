#ifndef AUDITHISTORYMODEL_H
#define AUDITHISTORYMODEL_H

#include <QAbstractTableModel>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

// The audit trail of one record, or of a whole table, oldest first: when
// (local time), who, the record, what was done to which field, old and new
// value and state. Deleted records keep their history.
class AuditHistoryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { When, Who, Record, Action, Field, OldValue, NewValue, OldState, NewState, ColumnCount };

    explicit AuditHistoryModel(QObject *parent = nullptr);

    // recordId < 0: every record of the table. False, with errorString()
    // and no rows, when the trail cannot be read.
    bool load(const QString &table, int recordId = -1);
    QString errorString() const { return m_error; }

    // Shown in place of column names.
    void setFieldLabels(const QHash<QString, QString> &labels) { m_labels = labels; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static QString actionText(const QString &key);
    static QString stateText(const QVariant &state);

private:
    struct Row {
        QDateTime when; // UTC
        QString who;
        QString record;
        QString action;
        QString field;
        QVariant oldValue;
        QVariant newValue;
        QVariant oldState;
        QVariant newState;
    };
    // Reads the database, off the window's thread.
    bool read(const QString &table, int recordId, QList<Row> *rows, QString *error) const;

    QList<Row> m_rows;
    QHash<QString, QString> m_labels;
    QString m_error;
};

#endif // AUDITHISTORYMODEL_H
