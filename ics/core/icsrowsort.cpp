#include "ics/core/icsrowsort.h"

#include <algorithm>
#include <numeric>

void IcsRowSort::start(int count, Less lessThan)
{
    less = std::move(lessThan);
    rows.resize(size_t(std::max(0, count)));
    std::iota(rows.begin(), rows.end(), 0);
    merged.resize(rows.size());
    width = 0;
    at = 0;
}

bool IcsRowSort::run(const QElapsedTimer& clock, qint64 budgetNs)
{
    while (step())
        if (clock.nsecsElapsed() >= budgetNs) return false;
    return true;
}

void IcsRowSort::finish()
{
    while (step()) {
    }
}

// One run sorted or one pair merged; false once the order is ready.
bool IcsRowSort::step()
{
    const int n = int(rows.size());
    if (width == 0) {
        if (at < n) {
            const int end = std::min(n, at + runLength);
            std::stable_sort(rows.begin() + at, rows.begin() + end, less);
            at = end;
            return true;
        }
        width = runLength;
        at = 0;
    }
    if (width >= n) return false;
    const int mid = std::min(n, at + width), end = std::min(n, at + 2 * width);
    std::merge(rows.begin() + at, rows.begin() + mid, rows.begin() + mid, rows.begin() + end, merged.begin() + at,
               less);
    at = end;
    if (at >= n) {
        rows.swap(merged);
        width *= 2;
        at = 0;
    }
    return width < n || at != 0;
}
