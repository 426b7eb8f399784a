#include "questionstatusdelegate.h"

#include "list/sqltablemodel.h"
#include "store/questionthreads.h"

QuestionStatusDelegate::QuestionStatusDelegate(SqlTableModel *model, QObject *parent)
    : TableItemDelegate(parent), m_model(model)
{
}

QVariant QuestionStatusDelegate::progress(const QModelIndex &index) const
{
    const int column = m_model ? m_model->fields().indexOf("statut") : -1;
    if (column < 0)
        return QVariant();
    const QString status = index.sibling(index.row(), column).data(Qt::DisplayRole).toString();
    if (status == QuestionThreads::statusText(QuestionThreads::Open))
        return 0.0;
    if (status == QuestionThreads::statusText(QuestionThreads::Answered))
        return 0.5;
    if (status == QuestionThreads::statusText(QuestionThreads::Closed))
        return 1.0;
    return QVariant();
}
