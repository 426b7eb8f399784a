#ifndef DEMODATA_H
#define DEMODATA_H

#include "store/tablerow.h"

#include <QList>

// Invented study-team content for trying the program out: the standard
// lookup lists (LookupData) with invented networks, user 1 and its
// directory entry, sponsors, protocols, centres, patients, staff, tags and
// field states. Ids run from 1 in every table, every reference points at an
// existing row and every centre has a protocol and an establishment, so
// that each list shows rows. The same rows on every call.
class DemoData
{
public:
    using Row = TableRow;

    static QList<Row> rows();
};

#endif // DEMODATA_H
