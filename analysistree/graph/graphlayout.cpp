/*
 * Turns a tree into a drawing that no longer depends on it. With the tree locked, a first pass
 * counts nodes per ply, a depth-first walk gives columns, and a last pass scales them and copies
 * points and links out. The index is then built from those copies alone. When there is nothing to
 * draw, the result still carries the node counts, but drawn stays false.
 */
#include "analysistree/graph/graphlayout.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "analysistree/tree/treebasic.h"

namespace {

bool placeable(const dpa::Node* n)
{
    return n->ply < GraphLayout::plyLimit;
}

// Depth first from the root without recursion: a chain may be a million
// moves long.
void placeAll(dpa::Node* root, std::array<int, GraphLayout::plyLimit>& next)
{
    struct Frame {
        dpa::Node* node;
        size_t child = 0;
        int first = 0, last = 0;
        bool placed = false;
    };
    std::vector<Frame> stack;
    auto enter = [&](dpa::Node* n) {
        // For a leaf this column is final; a node with children gets it provisionally, until the
        // middle of its placed children replaces it.
        n->layoutX = next[n->ply];
        if (n->children.empty()) {
            next[n->ply] += 3;
            return false;
        }
        stack.push_back({n});
        return true;
    };
    auto report = [&](int x) {
        Frame& parent = stack.back();
        if (!parent.placed) parent.first = x;
        parent.last = x;
        parent.placed = true;
    };
    if (!placeable(root) || !enter(root)) return;
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.child < f.node->children.size()) {
            dpa::Node* c = f.node->children[f.child++].node;
            // Insisting on the next ply makes every descent go strictly deeper, so the walk cannot
            // circle and the stack holds at most one frame a ply. The visit test comes last, so
            // children refused for their ply never reach it.
            if (c->ply != f.node->ply + 1 || !placeable(c) || !c->flag_canVisit()) continue;
            // enter may grow the stack and leave f dangling, so f is not touched again before the
            // loop fetches it anew.
            if (!enter(c)) report(c->layoutX);
            continue;
        }
        dpa::Node* n = f.node;
        if (f.placed) {
            // Children from column 0 to 6 put the parent at 3, and the next node on its row starts
            // at 6.
            n->layoutX = (f.first + f.last) / 2;
            next[n->ply] = n->layoutX + 3;
        }
        stack.pop_back();
        if (!stack.empty()) report(n->layoutX);
    }
}

// False when nothing is to be drawn.
bool placeUnderLock(dpa::TreeBasic& tree, GraphLayout& out, std::vector<std::pair<uint32_t, uint32_t>>& links)
{
    std::lock_guard<std::mutex> guard(tree.treeMutex);
    out.nodeCount = tree.nodeList.size();
    if (tree.nodeList.empty() || !tree.root) return false;
    for (dpa::Node* n : tree.nodeList) {
        n->layoutX = 0;
        if (!placeable(n)) continue;
        out.deepestPly = std::max<int>(out.deepestPly, n->ply);
        ++out.plyNodeCount[n->ply];
    }
    // Leaving here also keeps the division below from dividing by zero.
    if (out.deepestPly == 0) return false;
    tree.clearVisitedFlags();
    std::array<int, GraphLayout::plyLimit> next{};
    placeAll(tree.root, next);
    // Deepest ply 2 gives 300, cut to 200; ply 5 gives 120; ply 20 gives 30, raised to 50.
    out.plyGap = std::min(600 / out.deepestPly, 200);
    if (out.plyGap < 51) out.plyGap = 50;
    for (dpa::Node* n : tree.nodeList) {
        if (!placeable(n)) continue;
        n->layoutY = n->ply * out.plyGap;
        out.maxY = std::max(out.maxY, n->layoutY);
        out.maxX = std::max(out.maxX, n->layoutX);
    }
    if (out.maxX == 0) {
        // A single line: nothing is drawn, the drawing keeps its margins only.
        out.maxY = 0;
        return false;
    }
    // Small drawings are spread out and wide ones left as they are: maxX 100 gives 20, 300 gives
    // 13, 5000 gives 1. maxX is then measured again in scaled columns.
    const int unit = std::max(1, std::min(4096 / out.maxX, 20));
    out.maxX = 0;
    // Points by list position; a node's idx is its position in the list.
    const size_t count = tree.nodeList.size();
    std::vector<int32_t> index(count, -1);
    out.points.reserve(count);
    auto positionOf = [&](const dpa::Node* n) -> int32_t {
        return n->idx < count && tree.nodeList[n->idx] == n ? index[n->idx] : -1;
    };
    for (size_t i = 0; i < count; ++i) {
        dpa::Node* n = tree.nodeList[i];
        if (!placeable(n)) continue;
        n->layoutX *= unit;
        out.maxX = std::max(out.maxX, n->layoutX);
        index[i] = static_cast<int32_t>(out.points.size());
        out.points.push_back({n->layoutX, n->layoutY, n->ply, n->oScore != dpa::ScoreNull});
    }
    // Links need a second pass, as a child may stand later in the list than its parent and index
    // must be complete. Links to children the walk skipped are kept too, if both ends have points.
    for (size_t i = 0; i < count; ++i) {
        const int32_t from = index[i];
        if (from < 0) continue;
        for (const dpa::MoveNode& c : tree.nodeList[i]->children) {
            const int32_t to = positionOf(c.node);
            if (to >= 0) links.emplace_back(static_cast<uint32_t>(from), static_cast<uint32_t>(to));
        }
    }
    out.root = positionOf(tree.root);
    return true;
}

}  // namespace

GraphLayout layoutTree(dpa::TreeBasic& tree)
{
    GraphLayout out;
    std::vector<std::pair<uint32_t, uint32_t>> links;   // parent, child (indexes into points)
    if (!placeUnderLock(tree, out, links)) return out;
    out.index.build(out.points, links, GraphLayout::plyLimit);
    out.drawn = true;
    return out;
}
