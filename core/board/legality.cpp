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

constexpr bool jumpFits(const Jump& j, int row, int col)
{
    return row >= j.minRow && row <= j.maxRow && col >= j.minCol && col <= j.maxCol;
}

// Row and column steps of the rook lines (first four) and the diagonals.
constexpr int kRays[8][2] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}, {1, 1}, {1, -1}, {-1, -1}, {-1, 1}};

// The line of kRays by the signs of its row and column steps (plus one).
constexpr int kRayOf[3][3] = {{6, 1, 7}, {2, -1, 3}, {5, 0, 4}};

inline int sign(int v) { return (v > 0) - (v < 0); }

// For every square: the squares of each line outward, ended by -1, and the
// knight squares, ended by -1.
struct SquareTables {
    int8_t ray[64][8][8] = {};
    int8_t jumps[64][9] = {};

    // Built by the compiler: no guard to pass on every use.
    constexpr SquareTables()
    {
        for (int sq = 0; sq < 64; ++sq) {
            const int row = sq >> 3, col = sq & 7;
            for (int r = 0; r < 8; ++r) {
                int n = 0;
                for (int rr = row + kRays[r][0], cc = col + kRays[r][1]; rr >= 0 && rr <= 7 && cc >= 0 && cc <= 7;
                     rr += kRays[r][0], cc += kRays[r][1])
                    ray[sq][r][n++] = static_cast<int8_t>(rr * 8 + cc);
                ray[sq][r][n] = -1;
            }
            int n = 0;
            for (const auto& j : kJumps)
                if (jumpFits(j, row, col)) jumps[sq][n++] = static_cast<int8_t>(sq + j.step);
            jumps[sq][n] = -1;
        }
    }
};

constexpr SquareTables kTables;

constexpr const SquareTables& tables() { return kTables; }

// Whether a piece of type standing on sq attacks target, lines looked
// along on the board as it stands.
bool pieceAttacks(const ChessBoard& board, int type, Side side, int sq, int target)
{
    const int dr = (target >> 3) - (sq >> 3), dc = (target & 7) - (sq & 7);
    const int ar = dr < 0 ? -dr : dr, ac = dc < 0 ? -dc : dc;
    bool line = false;
    switch (type) {
    case PAWN:
        // White pawns attack toward the lower rows.
        return ac == 1 && dr == (side == Side::white ? -1 : 1);
    case KNIGHT:
        return (ar == 1 && ac == 2) || (ar == 2 && ac == 1);
    case KING:
        return ar <= 1 && ac <= 1 && (ar || ac);
    case BISHOP:
        line = ar == ac && ar;
        break;
    case ROOK:
        line = (ar == 0) != (ac == 0);
        break;
    case QUEEN:
        line = (ar == ac && ar) || ((ar == 0) != (ac == 0));
        break;
    default:
        return false;
    }
    if (!line) return false;
    const int step = sign(dr) * 8 + sign(dc);
    for (int p = sq + step; p != target; p += step) {
        if (!board.pieces[static_cast<size_t>(p)].isEmpty()) return false;
    }
    return true;
}

}  // namespace

int ChessBoard::reachingSquares(int pieceType, Side s, int dest, int out[8]) const
{
    const Piece* board = pieces.data();
    const Piece& target = board[dest];
    if (target.type != EMPTY && target.side == s) return 0;
    const int col = dest & 7;
    auto own = [&](int sq) { return board[sq].type == pieceType && board[sq].side == s; };
    int n = 0;

    const SquareTables& t = tables();
    switch (pieceType) {
    case KNIGHT:
        for (const int8_t* j = t.jumps[dest]; *j >= 0; ++j) {
            if (own(*j)) out[n++] = *j;
        }
        break;
    case QUEEN:
    case ROOK:
    case BISHOP: {
        const int first = pieceType == BISHOP ? 4 : 0, last = pieceType == ROOK ? 4 : 8;
        for (int r = first; r < last; ++r) {
            for (const int8_t* p = t.ray[dest][r]; *p >= 0; ++p) {
                if (board[*p].type == EMPTY) continue;
                if (own(*p)) out[n++] = *p;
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
    const int king = kingSquare(s);
    if (king < 0) return true;
    const Side attacker = s == Side::white ? Side::black : Side::white;
    const SquareTables& t = tables();

    if (s == side && checkKnown() && !checkSeen.inCheck) {
        // Out of check only the line through the square left can open.
        const int dr = (from >> 3) - (king >> 3), dc = (from & 7) - (king & 7);
        const bool straight = (dr == 0) != (dc == 0);
        if (!straight && dr != dc && dr != -dc) return true;
        const int r = kRayOf[sign(dr) + 1][sign(dc) + 1];
        for (const int8_t* p = t.ray[king][r]; *p >= 0; ++p) {
            const int sq = *p;
            if (sq == dest) return true;
            if (sq == from) continue;
            const Piece& q = board[sq];
            if (q.type == EMPTY) continue;
            return q.side != attacker || !(q.type == QUEEN || q.type == (straight ? ROOK : BISHOP));
        }
        return true;
    }

    // Knights check unless taken.
    for (const int8_t* j = t.jumps[king]; *j >= 0; ++j) {
        if (*j != dest && board[*j].type == KNIGHT && board[*j].side == attacker) return false;
    }

    // Each line from the king: the square left empty by the move is passed
    // (a pin), the square the piece moves to blocks or takes the attacker.
    for (int r = 0; r < 8; ++r) {
        const bool diagonal = r >= 4;
        for (const int8_t* p = t.ray[king][r]; *p >= 0; ++p) {
            const int sq = *p;
            if (sq == dest) break;
            if (sq == from) continue;
            const Piece& q = board[sq];
            if (q.type == EMPTY) continue;
            if (q.side == attacker) {
                const bool near = p == t.ray[king][r];
                bool attacks;
                if (!diagonal) {
                    attacks = q.type == QUEEN || q.type == ROOK || (q.type == KING && near);
                } else {
                    // White pawns attack upward: from a square below the king.
                    attacks = q.type == QUEEN || q.type == BISHOP ||
                              (near && (q.type == KING ||
                                        (q.type == PAWN && (kRays[r][0] > 0 ? attacker == Side::white
                                                                            : attacker == Side::black))));
                }
                if (attacks) return false;
            }
            break;
        }
    }
    return true;
}

bool ChessBoard::lastMoveGivesCheck()
{
    if (checkKnown()) return checkSeen.inCheck;
    if (histList.empty()) return _isIncheck(side);

    // The king of the side to move stood unattacked before (its side moved
    // last and left it safe), so only the piece moved, or a line through the
    // square it left, can check. Castling and en passant move two pieces:
    // the board is asked as a whole.
    const Hist& hist = histList.back();
    if (variant != ChessVariant::standard || hist.castled || (hist.flags & (Hist::FlagCastle | Hist::FlagEnpassant)))
        return _isIncheck(side);
    const int king = kingSquare(side);
    if (king < 0) return false;
    const int from = hist.move.from, dest = hist.move.dest;
    const Piece& moved = pieces[static_cast<size_t>(dest)];
    if (pieceAttacks(*this, moved.type, moved.side, dest, king)) return true;

    const int dr = (from >> 3) - (king >> 3), dc = (from & 7) - (king & 7);
    const bool straight = (dr == 0) != (dc == 0);
    if (!straight && dr != dc && dr != -dc) return false;
    for (const int8_t* p = tables().ray[king][kRayOf[sign(dr) + 1][sign(dc) + 1]]; *p >= 0; ++p) {
        const Piece& q = pieces[static_cast<size_t>(*p)];
        if (q.isEmpty()) continue;
        return q.side == moved.side && (q.type == QUEEN || q.type == (straight ? ROOK : BISHOP));
    }
    return false;
}

bool ChessBoard::kingStepSafe(int from, int dest)
{
    const Piece* board = pieces.data();
    const Piece king = board[from];
    const Piece& target = board[dest];
    const bool castling = std::abs((from & 7) - (dest & 7)) > 1 || (target.type == ROOK && target.side == king.side);
    bool otherKing = false;
    for (int sq = 0; sq < 64 && !otherKing && !readingOneKingEach; ++sq)
        otherKing = sq != from && board[sq].type == KING && board[sq].side == king.side;
    if (castling || otherKing) {
        Hist scratch;
        _make(MoveFull(from, dest, 0, king), scratch);
        const bool safe = !_isIncheck(king.side);
        _takeBack(scratch);
        return safe;
    }
    // The square left may have shielded dest along a line.
    pieces[static_cast<size_t>(from)] = Piece::emptyPiece;
    const bool safe = !beAttacked(dest, king.side == Side::white ? Side::black : Side::white);
    pieces[static_cast<size_t>(from)] = king;
    return safe;
}

bool ChessBoard::kingReaches(int from, int dest) const
{
    const Piece& king = pieces[static_cast<size_t>(from)];
    const Piece& target = pieces[static_cast<size_t>(dest)];
    const bool ownTarget = target.type != EMPTY && target.side == king.side;
    if (std::abs((from >> 3) - (dest >> 3)) <= 1 && std::abs((from & 7) - (dest & 7)) <= 1 && !ownTarget) return true;
    // Castling is the generator's only other king move.
    return castlingAllowed(from, dest);
}

bool ChessBoard::moveKeepsKingSafe(const MoveFull& move)
{
    const Piece& piece = pieces[static_cast<size_t>(move.from)];
    const bool enPassant = piece.type == PAWN && (move.from & 7) != (move.dest & 7) &&
                           pieces[static_cast<size_t>(move.dest)].type == EMPTY;
    if (piece.type == KING) return kingStepSafe(move.from, move.dest);
    if (!enPassant) return leavesKingSafe(move.from, move.dest);

    const Side mover = piece.side;
    Hist scratch;
    _make(move, scratch);
    const bool safe = !_isIncheck(mover);
    _takeBack(scratch);
    return safe;
}

int ChessBoard::checkAnswerSquares(Side s, int king, int out[8]) const
{
    const Piece* board = pieces.data();
    const Side attacker = s == Side::white ? Side::black : Side::white;
    const SquareTables& t = tables();
    int checker = -1, checkers = 0, line = -1;

    for (const int8_t* j = t.jumps[king]; *j >= 0; ++j) {
        if (board[*j].type == KNIGHT && board[*j].side == attacker) {
            checker = *j;
            ++checkers;
        }
    }
    // The first piece on each line from the king, as leavesKingSafe looks.
    for (int r = 0; r < 8; ++r) {
        const bool diagonal = r >= 4;
        for (const int8_t* p = t.ray[king][r]; *p >= 0; ++p) {
            const Piece& q = board[*p];
            if (q.type == EMPTY) continue;
            if (q.side == attacker) {
                const bool near = p == t.ray[king][r];
                const bool attacks = !diagonal
                    ? q.type == QUEEN || q.type == ROOK || (q.type == KING && near)
                    : q.type == QUEEN || q.type == BISHOP ||
                          (near && (q.type == KING ||
                                    (q.type == PAWN &&
                                     (kRays[r][0] > 0 ? attacker == Side::white : attacker == Side::black))));
                if (attacks) {
                    checker = *p;
                    line = r;
                    ++checkers;
                }
            }
            break;
        }
    }
    if (checkers != 1) return checkers == 0 ? -1 : 0;

    int n = 0;
    if (line >= 0)
        for (const int8_t* p = t.ray[king][line]; *p != checker; ++p) out[n++] = *p;
    out[n++] = checker;
    // A pawn that just stepped two squares to give check can be taken en passant.
    const int doubleStepped = attacker == Side::white ? enpassant - 8 : enpassant + 8;
    if (board[checker].type == PAWN && enpassant > 0 && checker == doubleStepped) out[n++] = enpassant;
    return n;
}

bool ChessBoard::hasLegalMove(Side s)
{
    // King steps first, tried without a list: most checks are answered by one.
    const int king = kingSquare(s);
    if (king >= 0) {
        const int row = king >> 3, col = king & 7;
        for (int r = row - 1; r <= row + 1; ++r) {
            for (int c = col - 1; c <= col + 1; ++c) {
                if (r < 0 || r > 7 || c < 0 || c > 7 || (r == row && c == col)) continue;
                const Piece& target = pieces[static_cast<size_t>(r * 8 + c)];
                if (target.type != EMPTY && target.side == s) continue;
                if (kingStepSafe(king, r * 8 + c)) return true;
            }
        }
    }

    // In check, any other move takes the checker or stands between: only the
    // pieces reaching those squares are tried. A second king of the side
    // would have checks of its own.
    bool oneKing = readingOneKingEach;
    if (!oneKing && king >= 0) {
        oneKing = true;
        for (int sq = 0; sq < 64 && oneKing; ++sq) {
            const Piece& p = pieces[static_cast<size_t>(sq)];
            oneKing = sq == king || p.type != KING || p.side != s;
        }
    }
    int answers[8];
    const int count = king >= 0 && oneKing ? checkAnswerSquares(s, king, answers) : -1;
    if (count >= 0) {
        for (int i = 0; i < count; ++i) {
            const int dest = answers[i];
            for (int type = QUEEN; type <= PAWN; ++type) {
                int from[8];
                const int reaching = reachingSquares(type, s, dest, from);
                const int promotion = type == PAWN && ((dest >> 3) == 0 || (dest >> 3) == 7) ? QUEEN : 0;
                for (int k = 0; k < reaching; ++k)
                    if (moveKeepsKingSafe(MoveFull(from[k], dest, promotion, pieces[static_cast<size_t>(from[k])])))
                        return true;
            }
        }
        return false;
    }

    // One list per thread, kept for the next call; a nested call (none is
    // known) would simply start a list of its own.
    thread_local std::vector<MoveFull> spare;
    std::vector<MoveFull> moves;
    moves.swap(spare);
    moves.clear();
    _gen(moves, s, -1);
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
