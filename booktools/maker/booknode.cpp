/*
 * Replays finished games into a tree keyed by position hash. For each early ply, boardToNodes
 * finds the node of the position before the move, then uses countsOf to reach that move's counters
 * and adds the result. Transpositions meet in one node, because the key depends on the board and
 * not on the path to it.
 */
#include "booktools/maker/booknode.h"

#include <algorithm>

#include "core/board/boardcore.h"
#include "gamedb/pararecord.h"
#include "gamedb/threadrecord.h"

namespace zolv {

// The reference points into the moves vector, so use it before the next call: appending another
// move can relocate the list.
WinDrawLoss& BookNode::countsOf(int32_t packedMove)
{
    for (MoveWDL& m : moves) {
        if (m.move == packedMove) return m;
    }
    moves.emplace_back(packedMove, WinDrawLoss());
    return moves.back();
}

int64_t BookNode::total() const
{
    int64_t sum = 0;
    // The first operand is widened, so the whole sum runs in 64 bits.
    for (const MoveWDL& m : moves) sum += int64_t(m.win) + m.draw + m.loss;
    return sum;
}

int boardToNodes(kelbo::ThreadRecord* t, BookTree& tree, const kelbo::ParaRecord& para, const std::string& result)
{
    quorvel::BoardCore* game = t->board;
    quorvel::BoardCore* walk = t->board2;
    const int plies = static_cast<int>(game->histList.size());
    if (plies < para.minGameLength) return 0;

    enum { whiteWon, blackWon, drawn } outcome;
    if (result == "1-0") outcome = whiteWon;
    else if (result == "0-1") outcome = blackWon;
    else if (result == "1/2-1/2" || result == "0.5-0.5") outcome = drawn;
    else return 0;

    walk->newGame(game->getStartingFen());
    // With bookMaxPly 20 and bookRandomPly 4 the limit is 25 plies; an 18-ply game gives 18.
    const int n = std::min(plies, para.bookMaxPly + para.bookRandomPly + 1);
    int added = 0;
    for (int i = 0; i < n; ++i) {
        BookNode& node = tree[walk->key()];
        if (node.epd.empty()) {
            ++added;
            ++t->posCnt;
            node.epd = positionText(walk);
        }
        const quorvel::Hist& hist = game->histList[static_cast<size_t>(i)];
        const quorvel::MoveFull& move = hist.move;
        WinDrawLoss& counts = node.countsOf(MoveWDL::move2Int(
            static_cast<int8_t>(move.from), static_cast<int8_t>(move.dest), static_cast<int8_t>(move.promotion),
            static_cast<int8_t>(hist.castled)));
        if (outcome == whiteWon) ++counts.win;
        else if (outcome == blackWon) ++counts.loss;
        else ++counts.draw;
        // Made last, so the key, text and counts above belong to the position the move was played
        // from.
        walk->_make(move);
    }
    return added;
}

}  // namespace zolv
