#include "failurebox.h"

#include "store/sqlfailure.h"

#include <QMessageBox>
#include <QSqlError>

void FailureBox::show(QWidget *parent, const QString &title, const QString &what, const QSqlError &error)
{
    QMessageBox box(QMessageBox::Critical, title, what, QMessageBox::Ok, parent);
    box.setInformativeText(SqlFailure::sentence(error));
    box.setDetailedText(error.text());
    box.exec();
}
