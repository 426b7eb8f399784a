#ifndef TABLEROW_H
#define TABLEROW_H

#include <QString>
#include <QStringList>
#include <QVariantList>

// One row to insert as a database is made: its table, the columns given and
// their values (missing values as typed nulls, never '').
struct TableRow {
    QString table;
    QStringList columns;
    QVariantList values;
};

#endif // TABLEROW_H
