#pragma once
// The tree graph's layout: one column a leaf, a parent above the middle of
// the children it placed first, one row a ply. Computed under the tree's
// lock into a result that painting reads alone.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysistree/graph/graphindex.h"

namespace dpa {
class TreeBasic;
}

struct GraphLayout {
    static constexpr int plyLimit = 1024;   // plies 0-1023 are placed and counted

    using Point = GraphPoint;
    std::vector<Point> points;   // by node index; placed nodes only
    GraphIndex index;            // the links and evaluated marks for painting
    std::array<int, plyLimit> plyNodeCount{};
    int maxX = 0, maxY = 0, deepestPly = 0, plyGap = 50;
    size_t nodeCount = 0;   // nodes of the tree when laid out
    int root = -1;          // index of the root in points
    bool drawn = false;     // false: nothing to draw (no tree, root alone, one line)
};

// Writes layoutX and layoutY of the nodes and uses their visited marks,
// under treeMutex; the index is built after the lock is let go.
GraphLayout layoutTree(dpa::TreeBasic& tree);
