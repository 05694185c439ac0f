/*
 * Packs a layout's links and evaluated nodes into flat sorted arrays, so that a query comes down
 * to two binary searches. build refills everything from scratch; spans and marks then hand out
 * pointer pairs into those arrays, which hold only until the next build. Cells are ranges in one
 * shared span list, and rows of marks are ranges in one shared column list. Columns must not be
 * negative, because they are sorted as unsigned numbers.
 */
#include "analysistree/graph/graphindex.h"

namespace {

// Counts the significant bits, so w is below 1 << result: 5 gives 3 (5 < 8) and 0 gives 0.
uint8_t bitsOf(uint32_t w)
{
    uint8_t bits = 0;
    while (w) {
        ++bits;
        w >>= 1;
    }
    return bits;
}

// Plies take 10 bits, the width's bits 6, the left column 32.
uint64_t cellKey(uint16_t top, uint16_t bottom, bool upward, uint8_t widthBits)
{
    // The low 32 bits stay zero for build to put the left column in, so a single sort orders by
    // cell first and by column within it.
    return uint64_t(top) << 49 | uint64_t(bottom) << 39 | uint64_t(upward) << 38 | uint64_t(widthBits) << 32;
}

}  // namespace

void GraphIndex::build(const std::vector<GraphPoint>& points, const std::vector<std::pair<uint32_t, uint32_t>>& links,
                       int plyCount)
{
    struct Entry {
        uint64_t key;   // cell, then left column
        Span span;
    };
    std::vector<Entry> entries;
    entries.reserve(links.size());
    for (const auto& link : links) {
        const GraphPoint& s = points[link.first];
        const GraphPoint& t = points[link.second];
        const Span span{s.x, t.x};
        const uint32_t width = uint32_t(std::max(s.x, t.x) - span.left());
        const uint64_t key = cellKey(std::min(s.ply, t.ply), std::max(s.ply, t.ply), t.ply < s.ply, bitsOf(width));
        entries.push_back({key | uint32_t(span.left()), span});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    cellList.clear();
    spanList.clear();
    spanList.reserve(entries.size());
    // No entry can match this start value, since a key shifted right by 32 has an empty upper
    // half; the first entry therefore opens a cell before back() is used.
    uint64_t last = ~uint64_t(0);
    for (const Entry& e : entries) {
        const uint64_t key = e.key >> 32;
        if (key != last) {
            last = key;
            const uint32_t at = uint32_t(spanList.size());
            cellList.push_back({uint16_t(key >> 17 & 0x3ff), uint16_t(key >> 7 & 0x3ff), bool(key >> 6 & 1),
                                uint8_t(key & 0x3f), at, at});
        }
        spanList.push_back(e.span);
        cellList.back().end = uint32_t(spanList.size());
    }

    std::vector<uint64_t> evaluated;
    for (const GraphPoint& p : points) {
        if (p.evaluated) evaluated.push_back(uint64_t(p.ply) << 32 | uint32_t(p.x));
    }
    std::sort(evaluated.begin(), evaluated.end());
    evaluated.erase(std::unique(evaluated.begin(), evaluated.end()), evaluated.end());
    markColumns.clear();
    markColumns.reserve(evaluated.size());
    markRowStart.assign(size_t(plyCount) + 1, 0);
    for (uint64_t e : evaluated) {
        // Counting one slot ahead lets the running sum below turn counts into starts: one mark on
        // ply 0 and two on ply 1 give 0, 1, 2 and then 0, 1, 3. Every ply must be below plyCount.
        ++markRowStart[size_t(e >> 32) + 1];
        markColumns.push_back(int32_t(uint32_t(e)));
    }
    for (size_t i = 1; i < markRowStart.size(); ++i) markRowStart[i] += markRowStart[i - 1];
}

std::pair<const GraphIndex::Span*, const GraphIndex::Span*> GraphIndex::spans(const Cell& cell, int64_t lo,
                                                                              int64_t hi) const
{
    // A span narrower than 1 << widthBits reaches lo only when it starts
    // after lo - (1 << widthBits).
    const int64_t first = lo - (int64_t(1) << cell.widthBits) + 1;
    const Span* b = spanList.data() + cell.begin;
    const Span* e = spanList.data() + cell.end;
    // With widthBits 3 and lo 100, first is 93: a span starting at 92 is at most 7 wide and ends
    // by 99.
    b = std::lower_bound(b, e, first, [](const Span& s, int64_t x) { return s.left() < x; });
    e = std::upper_bound(b, e, hi, [](int64_t x, const Span& s) { return x < s.left(); });
    return {b, e};
}

std::pair<const int32_t*, const int32_t*> GraphIndex::marks(int ply, int64_t lo, int64_t hi) const
{
    if (ply < 0 || size_t(ply) + 1 >= markRowStart.size()) return {nullptr, nullptr};
    const int32_t* b = markColumns.data() + markRowStart[size_t(ply)];
    const int32_t* e = markColumns.data() + markRowStart[size_t(ply) + 1];
    b = std::lower_bound(b, e, lo, [](int32_t x, int64_t v) { return x < v; });
    e = std::upper_bound(b, e, hi, [](int64_t v, int32_t x) { return v < x; });
    return {b, e};
}
