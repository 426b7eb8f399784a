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
//
// The values show as their users know them (TrailValues): the name of a
// linked record, a day as a QDate, a label; the stored text is the cell's
// tooltip where it differs, and the last two columns hold it for the export.
class AuditHistoryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        When,
        Who,
        Record,
        Action,
        Field,
        OldValue,
        NewValue,
        OldState,
        NewState,
        OldStored,
        NewStored,
        ColumnCount
    };

    explicit AuditHistoryModel(QObject *parent = nullptr);

    // recordId < 0: every record of the table. Read on the window's worker,
    // with the names of the records the values link to. False, with
    // errorString() and no rows, when the trail cannot be read; true with
    // namesError() when only the names could not be, the stored values
    // shown in their place.
    bool load(const QString &table, int recordId = -1);
    QString errorString() const { return m_error; }
    QString namesError() const { return m_namesError; }
    // The loaded record's name, read with the rest: "n° 42" when it has
    // none, is gone, or the names could not be read.
    QString recordName() const { return m_recordName; }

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
        QVariant oldShown;
        QVariant newShown;
    };
    struct Load {
        QList<Row> rows;
        QString error;
        QString namesError;
        QString recordName;
    };
    // Reads the database, off the window's thread.
    bool read(const QString &table, int recordId, Load *load) const;
    QVariant valueTip(const QVariant &stored, const QVariant &shown) const;

    QList<Row> m_rows;
    QHash<QString, QString> m_labels;
    QString m_error;
    QString m_namesError;
    QString m_recordName;
};

#endif // AUDITHISTORYMODEL_H
