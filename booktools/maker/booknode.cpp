#include "booktools/maker/booknode.h"

#include <algorithm>

#include "core/board/boardcore.h"
#include "gamedb/pararecord.h"
#include "gamedb/threadrecord.h"

namespace zolv {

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
    for (const MoveWDL& m : moves) sum += int64_t(m.win) + m.draw + m.loss;
    return sum;
}

void boardToNodes(kelbo::ThreadRecord* t, BookTree& tree, const kelbo::ParaRecord& para, const std::string& result,
                  FreshNodes& fresh)
{
    const quorvel::BoardCore* game = t->board;
    // The history holds the side lines of the move text too (level above
    // 0): only the main line goes in.
    const std::vector<quorvel::Hist>& history = game->histList;
    int plies = 0;
    for (const quorvel::Hist& h : history) plies += h.vr.level == 0;
    if (plies < para.minGameLength) return;

    enum { whiteWon, blackWon, drawn } outcome;
    if (result == "1-0") outcome = whiteWon;
    else if (result == "0-1") outcome = blackWon;
    else if (result == "1/2-1/2" || result == "0.5-0.5") outcome = drawn;
    else return;

    const int n = std::min(plies, para.bookMaxPly + para.bookRandomPly + 1);
    int taken = 0;
    for (size_t i = 0; i < history.size() && taken < n; ++i) {
        const quorvel::Hist& hist = history[i];
        if (hist.vr.level != 0) continue;
        ++taken;
        // Each ply keeps the key of the position before its move.
        auto placed = tree.try_emplace(hist.hashKey);
        BookNode& node = placed.first->second;
        if (placed.second) {
            ++t->posCnt;
            fresh.emplace_back(static_cast<int>(i), &node);
        }
        const quorvel::MoveFull& move = hist.move;
        WinDrawLoss& counts = node.countsOf(MoveWDL::move2Int(
            static_cast<int8_t>(move.from), static_cast<int8_t>(move.dest), static_cast<int8_t>(move.promotion),
            static_cast<int8_t>(hist.castled)));
        if (outcome == whiteWon) ++counts.win;
        else if (outcome == blackWon) ++counts.loss;
        else ++counts.draw;
    }
}

std::vector<std::string> positionTexts(kelbo::ThreadRecord* t, const FreshNodes& fresh)
{
    std::vector<std::string> texts;
    if (fresh.empty()) return texts;
    texts.reserve(fresh.size());
    const quorvel::BoardCore* game = t->board;
    quorvel::BoardCore* walk = t->board2;
    walk->newGame(game->getStartingFen());
    size_t at = 0;
    for (const auto& f : fresh) {
        for (; at < static_cast<size_t>(f.first); ++at) {
            const quorvel::Hist& h = game->histList[at];
            if (h.vr.level == 0) walk->_make(h.move);
        }
        texts.push_back(positionText(walk));
    }
    return texts;
}

std::vector<std::pair<uint64_t, const BookNode*>> sortedNodes(const BookTree& tree)
{
    std::vector<std::pair<uint64_t, const BookNode*>> nodes;
    nodes.reserve(tree.size());
    for (const auto& entry : tree) nodes.emplace_back(entry.first, &entry.second);
    std::sort(nodes.begin(), nodes.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return nodes;
}

}  // namespace zolv
