// Legality without move generation: the pieces that reach a square (attack
// sets seen from the destination), and king safety by pins and checks. The
// SAN reader, the checked and quick makers and the check-mark test use them
// on every move of a game being read, so nothing here allocates.
#include <cstdlib>
#include <vector>

#include "core/board/chessboard.h"

namespace quorvel {

namespace {

// The eight knight jumps with the bounds that keep them on the board, seen
// from either end (a knight's move is its own reverse).
struct Jump {
    int step, minRow, maxRow, minCol, maxCol;
};
constexpr Jump kJumps[8] = {
    {-17, 2, 7, 1, 7}, {-15, 2, 7, 0, 6}, {-10, 1, 7, 2, 7}, {-6, 1, 7, 0, 5},
    {6, 0, 6, 2, 7},   {10, 0, 6, 0, 5},  {15, 0, 5, 1, 7},  {17, 0, 5, 0, 6},
};

inline bool jumpFits(const Jump& j, int row, int col)
{
    return row >= j.minRow && row <= j.maxRow && col >= j.minCol && col <= j.maxCol;
}

// Row and column steps of the rook lines (first four) and the diagonals.
constexpr int kRays[8][2] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}, {1, 1}, {1, -1}, {-1, -1}, {-1, 1}};

}  // namespace

bool ChessBoard::promotionFits(int pieceType, int dest, int promotion)
{
    const int row = dest >> 3;
    if (pieceType == PAWN && (row == 0 || row == 7)) return promotion >= QUEEN && promotion <= KNIGHT;
    return promotion == 0;
}

int ChessBoard::reachingSquares(int pieceType, Side s, int dest, int out[8]) const
{
    const Piece* board = pieces.data();
    const Piece& target = board[dest];
    if (target.type != EMPTY && target.side == s) return 0;
    const int row = dest >> 3, col = dest & 7;
    auto own = [&](int sq) { return board[sq].type == pieceType && board[sq].side == s; };
    int n = 0;

    switch (pieceType) {
    case KNIGHT:
        for (const auto& j : kJumps) {
            if (jumpFits(j, row, col) && own(dest + j.step)) out[n++] = dest + j.step;
        }
        break;
    case QUEEN:
    case ROOK:
    case BISHOP: {
        const int first = pieceType == BISHOP ? 4 : 0, last = pieceType == ROOK ? 4 : 8;
        for (int r = first; r < last; ++r) {
            const int dr = kRays[r][0], dc = kRays[r][1];
            for (int rr = row + dr, cc = col + dc; rr >= 0 && rr <= 7 && cc >= 0 && cc <= 7; rr += dr, cc += dc) {
                const int sq = rr * 8 + cc;
                if (board[sq].type == EMPTY) continue;
                if (own(sq)) out[n++] = sq;
                break;
            }
        }
        break;
    }
    case PAWN: {
        // White pawns move toward lower squares, so they come from above dest's number.
        const bool white = s == Side::white;
        const int back = white ? 8 : -8;
        const int behind = dest + back, twoBehind = dest + 2 * back;
        if (target.type == EMPTY && behind >= 0 && behind <= 63) {
            if (own(behind)) {
                out[n++] = behind;
            } else if (board[behind].type == EMPTY && twoBehind >= 0 && twoBehind <= 63 &&
                       (twoBehind >> 3) == (white ? 6 : 1) && own(twoBehind)) {
                out[n++] = twoBehind;
            }
        }
        bool capture = target.type != EMPTY && target.side == (white ? Side::black : Side::white);
        if (!capture && target.type == EMPTY && dest == enpassant) {
            // The square passed counts only with the double-stepped pawn behind it.
            capture = white ? (enpassant >= 16 && enpassant <= 23 && board[enpassant + 8].type == PAWN &&
                               board[enpassant + 8].side == Side::black)
                            : (enpassant >= 40 && enpassant <= 47 && board[enpassant - 8].type == PAWN &&
                               board[enpassant - 8].side == Side::white);
        }
        if (capture) {
            const int left = behind - 1, right = behind + 1;   // from files col - 1 and col + 1
            if (col >= 1 && left >= 0 && left <= 63 && own(left)) out[n++] = left;
            if (col <= 6 && right >= 0 && right <= 63 && own(right)) out[n++] = right;
        }
        break;
    }
    default:
        break;
    }

    // Generation runs through the squares in order.
    for (int i = 1; i < n; ++i) {
        for (int k = i; k > 0 && out[k - 1] > out[k]; --k) std::swap(out[k - 1], out[k]);
    }
    return n;
}

bool ChessBoard::leavesKingSafe(int from, int dest) const
{
    const Piece* board = pieces.data();
    const Side s = board[from].side;
    int king = -1;
    for (int sq = 0; sq < 64; ++sq) {
        if (board[sq].type == KING && board[sq].side == s) {
            king = sq;
            break;
        }
    }
    if (king < 0) return true;
    const Side attacker = s == Side::white ? Side::black : Side::white;
    const int row = king >> 3, col = king & 7;

    // Knights check unless taken.
    for (const auto& j : kJumps) {
        if (!jumpFits(j, row, col)) continue;
        const int sq = king + j.step;
        if (sq != dest && board[sq].type == KNIGHT && board[sq].side == attacker) return false;
    }

    // Each line from the king: the square left empty by the move is passed
    // (a pin), the square the piece moves to blocks or takes the attacker.
    for (int r = 0; r < 8; ++r) {
        const int dr = kRays[r][0], dc = kRays[r][1];
        const bool diagonal = r >= 4;
        int distance = 1;
        for (int rr = row + dr, cc = col + dc; rr >= 0 && rr <= 7 && cc >= 0 && cc <= 7;
             rr += dr, cc += dc, ++distance) {
            const int sq = rr * 8 + cc;
            if (sq == dest) break;
            if (sq == from) continue;
            const Piece& p = board[sq];
            if (p.type == EMPTY) continue;
            if (p.side == attacker) {
                bool attacks;
                if (!diagonal) {
                    attacks = p.type == QUEEN || p.type == ROOK || (p.type == KING && distance == 1);
                } else {
                    attacks = p.type == QUEEN || p.type == BISHOP ||
                              (distance == 1 && (p.type == KING ||
                                                 (p.type == PAWN && (dr > 0 ? attacker == Side::white
                                                                            : attacker == Side::black))));
                }
                if (attacks) return false;
            }
            break;
        }
    }
    return true;
}

bool ChessBoard::moveKeepsKingSafe(const MoveFull& move)
{
    const Piece& piece = pieces[static_cast<size_t>(move.from)];
    const bool enPassant = piece.type == PAWN && (move.from & 7) != (move.dest & 7) &&
                           pieces[static_cast<size_t>(move.dest)].type == EMPTY;
    if (piece.type != KING && !enPassant) return leavesKingSafe(move.from, move.dest);

    const Side mover = piece.side;
    Hist scratch;
    _make(move, scratch);
    const bool safe = !_isIncheck(mover);
    _takeBack(scratch);
    return safe;
}

bool ChessBoard::hasLegalMove(Side s)
{
    // One list per thread, kept for the next call; a nested call (none is
    // known) would simply start a list of its own.
    thread_local std::vector<MoveFull> spare;
    std::vector<MoveFull> moves;
    moves.swap(spare);
    moves.clear();
    _gen(moves, s);
    bool found = false;
    for (const auto& m : moves) {
        if (moveKeepsKingSafe(m)) {
            found = true;
            break;
        }
    }
    spare.swap(moves);
    return found;
}

}  // namespace quorvel
