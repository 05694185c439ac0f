#pragma once
// The tree graph's layout: one column a leaf, a parent above the middle of
// the children it placed first, one row a ply. Computed under the tree's
// lock into a result that painting reads alone.
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace dpa {
class TreeBasic;
}

struct GraphLayout {
    static constexpr int plyLimit = 1024;   // plies 0-1023 are placed and counted

    struct Point {
        int32_t x = 0, y = 0;
        uint16_t ply = 0;
        bool evaluated = false;
    };
    std::vector<Point> points;                        // by node index; placed nodes only
    std::vector<std::pair<uint32_t, uint32_t>> links; // parent, child (indexes into points)
    std::array<int, plyLimit> plyNodeCount{};
    int maxX = 0, maxY = 0, deepestPly = 0, plyGap = 50;
    size_t nodeCount = 0;   // nodes of the tree when laid out
    int root = -1;          // index of the root in points
    bool drawn = false;     // false: nothing to draw (no tree, root alone, one line)
};

// Writes layoutX and layoutY of the nodes and uses their visited marks,
// under treeMutex.
GraphLayout layoutTree(dpa::TreeBasic& tree);
