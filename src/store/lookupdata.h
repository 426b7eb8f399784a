#ifndef LOOKUPDATA_H
#define LOOKUPDATA_H

#include "tablerow.h"

#include <QList>
#include <QString>
#include <QStringList>

// The entries a new database's choice lists start with: sponsor types,
// phases, trial types, themes (CNU sections) and patient statuses. Networks are left empty:
// they are the team's own and no list fits every team. Ids run from 1 in
// each table, in the order given; the same rows on every call.
class LookupData
{
public:
    static QList<TableRow> rows();
    // The rows of one table, empty for a table the set leaves empty.
    static QList<TableRow> rows(const QString &table);
    // Every lookup table, those left empty included.
    static QStringList tables();
    // The id rows() gives to the entry named name in table; 0 when none.
    static int id(const QString &table, const QString &name);
    // The name of the entry an upgrade makes for an id that rows held
    // before their list existed: the stored number says nothing more.
    static QString unnamed(const QString &table, qlonglong id);
};

#endif // LOOKUPDATA_H
