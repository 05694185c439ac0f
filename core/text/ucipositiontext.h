#pragma once
// The parts of a UCI "position" command around its list of moves, shared by
// the board's own command and the one kept between searches.
#include <string>

#include "core/board/boardcore.h"

namespace quorvel {

// A move to add after the board's line, as a ponder search asks.
inline bool isUciExtraMove(const Move& move)
{
    return move.from != move.dest && move.from >= 0 && move.dest >= 0;
}

inline void beginUciPosition(std::string& s, const std::string& startFen, bool withMoves)
{
    if (startFen.empty()) {
        s += "position startpos";
    } else {
        s += "position fen ";
        s += startFen;
    }
    if (withMoves) s += " moves";
}

inline void endUciPosition(std::string& s, const BoardCore& board, const Move& extraMove, const MoveFormat& format)
{
    if (!isUciExtraMove(extraMove)) return;
    s += ' ';
    s += board.toString(extraMove, format);
}

}  // namespace quorvel
