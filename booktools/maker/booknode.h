#pragma once
// The book maker's opening tree: one node per position met, holding the
// counts of every move played from it.
#include <cstdint>
#include <unordered_map>
#include <string>
#include <vector>

#include "booktools/zlv/zlvformat.h"

namespace kelbo {
class ParaRecord;
class ThreadRecord;
}  // namespace kelbo

namespace zolv {

struct BookNode {
    // The position text; empty until the position is first met.
    std::string epd;
    // Packed move with its counts. Positions hold a handful of moves, so a
    // short list searched in place beats a hash map in time and memory.
    std::vector<MoveWDL> moves;

    WinDrawLoss& countsOf(int32_t packedMove);
    // Win + draw + loss over all moves.
    int64_t total() const;
};

// Position key to node. Hashed for a short update under the tree's lock;
// the writers visit the nodes in ascending key order (sortedNodes).
using BookTree = std::unordered_map<uint64_t, BookNode>;
// The nodes a game created, by the history index of the move played from
// their position; their position texts are made afterwards, outside the
// tree's lock.
using FreshNodes = std::vector<std::pair<int, BookNode*>>;

// Adds the game on t's first board to the tree, its first plies only (book
// depth + random plies + 1) of its main line, from White's side of its
// result. The caller
// holds the tree's lock. Nodes the game created go to fresh.
void boardToNodes(kelbo::ThreadRecord* t, BookTree& tree, const kelbo::ParaRecord& para, const std::string& result,
                  FreshNodes& fresh);
// The position texts of the fresh nodes, replayed on t's second board from
// the game on its first; no lock needed.
std::vector<std::string> positionTexts(kelbo::ThreadRecord* t, const FreshNodes& fresh);
// The nodes in ascending key order.
std::vector<std::pair<uint64_t, const BookNode*>> sortedNodes(const BookTree& tree);

}  // namespace zolv
