// Static exchange evaluation: the material a move wins or loses on its
// destination when both sides then capture there in the best order, each
// free to stop. Every capture order is searched; the board is only read.
#include <algorithm>
#include <array>

#include "core/board/chessboard.h"
#include "core/board/see.h"

namespace quorvel {

namespace {

constexpr int QueenValue = 900;
constexpr int PawnValue = 100;
constexpr int PromotionGain = QueenValue - PawnValue;

bool onLastRank(int square) { return square < 8 || square >= 56; }

// Position of a type in the cheapest-first order of the attacker list.
int attackerRank(int type)
{
    switch (type) {
    case PAWN: return 0;
    case KNIGHT: return 1;
    case BISHOP: return 2;
    case ROOK: return 3;
    case QUEEN: return 4;
    default: return 5;
    }
}

}  // namespace

int ChessBoard::see(const Move& move) const
{
    std::array<int, 64> used{};
    if (!isPositionValid(move.from) || !isPositionValid(move.dest)) return 0;
    used[static_cast<size_t>(move.from)] = 1;

    const auto& mover = pieces[static_cast<size_t>(move.from)];
    int captured = pieces[static_cast<size_t>(move.dest)].type;
    // A pawn changing file onto an empty square takes en passant.
    if (captured == EMPTY && mover.type == PAWN && getColumn(move.from) != getColumn(move.dest)) captured = PAWN;

    int gain = seePieceValue(captured);
    int worth = seePieceValue(mover.type);
    if (move.promotion != 0) {
        gain += seePieceValue(move.promotion) - PawnValue;
        worth = seePieceValue(move.promotion);
    }
    Side other = mover.side == Side::white ? Side::black : Side::white;
    return gain - see_capture(other, move.dest, worth, used.data());
}

int ChessBoard::see_capture(Side side, int square, int value, int* used) const
{
    int best = 0;   // the side may always decline to capture
    for (int a : see_genAttack(side, square, used)) {
        used[a] = 1;
        bool promo = pieces[static_cast<size_t>(a)].type == PAWN && onLastRank(square);
        int worth = promo ? QueenValue : seePieceValue(pieces[static_cast<size_t>(a)].type);
        int reply = see_capture(xSide(side), square, worth, used);
        int gain = value - reply + (promo ? PromotionGain : 0);
        best = std::max(best, gain);
        used[a] = 0;
    }
    return best;
}

std::vector<int> ChessBoard::see_genAttack(Side side, int square, const int* used) const
{
    std::vector<int> list;
    int row = square >> 3, column = square & 7;
    auto isOurs = [&](int sq, int type) {
        const auto& p = pieces[static_cast<size_t>(sq)];
        return !used[sq] && p.type == type && p.side == side;
    };

    struct KnightStep { int offset; bool ok; };
    const KnightStep knightSteps[8] = {
        {-17, row >= 2 && column >= 1}, {-15, row >= 2 && column <= 6},
        {-10, row >= 1 && column >= 2}, {-6, row >= 1 && column <= 5},
        {6, row <= 6 && column >= 2},   {10, row <= 6 && column <= 5},
        {15, row <= 5 && column >= 1},  {17, row <= 5 && column <= 6},
    };
    for (const auto& step : knightSteps) {
        if (step.ok && isOurs(square + step.offset, KNIGHT)) list.push_back(square + step.offset);
    }

    // Direction, row step, column step; the first four are rook lines.
    struct Line { int dRow, dColumn; bool straight; };
    const Line lines[8] = {
        {1, 0, true}, {-1, 0, true}, {0, -1, true}, {0, 1, true},
        {1, 1, false}, {1, -1, false}, {-1, -1, false}, {-1, 1, false},
    };
    for (const auto& line : lines) {
        int r = row + line.dRow, c = column + line.dColumn;
        for (bool first = true; r >= 0 && r < 8 && c >= 0 && c < 8; r += line.dRow, c += line.dColumn, first = false) {
            int sq = r * 8 + c;
            if (sq >= static_cast<int>(pieces.size())) break;
            const auto& p = pieces[static_cast<size_t>(sq)];
            if (p.type == EMPTY || used[sq]) continue;
            bool attacks = false;
            if (p.side == side) {
                switch (p.type) {
                case QUEEN: attacks = true; break;
                case ROOK: attacks = line.straight; break;
                case BISHOP: attacks = !line.straight; break;
                case KING: attacks = first; break;
                case PAWN:
                    // A white pawn takes from one rank below, a black one from above.
                    attacks = first && !line.straight
                              && (side == Side::white ? line.dRow == 1 : line.dRow == -1);
                    break;
                default: break;
                }
            }
            if (attacks) list.push_back(sq);
            break;
        }
    }

    std::stable_sort(list.begin(), list.end(), [this](int a, int b) {
        return attackerRank(pieces[static_cast<size_t>(a)].type) < attackerRank(pieces[static_cast<size_t>(b)].type);
    });
    return list;
}

}  // namespace quorvel
