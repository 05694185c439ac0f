#pragma once
// The book maker's opening tree: one node per position met, holding the
// counts of every move played from it.
#include <cstdint>
#include <map>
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

using BookTree = std::map<uint64_t, BookNode>;

// Adds the game on t's first board to the tree, its first plies only (book
// depth + random plies + 1), from White's side of its result. Uses t's
// second board. The caller holds the tree's lock. Returns the number of
// nodes the game added.
int boardToNodes(kelbo::ThreadRecord* t, BookTree& tree, const kelbo::ParaRecord& para,
                 const std::string& result);

}  // namespace zolv
