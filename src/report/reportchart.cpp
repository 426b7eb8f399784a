#include "reportchart.h"

#include <cmath>

ReportChart::Ticks ReportChart::wholeTicks(double highest, int most)
{
    const int top = std::max(1, int(std::ceil(highest - 1e-9)));
    most = std::max(1, most);
    for (int scale = 1;; scale *= 10) {
        for (int factor : {1, 2, 5}) {
            const int step = factor * scale;
            const int steps = (top + step - 1) / step;
            if (steps <= most)
                return {step, steps * step};
        }
    }
}

QColor ReportChart::colour(int n)
{
    // Apart on paper and on screen, and none close to the grey of a plan.
    static const QColor colours[] = {
        QColor(0x1f, 0x77, 0xb4), QColor(0xff, 0x7f, 0x0e), QColor(0x2c, 0xa0, 0x2c), QColor(0xd6, 0x27, 0x28),
        QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b), QColor(0xe3, 0x77, 0xc2), QColor(0xbc, 0xbd, 0x22),
        QColor(0x17, 0xbe, 0xcf), QColor(0x39, 0x3b, 0x79),
    };
    constexpr int count = int(sizeof colours / sizeof colours[0]);
    return colours[((n % count) + count) % count];
}
