#include "board/pieces/chesspiecedata.h"

#include "board/pieces/chesspieceoutlines.h"

// Filled at start-up from the constant-initialised outline table.
const double* const chessPieceData[vectorPieceStyleCount * 12] = {
#define QVG_ROW chessSetOutlines[0], chessSetOutlines[1], chessSetOutlines[2], chessSetOutlines[3], \
        chessSetOutlines[4], chessSetOutlines[5], chessSetOutlines[6], chessSetOutlines[7],        \
        chessSetOutlines[8], chessSetOutlines[9], chessSetOutlines[10], chessSetOutlines[11]
    QVG_ROW, QVG_ROW, QVG_ROW, QVG_ROW, QVG_ROW, QVG_ROW,
    QVG_ROW, QVG_ROW, QVG_ROW, QVG_ROW, QVG_ROW, QVG_ROW,
#undef QVG_ROW
};
