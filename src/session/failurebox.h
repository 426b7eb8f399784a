#ifndef FAILUREBOX_H
#define FAILUREBOX_H

#include <QString>

class QSqlError;
class QWidget;

// A piece of database work that failed, said in a box: what failed, why in
// the user's words (SqlFailure), and the engine's own text in the details.
class FailureBox
{
public:
    static void show(QWidget *parent, const QString &title, const QString &what, const QSqlError &error);
};

#endif // FAILUREBOX_H
