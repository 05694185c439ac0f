#pragma once
// The smallest chess records: a square's piece, a move and a move with its
// text. Kept apart from types.h so the engine score line can hold moves
// while the history record holds engine score lines.
#include <cstdint>
#include <string>

#include "core/base/enums.h"

namespace quorvel {

struct Piece {
    int32_t type = 0;
    int32_t idx = 0;
    Side side = Side::black;

    Piece() = default;
    Piece(int32_t type_, Side side_, int32_t idx_ = 0) : type(type_), idx(idx_), side(side_) {}

    bool isEmpty() const { return type == EMPTY; }
    bool operator==(const Piece& o) const { return type == o.type && side == o.side; }
    bool operator!=(const Piece& o) const { return !(*this == o); }

    static const Piece emptyPiece;
};
inline const Piece Piece::emptyPiece{EMPTY, Side::none, 0};

struct Move {
    int32_t from = 0;
    int32_t dest = 0;
    int32_t promotion = 0;

    Move() = default;
    Move(int32_t from_, int32_t dest_, int32_t promotion_ = 0) : from(from_), dest(dest_), promotion(promotion_) {}

    // Readers treat such a move as no move at all.
    bool isValid() const { return from >= 0 && dest >= 0 && from != dest; }
    bool operator==(const Move& o) const { return from == o.from && dest == o.dest && promotion == o.promotion; }
    bool operator!=(const Move& o) const { return !(*this == o); }

    // Coordinate text of a bare move for any variant; mirror flips the files.
    std::string toCoordinateString(ChessVariant variant, const MoveFormat& format, bool mirror) const;

    static const Move illegalMove;
};
inline const Move Move::illegalMove{-1, -1, 0};

struct MoveFull : public Move {
    Piece piece;
    int32_t value = 0;

    MoveFull() = default;
    MoveFull(int32_t from_, int32_t dest_, int32_t promotion_, const Piece& piece_, int32_t value_ = 0)
        : Move(from_, dest_, promotion_), piece(piece_), value(value_) {}
    explicit MoveFull(const Move& m) : Move(m) {}

    static const MoveFull illegalMove;
};
inline const MoveFull MoveFull::illegalMove{-1, -1, 0, Piece(), 0};

struct HistBasic {
    MoveFull move;
    std::string moveString;
};

}  // namespace quorvel
