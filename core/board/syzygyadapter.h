#pragma once
// The chess board's side of the Syzygy prober: a position in the prober's
// form (squares a1 = 0 .. h8 = 63, board square s is s ^ 56).
#include <cstdint>

#include "core/base/enums.h"

namespace quorvel {

class ChessBoard;

struct SyzygyPos {
    uint64_t white = 0;
    uint64_t black = 0;
    uint64_t kings = 0;
    uint64_t queens = 0;
    uint64_t rooks = 0;
    uint64_t bishops = 0;
    uint64_t knights = 0;
    uint64_t pawns = 0;
    uint8_t castling = 0;   // 1 white king side, 2 white queen side, 4 black king side, 8 black queen side
    uint8_t rule50 = 0;
    uint8_t ep = 0;         // prober numbering, 0 = none
    bool turn = true;       // white to move
};

// Board piece type of a prober promotion piece (prober: 1 pawn .. 6 king).
extern const int syzygyType2Type[8];

SyzygyPos createSyzygyPos(const ChessBoard& board);

// Game result, from white's side, of a prober WDL value (0 loss .. 4 win for
// the side to move): the fifty-move rule's cursed wins and blessed losses draw.
ResultType syzygyWdlToResultType(unsigned wdl, bool whiteToMove);

}  // namespace quorvel
