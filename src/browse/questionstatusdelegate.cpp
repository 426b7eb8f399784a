#include "questionstatusdelegate.h"

#include "list/sqltablemodel.h"
#include "study/fieldquestions.h"

QuestionStatusDelegate::QuestionStatusDelegate(SqlTableModel *model, QObject *parent)
    : TableItemDelegate(parent), m_model(model)
{ }

QVariant QuestionStatusDelegate::progress(const QModelIndex &index) const
{
    const int column = m_model ? m_model->fields().indexOf("statut") : -1;
    if (column < 0)
        return QVariant();
    const QString status = index.sibling(index.row(), column).data(Qt::DisplayRole).toString();
    if (status == FieldQuestions::statusText(FieldQuestions::Open))
        return 0.0;
    if (status == FieldQuestions::statusText(FieldQuestions::Answered))
        return 0.5;
    if (status == FieldQuestions::statusText(FieldQuestions::Closed))
        return 1.0;
    return QVariant();
}
