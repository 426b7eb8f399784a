#ifndef SHAREDTEXTS_H
#define SHAREDTEXTS_H

#include <QSet>
#include <QString>
#include <QVariant>

#include <vector>

// One copy of each text repeated down a column (a sponsor, a phase, a
// state), so that a list of 100,000 rows holds such a text once rather
// than once per row. A column whose first rows hold mostly different texts
// (a code, a title) is left as read.
class SharedTexts
{
public:
    explicit SharedTexts(int columns);

    // The value, or the copy of an equal text met before in its column.
    QVariant share(int column, QVariant value);

private:
    struct Column {
        QSet<QString> seen;
        int looked = 0;
        bool off = false;
    };
    std::vector<Column> m_columns;
};

#endif // SHAREDTEXTS_H
