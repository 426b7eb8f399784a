#include "filterpass.h"

#include "inparts.h"

#include <QElapsedTimer>
#include <QStringMatcher>
#include <QStringView>

#include <algorithm>

const QRegularExpression::PatternOptions FilterPass::expressionOptions =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;

bool FilterPass::match()
{
    QElapsedTimer timer;
    timer.start();
    accepted.assign(size_t(rows), 0);
    std::atomic<bool> tooSlow{false};
    // Each part with its own expression.
    const int parts = std::clamp(rows / matchedPerPart, 1, maxMatchParts);
    const auto matchPart = [this, &timer, &tooSlow, parts](int part) {
        const int begin = int(qint64(rows) * part / parts);
        const int end = int(qint64(rows) * (part + 1) / parts);
        if (!regex) {
            // Column by column: a column's texts lie together in memory.
            const QStringMatcher matcher(pattern);
            for (const QList<QString> &column : std::as_const(cells)) {
                for (int row = begin; row < end; ++row) {
                    if ((row & 1023) == 0 && cancelled.load(std::memory_order_relaxed))
                        return;
                    if (!accepted[size_t(row)] && matcher.indexIn(QStringView(column.at(row))) >= 0)
                        accepted[size_t(row)] = 1;
                }
            }
            return;
        }
        const QRegularExpression expression(pattern, expressionOptions);
        for (int row = begin; row < end; ++row) {
            if (cancelled.load(std::memory_order_relaxed) || tooSlow.load(std::memory_order_relaxed))
                return;
            for (const QList<QString> &column : std::as_const(cells)) {
                if (expression.match(column.at(row)).hasMatch()) {
                    accepted[size_t(row)] = 1;
                    break;
                }
            }
            // One match cannot be interrupted, but PCRE2's own match limit
            // ends it (as no match) within tens of ms; the budget bounds
            // the sum of them.
            if (timer.elapsed() > budgetMs) {
                tooSlow = true;
                return;
            }
        }
    };
    inParts(parts, matchPart);
    if (cancelled)
        return false;
    tooCostly = tooSlow;
    return true;
}
