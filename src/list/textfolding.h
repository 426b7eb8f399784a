#ifndef TEXTFOLDING_H
#define TEXTFOLDING_H

#include <QString>

// What a literal search compares: the compatibility decomposition of a
// text without its combining marks, case-folded; so "Étude", "ÉTUDE" and
// "etude" fold alike. From any thread.
class TextFolding
{
public:
    static QString fold(const QString &text);
};

#endif // TEXTFOLDING_H
