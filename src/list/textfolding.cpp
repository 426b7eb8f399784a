#include "textfolding.h"

#include <vector>

namespace {

QString foldedSlowly(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString bare;
    bare.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            bare.append(c);
    }
    return bare.toCaseFolded();
}

// Latin letters fold one by one the same as in a text, and most cells
// hold nothing else: a table spares them the normalization.
const int latinEnd = 0x250;
const QString *latinFolds()
{
    static const std::vector<QString> table = [] {
        std::vector<QString> folds(latinEnd);
        for (int c = 0; c < latinEnd; ++c)
            folds[size_t(c)] = foldedSlowly(QString(QChar(c)));
        return folds;
    }();
    return table.data();
}

} // namespace

QString TextFolding::fold(const QString &text)
{
    bool ascii = true;
    bool latin = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            if (c.unicode() >= latinEnd) {
                latin = false;
                break;
            }
        }
    }
    if (ascii)
        return text.toCaseFolded(); // shares the text when nothing changes
    if (!latin)
        return foldedSlowly(text);
    const QString *folds = latinFolds();
    QString bare;
    bare.reserve(text.size());
    for (const QChar c : text)
        bare.append(folds[c.unicode()]);
    return bare;
}
