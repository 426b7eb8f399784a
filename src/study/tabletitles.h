#ifndef TABLETITLES_H
#define TABLETITLES_H

#include <QString>

// What a table or a column of the database is called on screen. The names
// in the schema are the source texts; the translation gives each language
// its own words, and an unknown name shows as it is.
class TableTitles
{
public:
    // A table as its list is headed: "protocoles".
    static QString table(const QString &name);
    // One record of a table, for a form's title: "type de promoteur".
    static QString record(const QString &name);
    // A record's form title, every form alike: "Type de promoteur".
    static QString form(const QString &name);
    // A column heading of a list.
    static QString column(const QString &name);
};

#endif // TABLETITLES_H
