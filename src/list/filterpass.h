#ifndef FILTERPASS_H
#define FILTERPASS_H

#include <QList>
#include <QRegularExpression>
#include <QString>

#include <atomic>
#include <vector>

// One filter text being applied to a list: its cells are read on the
// model's thread, then matched on a worker, which only ever touches this.
struct FilterPass {
    bool regex = false;
    QString pattern; // the expression, or the folded text (TextFolding)
    QList<int> columns;
    int rows = 0;
    int nextRow = 0; // next row to read
    // Handed to a worker: read no more. A preparation's end wakes the
    // reading again, and a second match would change the cells the first
    // one is reading.
    bool matching = false;
    int budgetMs = 0;
    QList<QList<QString>> cells; // per column: texts or folded texts
    std::atomic<bool> cancelled{false};
    bool tooCostly = false;
    std::vector<char> accepted; // per row, once matched

    // Matches every row, a long list in parts at once: a literal text as a
    // substring of the folded cells, an expression on the cells as shown,
    // given up once it took budgetMs (tooCostly). False when cancelled.
    bool match();

    static const QRegularExpression::PatternOptions expressionOptions;
    // Rows matched in one part, and most parts matched at once.
    static constexpr int matchedPerPart = 25000;
    static constexpr int maxMatchParts = 4;
};

#endif // FILTERPASS_H
