#pragma once
// Piece values of the static exchange evaluation (ChessBoard::see).

namespace quorvel {

// Centipawns by piece type (empty, king, queen, rook, bishop, knight, pawn).
inline int seePieceValue(int type)
{
    static constexpr int values[7] = {0, 10000, 900, 500, 300, 300, 100};
    return type >= 0 && type < 7 ? values[type] : 0;
}

}  // namespace quorvel
