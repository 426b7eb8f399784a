#ifndef QUESTIONSTATUSDELEGATE_H
#define QUESTIONSTATUSDELEGATE_H

#include "tableitemdelegate.h"

#include <QPointer>

class SqlTableModel;

// The work list's rows tinted by their question's status: open red,
// answered yellow, closed green. Questions have no field states of their own.
class QuestionStatusDelegate : public TableItemDelegate
{
    Q_OBJECT
public:
    // model: the list's rows, whose "statut" column shows FieldQuestions::statusText.
    explicit QuestionStatusDelegate(SqlTableModel *model, QObject *parent = nullptr);

protected:
    QVariant progress(const QModelIndex &index) const override;

private:
    QPointer<SqlTableModel> m_model;
};

#endif // QUESTIONSTATUSDELEGATE_H
