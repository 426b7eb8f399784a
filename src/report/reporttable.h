#ifndef REPORTTABLE_H
#define REPORTTABLE_H

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

// A table as a report prints it: every row, its header repeated at the top
// of each page it runs onto.
struct ReportTable {
    struct Row {
        QStringList cells;
        bool bold = false; // a total
        QColor background; // invalid: none
    };
    QStringList headers;
    QList<Qt::Alignment> alignments; // by column; left where missing
    QList<Row> rows;
};

#endif // REPORTTABLE_H
