#pragma once
// The last step of the mate and stalemate test, shared by the board kinds.
#include <vector>

#include "core/board/boardcore.h"

namespace quorvel {

// Whether one of the moves leaves side's king out of check; each is tried on
// the board and taken back, so the board is left as it stands.
inline bool anyLegalMove(BoardCore& board, const std::vector<MoveFull>& moves, Side side)
{
    Hist scratch;
    for (const auto& move : moves) {
        board._make(move, scratch);
        const bool inCheck = board._isIncheck(side);
        board._takeBack(scratch);
        if (!inCheck) return true;
    }
    return false;
}

}  // namespace quorvel
