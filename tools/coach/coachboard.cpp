/*
 * Steps a board copy back to where its last recorded move was played, by a plain take-back on the
 * main line or by emptying the board and replaying the right line.
 */
#include "tools/coach/coachboard.h"

#include <vector>

#include "core/board/boardcore.h"
#include "core/board/historyline.h"

namespace coachboard {

bool takeBackOnItsLine(quorvel::BoardCore& board)
{
    if (board.histList.empty()) return false;
    const int last = static_cast<int>(board.histList.size()) - 1;
    if (quorvel::historyIsMainLineUpTo(board.histList, last)) {
        board._takeBack();
        return true;
    }
    // A copy is needed because the take-backs below empty histList while the replay still reads
    // its records by index.
    const std::vector<quorvel::Hist> records = board.histList;
    const std::vector<int> line = quorvel::historyLineBefore(records, last - 1, records.back().vr);
    while (!board.histList.empty()) board._takeBack();
    for (int i : line) {
        const quorvel::Move& m = records[static_cast<size_t>(i)].move;
        if (!board._quickCheckMake(m.from, m.dest, m.promotion, true)) return false;
    }
    return true;
}

}  // namespace coachboard
