#pragma once
// Where painting finds what meets the exposed rectangle without walking
// every node: links grouped by the two rows they join, their direction and
// the power of two above their width, each group sorted by its left end;
// evaluated nodes by row, sorted by column. Built with the layout, off the
// GUI thread.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

// A placed node: its column, row coordinate and ply.
struct GraphPoint {
    int32_t x = 0, y = 0;
    uint16_t ply = 0;
    bool evaluated = false;
};

class GraphIndex {
public:
    // A link by the columns of its parent and child.
    struct Span {
        int32_t from, to;
        int32_t left() const { return std::min(from, to); }
    };
    struct Cell {
        uint16_t topPly, bottomPly;   // the rows it joins, topPly <= bottomPly
        bool upward;                  // the child's ply is below the parent's
        uint8_t widthBits;            // every link here is narrower than 1 << widthBits
        uint32_t begin, end;          // its spans
        uint16_t parentPly() const { return upward ? bottomPly : topPly; }
        uint16_t childPly() const { return upward ? topPly : bottomPly; }
    };

    // links: parent and child, indexes into points.
    void build(const std::vector<GraphPoint>& points, const std::vector<std::pair<uint32_t, uint32_t>>& links,
               int plyCount);

    const std::vector<Cell>& cells() const { return cellList; }
    // The spans of cell that may reach into the columns lo to hi: every
    // one that does, and a few near it that do not.
    std::pair<const Span*, const Span*> spans(const Cell& cell, int64_t lo, int64_t hi) const;
    // The columns of the evaluated nodes of ply from lo to hi, each once, ascending.
    std::pair<const int32_t*, const int32_t*> marks(int ply, int64_t lo, int64_t hi) const;

private:
    std::vector<Cell> cellList;
    std::vector<Span> spanList;
    std::vector<int32_t> markColumns;
    std::vector<uint32_t> markRowStart;   // per ply, then the end
};
