// Move generation in its fixed order, attack tests, legality filters and the
// checked and quick move makers.
#include <algorithm>
#include <cstdlib>

#include "core/board/anylegalmove.h"
#include "core/board/chessboard.h"

namespace quorvel {

namespace {

inline bool occupied(const Piece& p) { return p.type != EMPTY; }

}  // namespace

// ---- adding targets ----

void ChessBoard::gen_addMove(std::vector<MoveFull>& moves, int from, int dest, bool capturesOnly) const
{
    const auto& f = pieces[static_cast<size_t>(from)];
    const auto& d = pieces[static_cast<size_t>(dest)];
    // A target of the mover's own side is dropped here, so the generators can offer each square
    // they reach without looking at who stands there.
    if (d.type != EMPTY && d.side == f.side) return;
    if (capturesOnly && d.type == EMPTY) return;
    moves.emplace_back(from, dest, 0, f, 0);
}

void ChessBoard::gen_addPawnMove(std::vector<MoveFull>& moves, int from, int dest, bool capturesOnly) const
{
    const auto& f = pieces[static_cast<size_t>(from)];
    const auto& d = pieces[static_cast<size_t>(dest)];
    if (d.type != EMPTY && d.side == f.side) return;
    if (capturesOnly && d.type == EMPTY) return;
    auto row = dest >> 3;
    // One pawn step to the last row becomes four moves, with the queen first. The row test needs
    // no side, because white pawns only move toward row 0 and black ones toward row 7.
    if (row == 0 || row == 7) {
        moves.emplace_back(from, dest, QUEEN, f, 0);
        moves.emplace_back(from, dest, ROOK, f, 0);
        moves.emplace_back(from, dest, BISHOP, f, 0);
        moves.emplace_back(from, dest, KNIGHT, f, 0);
    } else {
        moves.emplace_back(from, dest, 0, f, 0);
    }
}

// ---- pseudo-legal generation ----

void ChessBoard::_gen(std::vector<MoveFull>& moves, Side side, int pieceType) const
{
    // Moves are appended and the list is not cleared, so a caller who wants only this side's moves
    // passes an empty one. Reserving once up front spares repeated growth while pieces add their
    // moves.
    if (moves.capacity() < 250) moves.reserve(250);
    const Piece* board = pieces.data();
    for (int sq = 0; sq < 64; sq++) {
        const auto& p = board[sq];
        if (p.type == EMPTY || p.side != side) continue;
        // A pieceType below 1 means every kind of piece.
        if (pieceType >= 1 && p.type != pieceType) continue;
        genPiece(moves, side, sq);
    }
}

void ChessBoard::genPiece(std::vector<MoveFull>& moves, Side side, int sq) const
{
    switch (pieces[static_cast<size_t>(sq)].type) {
    // A king is a bishop and a rook that stop after one step, plus castling. Squares next to the
    // enemy king or under attack are still listed; the legality filters remove them later.
    case KING:
        genBishop(moves, side, sq, true);
        genRook(moves, side, sq, true);
        gen_castling(moves, sq);
        break;
    case QUEEN:
        genBishop(moves, side, sq, false);
        genRook(moves, side, sq, false);
        break;
    case ROOK:
        genRook(moves, side, sq, false);
        break;
    case BISHOP:
        genBishop(moves, side, sq, false);
        break;
    case KNIGHT:
        genKnight(moves, side, sq);
        break;
    case PAWN:
        genPawn(moves, side, sq);
        break;
    default:
        break;
    }
}

// False means no legal move at all, which covers mate and stalemate alike; the caller must test
// for check to tell them apart. The shared ruleMoves buffer is overwritten here, so nothing else
// may be relying on its contents during the call.
bool ChessBoard::_canMove(Side side)
{
    // Asked after every move of a game: one piece's moves at a time, so the
    // search usually ends at the first piece instead of listing them all.
    std::vector<MoveFull>& moves = ruleMoves;
    for (int sq = 0; sq < 64; sq++) {
        const auto& p = pieces[static_cast<size_t>(sq)];
        if (p.type == EMPTY || p.side != side) continue;
        moves.clear();
        genPiece(moves, side, sq);
        if (anyLegalMove(*this, moves, side)) return true;
    }
    return false;
}

void ChessBoard::genRook(std::vector<MoveFull>& moves, Side, int square, bool oneStep) const
{
    const Piece* board = pieces.data();
    // The column counter ends the sideways rays at the edge of the board, where the square number
    // alone would run on: one left of square 8 is 7, the far end of the row above. Up and down,
    // the bounds 0 and 63 are enough.
    const int col = square & 7;
    // left, right, up, down
    for (int d = square - 1, c = col - 1; c >= 0; c--, d--) {
        gen_addMove(moves, square, d, false);
        // The target is offered before the ray stops, so an enemy blocker becomes a capture, while
        // an own one is refused in gen_addMove and still ends the ray.
        if (occupied(board[d]) || oneStep) break;
    }
    for (int d = square + 1, c = col + 1; c <= 7; c++, d++) {
        gen_addMove(moves, square, d, false);
        if (occupied(board[d]) || oneStep) break;
    }
    for (int d = square - 8; d >= 0; d -= 8) {
        gen_addMove(moves, square, d, false);
        if (occupied(board[d]) || oneStep) break;
    }
    for (int d = square + 8; d <= 63; d += 8) {
        gen_addMove(moves, square, d, false);
        if (occupied(board[d]) || oneStep) break;
    }
}

void ChessBoard::genBishop(std::vector<MoveFull>& moves, Side, int square, bool oneStep) const
{
    const Piece* board = pieces.data();
    // Diagonals cross rows and columns together, so both are counted along the ray and either edge
    // ends it.
    const int col = square & 7, row = square >> 3;
    // up-left, up-right, down-right, down-left
    for (int d = square - 9, c = col - 1, r = row - 1; c >= 0 && r >= 0; c--, r--, d -= 9) {
        gen_addMove(moves, square, d, false);
        if (occupied(board[d]) || oneStep) break;
    }
    for (int d = square - 7, c = col + 1, r = row - 1; c <= 7 && r >= 0; c++, r--, d -= 7) {
        gen_addMove(moves, square, d, false);
        if (occupied(board[d]) || oneStep) break;
    }
    for (int d = square + 9, c = col + 1, r = row + 1; c <= 7 && r <= 7; c++, r++, d += 9) {
        gen_addMove(moves, square, d, false);
        if (occupied(board[d]) || oneStep) break;
    }
    for (int d = square + 7, c = col - 1, r = row + 1; c >= 0 && r <= 7; c--, r++, d += 7) {
        gen_addMove(moves, square, d, false);
        if (occupied(board[d]) || oneStep) break;
    }
}

void ChessBoard::genKnight(std::vector<MoveFull>& moves, Side, int square) const
{
    // Each jump has its own row and column limits, which keep it from wrapping to the other side.
    // From corner 63 only 53 and 46 remain.
    const int col = square & 7, row = square >> 3;
    if (row >= 1 && col <= 5) gen_addMove(moves, square, square - 6, false);
    if (row >= 1 && col >= 2) gen_addMove(moves, square, square - 10, false);
    if (row >= 2 && col <= 6) gen_addMove(moves, square, square - 15, false);
    if (row >= 2 && col >= 1) gen_addMove(moves, square, square - 17, false);
    if (row <= 6 && col >= 2) gen_addMove(moves, square, square + 6, false);
    if (row <= 6 && col <= 5) gen_addMove(moves, square, square + 10, false);
    if (row <= 5 && col >= 1) gen_addMove(moves, square, square + 15, false);
    if (row <= 5 && col <= 6) gen_addMove(moves, square, square + 17, false);
}

void ChessBoard::genPawn(std::vector<MoveFull>& moves, Side side, int square) const
{
    const Piece* board = pieces.data();
    const int col = square & 7, row = square >> 3;
    if (side == Side::white) {
        // A pawn on its last row (a position no valid FEN gives) has no moves.
        if (row == 0) return;
        if (!occupied(board[square - 8])) {
            gen_addPawnMove(moves, square, square - 8, false);
            // The double step sits inside the test for the single one, so both squares must be
            // empty. It uses gen_addMove because it cannot end on a last row.
            if (row == 6 && !occupied(board[square - 16])) gen_addMove(moves, square, square - 16, false);
        }
        // An en-passant target counts only on the sixth rank with a black
        // pawn behind it, so a FEN with a stray square cannot make a pawn
        // take its own side's piece.
        const bool ep = enpassant >= 16 && enpassant <= 23 && board[enpassant + 8].type == PAWN
            && board[enpassant + 8].side == Side::black;
        // A white pawn on 28 may take on 21 or 19. With enpassant at 19 and a black pawn on 27,
        // the second is offered although 19 is empty. A pawn in an outer column has just one
        // capture, hence the column tests.
        if (col <= 6) {
            int d = square - 7;
            const auto& t = board[d];
            if ((occupied(t) && t.side == Side::black) || (ep && d == enpassant && !occupied(t))) {
                gen_addPawnMove(moves, square, d, false);
            }
        }
        if (col >= 1) {
            int d = square - 9;
            const auto& t = board[d];
            if ((occupied(t) && t.side == Side::black) || (ep && d == enpassant && !occupied(t))) {
                gen_addPawnMove(moves, square, d, false);
            }
        }
    } else {
        if (row == 7) return;
        if (!occupied(board[square + 8])) {
            gen_addPawnMove(moves, square, square + 8, false);
            if (row == 1 && !occupied(board[square + 16])) gen_addMove(moves, square, square + 16, false);
        }
        // The mirror of white's rule: the target must lie on row 5, with a white pawn one row
        // above it.
        const bool ep = enpassant >= 40 && enpassant <= 47 && board[enpassant - 8].type == PAWN
            && board[enpassant - 8].side == Side::white;
        if (col >= 1) {
            int d = square + 7;
            const auto& t = board[d];
            if ((occupied(t) && t.side == Side::white) || (ep && d == enpassant && !occupied(t))) {
                gen_addPawnMove(moves, square, d, false);
            }
        }
        if (col <= 6) {
            int d = square + 9;
            const auto& t = board[d];
            if ((occupied(t) && t.side == Side::white) || (ep && d == enpassant && !occupied(t))) {
                gen_addPawnMove(moves, square, d, false);
            }
        }
    }
}

// Offers castling from the squares 60 and 4 alone, using the rights, empty squares and attacks of
// the current position. castlingAllowed asks this same method, so checked moves and generated
// moves follow one rule.
void ChessBoard::gen_castling(std::vector<MoveFull>& moves, int kingSquare) const
{
    Side s;
    int base;
    if (kingSquare == 60) {
        s = Side::white;
        base = 56;
    } else if (kingSquare == 4) {
        s = Side::black;
        base = 0;
    } else {
        return;
    }
    auto rights = castleRights[static_cast<int>(s)];
    if (!rights) return;
    const Piece* board = pieces.data();
    const Side other = xSide(s);
    // Three squares must be empty on the queen's side, but attacks matter just where the king
    // stands, passes and lands. For white, 57, 58 and 59 must be empty, while 58, 59 and 60 must
    // be free from attack; an attacked 57 does not forbid castling.
    if ((rights & CastleQueenSide) && !occupied(board[base + 1]) && !occupied(board[base + 2])
        && !occupied(board[base + 3]) && !beAttacked(base + 2, other) && !beAttacked(base + 3, other)
        && !beAttacked(base + 4, other)) {
        moves.emplace_back(kingSquare, base + 2, 0, board[kingSquare], 0);
    }
    if ((rights & CastleKingSide) && !occupied(board[base + 5]) && !occupied(board[base + 6])
        && !beAttacked(base + 4, other) && !beAttacked(base + 5, other) && !beAttacked(base + 6, other)) {
        moves.emplace_back(kingSquare, base + 6, 0, board[kingSquare], 0);
    }
}

// ---- attacks ----

bool ChessBoard::beAttacked(int square, Side attacker) const
{
    // Works backwards from the square: it looks along each line and knight's jump for a piece of
    // the attacker that could come the other way. What stands on the square itself is not looked
    // at, so empty squares can be asked about, as castling does.
    const Piece* board = pieces.data();
    const int col = square & 7, row = square >> 3;
    auto is = [&](int sq, int type) { return board[sq].type == type && board[sq].side == attacker; };

    // knights
    if (row >= 2 && col >= 1 && is(square - 17, KNIGHT)) return true;
    if (row >= 2 && col <= 6 && is(square - 15, KNIGHT)) return true;
    if (row >= 1 && col >= 2 && is(square - 10, KNIGHT)) return true;
    if (row >= 1 && col <= 5 && is(square - 6, KNIGHT)) return true;
    if (row <= 6 && col >= 2 && is(square + 6, KNIGHT)) return true;
    if (row <= 6 && col <= 5 && is(square + 10, KNIGHT)) return true;
    if (row <= 5 && col >= 1 && is(square + 15, KNIGHT)) return true;
    if (row <= 5 && col <= 6 && is(square + 17, KNIGHT)) return true;

    // Lines: the first piece met decides.
    auto straight = [&](int d, int step) {
        // A piece of the other side shields the square. A king counts only when it is the direct
        // neighbour, that is, exactly one step away.
        const auto& p = board[d];
        if (p.side != attacker) return false;
        return p.type == QUEEN || p.type == ROOK || (p.type == KING && d == square + step);
    };
    for (int d = square + 8; d <= 63; d += 8) {
        // The ray ends at the first piece whether or not it attacks, since nothing behind it can
        // reach the square.
        if (occupied(board[d])) {
            if (straight(d, 8)) return true;
            break;
        }
    }
    for (int d = square - 8; d >= 0; d -= 8) {
        if (occupied(board[d])) {
            if (straight(d, -8)) return true;
            break;
        }
    }
    for (int d = square - 1, c = col - 1; c >= 0; c--, d--) {
        if (occupied(board[d])) {
            if (straight(d, -1)) return true;
            break;
        }
    }
    for (int d = square + 1, c = col + 1; c <= 7; c++, d++) {
        if (occupied(board[d])) {
            if (straight(d, 1)) return true;
            break;
        }
    }

    auto diagonal = [&](int d, int step) {
        const auto& p = board[d];
        if (p.side != attacker) return false;
        if (p.type == QUEEN || p.type == BISHOP) return true;
        // Queens and bishops were accepted at any distance; kings and pawns reach just the
        // neighbouring square.
        if (d != square + step) return false;
        if (p.type == KING) return true;
        if (p.type == PAWN) {
            // White pawns attack upward, so they stand below the square.
            return step > 0 ? attacker == Side::white : attacker == Side::black;
        }
        return false;
    };
    for (int d = square + 9, c = col + 1, r = row + 1; c <= 7 && r <= 7; c++, r++, d += 9) {
        if (occupied(board[d])) {
            if (diagonal(d, 9)) return true;
            break;
        }
    }
    for (int d = square + 7, c = col - 1, r = row + 1; c >= 0 && r <= 7; c--, r++, d += 7) {
        if (occupied(board[d])) {
            if (diagonal(d, 7)) return true;
            break;
        }
    }
    for (int d = square - 9, c = col - 1, r = row - 1; c >= 0 && r >= 0; c--, r--, d -= 9) {
        if (occupied(board[d])) {
            if (diagonal(d, -9)) return true;
            break;
        }
    }
    for (int d = square - 7, c = col + 1, r = row - 1; c <= 7 && r >= 0; c++, r--, d -= 7) {
        if (occupied(board[d])) {
            if (diagonal(d, -7)) return true;
            break;
        }
    }
    return false;
}

// Scans the whole board and notes the result in kingHint, which _make and _takeBack also keep up
// to date. The store is atomic and relaxed, as the hint carries no other data with it. Without a
// king the answer is -1 and the hint stays as it was.
int ChessBoard::findKingSquare(Side s) const
{
    if (s != Side::white && s != Side::black) return -1;
    auto& hint = kingHint[static_cast<int>(s)];
    const Piece* board = pieces.data();
    for (int sq = 0; sq < 64; sq++) {
        if (board[sq].type == KING && board[sq].side == s) {
            hint.store(sq, std::memory_order_relaxed);
            return sq;
        }
    }
    return -1;
}

// A side without a king is never in check, so positions lacking one can still be generated and
// filtered.
bool ChessBoard::_isIncheck(Side s) const
{
    const int king = kingSquare(s);
    return king >= 0 && beAttacked(king, s == Side::white ? Side::black : Side::white);
}

// ---- legality filters of the board core ----

void BoardCore::_genLegalOnly(std::vector<MoveFull>& moves, Side s)
{
    _gen(moves, s);
    Hist scratch;
    size_t kept = 0;
    for (size_t i = 0; i < moves.size(); i++) {
        const MoveFull m = moves[i];
        _make(m, scratch);
        bool ok = !_isIncheck(s);
        _takeBack(scratch);
        // kept never passes i, so survivors slide forward over entries already read and keep their
        // order.
        if (ok) moves[kept++] = m;
    }
    moves.resize(kept);
}

// Appends the legal moves that match the filters. A negative from or dest matches any square. A
// promotion below 2 is not compared, so a pawn reaching its last row with promotion 0 yields all
// four of its moves.
void BoardCore::_genLegal(std::vector<MoveFull>& moves, Side s, int from, int dest, int promotion)
{
    std::vector<MoveFull> list;
    _gen(list, s);
    bool testPromotion = promotion >= 2 && isChessFamily(variant);
    Hist scratch;
    for (const auto& m : list) {
        if (from >= 0 && m.from != from) continue;
        if (dest >= 0 && m.dest != dest) continue;
        if (testPromotion && m.promotion != promotion) continue;
        _make(m, scratch);
        bool ok = !_isIncheck(s);
        _takeBack(scratch);
        if (ok) moves.push_back(m);
    }
}

namespace {

// An own piece on dest refuses a move, but on the Chess960 board a king
// moving onto its own rook is castling.
bool ownPieceBlocks(const BoardCore& b, int from, int dest)
{
    const auto& f = b.pieces[static_cast<size_t>(from)];
    const auto& d = b.pieces[static_cast<size_t>(dest)];
    if (d.type == EMPTY || d.side != f.side) return false;
    return !(b.variant == ChessVariant::chess960 && f.type == KING && d.type == ROOK);
}

}  // namespace

// Tells whether a move exists, not whether it is complete: as _genLegal ignores a promotion below
// 2, a promoting pawn passes here without a chosen piece.
bool BoardCore::_isLegalMove(int from, int dest, int promotion)
{
    if (!isPositionValid(from) || !isPositionValid(dest)) return false;
    const auto& f = pieces[static_cast<size_t>(from)];
    if (f.type == EMPTY || f.side != side) return false;
    if (ownPieceBlocks(*this, from, dest)) return false;
    if (promotion >= 8) return false;
    std::vector<MoveFull> list;
    _genLegal(list, side, from, dest, promotion);
    return !list.empty();
}

// Rows come from division and columns from remainder, so this serves boards of other widths. The
// same square counts as a shared row; callers have to rule that out before asking.
bool BoardCore::_quickCheck_rook(int from, int dest, bool checkBetween) const
{
    auto c = columnCount();
    if (c <= 0) return false;
    if (from / c == dest / c) {
        if (checkBetween) {
            int lo = std::min(from, dest), hi = std::max(from, dest);
            for (int sq = lo + 1; sq < hi; sq++) {
                if (pieces[static_cast<size_t>(sq)].type != EMPTY) return false;
            }
        }
        return true;
    }
    if (from % c == dest % c) {
        if (checkBetween) {
            int lo = std::min(from, dest), hi = std::max(from, dest);
            // The end squares are left out. With eight columns, 56 to 24 tests 32, 40 and 48.
            for (int sq = lo + c; sq < hi; sq += c) {
                if (pieces[static_cast<size_t>(sq)].type != EMPTY) return false;
            }
        }
        return true;
    }
    return false;
}

// ---- the chess board's move makers ----

bool ChessBoard::_quickCheck_king(int from, int dest, bool checkBetween) const
{
    // The distance alone would accept steps round the edge, so the rows are compared as well: 7 to
    // 8 differs by 1 but changes row, and 8 to 15 differs by 7 but stays in one.
    int d = std::abs(from - dest);
    int rowF = from >> 3, rowD = dest >> 3;
    switch (d) {
    case 1:
        return rowF == rowD;
    case 7:
    case 8:
    case 9:
        return std::abs(rowF - rowD) == 1;
    case 2: {
        if (rowF != rowD) return false;
        if (!((from == 4 && side == Side::black) || (from == 60 && side == Side::white))) return false;
        // This looks at the two squares the king crosses and at the corner rook. The right, the
        // attacks and the extra queen's side square are left to castlingAllowed.
        if (checkBetween) {
            int step = dest > from ? 1 : -1;
            if (pieces[static_cast<size_t>(from + step)].type != EMPTY) return false;
            if (pieces[static_cast<size_t>(dest)].type != EMPTY) return false;
            const auto& corner = pieces[static_cast<size_t>(dest > from ? from + 3 : from - 4)];
            if (corner.type != ROOK || corner.side != pieces[static_cast<size_t>(from)].side) return false;
        }
        return true;
    }
    default:
        return false;
    }
}

bool ChessBoard::castlingAllowed(int from, int dest) const
{
    std::vector<MoveFull> list;
    list.reserve(4);
    gen_castling(list, from);
    for (const auto& m : list) {
        if (m.dest == dest) return true;
    }
    return false;
}

// Checks and plays a move, and writes its SAN text. The key is tested before going on, because
// reachesForMake compares hashKey to decide whether an earlier search still applies.
bool ChessBoard::_checkMake(int from, int dest, int promotion)
{
    if (from == dest || from < 0 || dest < 0 || !isPositionValid(from) || !isPositionValid(dest)) return false;
    if (!_isHashKeyValid()) return false;
    return _checkMakeKeyKnown(from, dest, promotion);
}

// Decides by the squares reached whether the piece can make the move, leaving the mover's king to
// keepsKingSafe or makeIfKingSafe. count is reset only after the early refusals, so callers start
// it at 0 and use others only on true.
bool ChessBoard::reachesForMake(int from, int dest, int promotion, int others[8], int& count) const
{
    // The squares are tested as isPositionValid does, without its calls: this runs for every move read.
    const size_t squares = pieces.size();
    if (from == dest || from < 0 || dest < 0 || static_cast<size_t>(from) >= squares ||
        static_cast<size_t>(dest) >= squares)
        return false;

    const auto& f = pieces[static_cast<size_t>(from)];
    if (f.type == EMPTY || f.side != side) return false;
    if (ownPieceBlocks(*this, from, dest)) return false;
    if (promotion != 0 && (promotion < 2 || promotion > 7)) return false;

    // Generated or not: a king's moves (castling among them) come from the
    // generator, any other piece's from the squares that reach dest. The
    // other pieces of its kind reaching dest qualify its SAN text.
    count = 0;
    bool found = false;
    if (f.type == KING) {
        found = promotion == 0 && kingReaches(from, dest);
    } else if (promotionFits(f.type, dest, promotion)) {
        int computed[8];
        const int* reaching = computed;
        int n;
        // An earlier search is reused only if target, kind of piece, position key and number of
        // plies all agree; otherwise the squares are worked out again.
        if (reachSeen.dest == dest && reachSeen.type == f.type && reachSeen.key == hashKey &&
            reachSeen.plies == histList.size()) {
            reaching = reachSeen.squares;
            n = reachSeen.count;
        } else {
            n = reachingSquares(f.type, side, dest, computed);
        }
        // One pass answers two questions. With knights on 57 and 45 both reaching 51, a move from
        // 57 sets found and leaves 45 in others, which tells the SAN text that the knight needs
        // qualifying.
        for (int i = 0; i < n; ++i) {
            if (reaching[i] == from) found = true;
            else others[count++] = reaching[i];
        }
    }
    return found;
}

// The rival pieces are collected before the move, while the old position still stands, and the
// text is written after it. Both refusals leave the position as it was.
bool ChessBoard::_checkMakeKeyKnown(int from, int dest, int promotion)
{
    int others[8];
    int count = 0;
    if (!reachesForMake(from, dest, promotion, others, count)) return false;
    if (!makeIfKingSafe(from, dest, promotion)) return false;
    writeSanForLastMove(others, count);
    return true;
}

bool ChessBoard::_checkLegal(int from, int dest, int promotion)
{
    if (from == dest || from < 0 || dest < 0 || !isPositionValid(from) || !isPositionValid(dest)) return false;
    if (!_isHashKeyValid()) return false;
    return _checkLegalKeyKnown(from, dest, promotion);
}

// The same test as _checkMakeKeyKnown with nothing left played on the board, and without SAN text.
bool ChessBoard::_checkLegalKeyKnown(int from, int dest, int promotion)
{
    int others[8];
    int count = 0;
    return reachesForMake(from, dest, promotion, others, count) && keepsKingSafe(from, dest);
}

bool ChessBoard::keepsKingSafe(int from, int dest)
{
    // The promotion is left at 0, because whichever piece appears on dest blocks the same lines to
    // the mover's king.
    const MoveFull move(from, dest, 0, pieces[static_cast<size_t>(from)], 0);
    // A pawn that changes column onto an empty square can only be taking en passant, since
    // reachesForMake has already accepted the move.
    const bool enPassant = move.piece.type == PAWN && (from & 7) != (dest & 7) &&
                           pieces[static_cast<size_t>(dest)].type == EMPTY;
    if (!enPassant) return move.piece.type == KING ? kingStepSafe(from, dest) : leavesKingSafe(from, dest);
    // Two pawns leave their squares: tried on the board.
    Hist scratch;
    // This form of _make records into scratch, so the game's history does not grow. The result is
    // kept in a variable because the move has to be taken back whether or not the king is
    // attacked.
    _make(move, scratch);
    const bool safe = !_isIncheck(move.piece.side);
    _takeBack(scratch);
    return safe;
}

// Plays the move, or refuses it with the position unchanged, and then notes whether it gives
// check. The squares and the piece's way of moving must have been verified before, as nothing here
// looks at them again.
bool ChessBoard::makeIfKingSafe(int from, int dest, int promotion)
{
    // Both makers tested the squares already.
    const MoveFull move(from, dest, promotion, pieces[static_cast<size_t>(from)], 0);
    const bool enPassant = move.piece.type == PAWN && (from & 7) != (dest & 7) &&
                           pieces[static_cast<size_t>(dest)].type == EMPTY;
    // The other king stood unattacked before this move when the move before
    // was made here too, or when a reading's start was found sound.
    const bool otherKingWasSafe = readingOneKingEach || checkKnown();
    // Testing one departing pawn is not enough. With a white king on 24, pawns on 27 and 28 and a
    // black rook on 31, taking en passant clears both pawns from the row and opens it to the rook.
    if (enPassant) {
        // Two pawns leave their squares: tried on the board.
        const Side mover = side;
        // The mover is remembered first, because after BoardCore::_make the member side names the
        // opponent.
        BoardCore::_make(move);
        if (_isIncheck(mover)) {
            BoardCore::_takeBack();
            return false;
        }
    } else {
        // Here the question is settled before the move is made, so a refusal has nothing to take
        // back.
        if (move.piece.type == KING ? !kingStepSafe(from, dest) : !leavesKingSafe(from, dest)) return false;
        BoardCore::_make(move);
    }
    // The short test looks just at what the last move did, which is enough only if the opponent's
    // king was not attacked before it. Otherwise the whole board is searched from that king.
    const bool check = otherKingWasSafe ? lastMoveGivesCheck() : _isIncheck(side);
    // Key and ply count are those after the move, so the stored answer belongs to the position now
    // on the board and stops matching once another move is made.
    checkSeen.key = hashKey;
    checkSeen.plies = histList.size();
    checkSeen.inCheck = check;
    return true;
}

// Tests the move by arithmetic on its squares instead of generating a list, then plays it. It does
// not check the key as _checkMake does, and SAN text is written only on request.
bool ChessBoard::_quickCheckMake(int from, int dest, int promotion, bool createSan)
{
    // The squares are tested here as isPositionValid does, without its call.
    const size_t squares = pieces.size();
    if (from == dest || from < 0 || dest < 0 || static_cast<size_t>(from) >= squares ||
        static_cast<size_t>(dest) >= squares)
        return false;

    const auto piece = pieces[static_cast<size_t>(from)];
    if (piece.type == EMPTY || piece.side != side) return false;
    if (ownPieceBlocks(*this, from, dest)) return false;
    if (promotion != 0 && (promotion < 2 || promotion > 7)) return false;

    // The SAN reader just found this piece among those reaching dest: its
    // geometry needs no second look.
    if (piece.type != KING && reachSeen.dest == dest && reachSeen.type == piece.type && reachSeen.key == hashKey &&
        reachSeen.plies == histList.size() && promotionFits(piece.type, dest, promotion)) {
        // If from is not among the stored squares, the loop ends without a verdict and the full
        // geometry below decides.
        for (int i = 0; i < reachSeen.count; ++i) {
            if (reachSeen.squares[i] != from) continue;
            if (!makeIfKingSafe(from, dest, promotion)) return false;
            if (createSan) createSanStringForLastMove(moveFormat);
            return true;
        }
    }

    const Piece& target = pieces[static_cast<size_t>(dest)];
    const int rowF = from >> 3, colF = from & 7, rowD = dest >> 3, colD = dest & 7;
    // Positive means up the board, toward row 0. The knight and pawn cases depend on this sign.
    const int diff = from - dest;

    bool ok = false;
    switch (piece.type) {
    case KING:
        ok = _quickCheck_king(from, dest, true);
        if (ok) {
            // Castling must have its right, an empty path and no attacked
            // square on the king's way, exactly as generated.
            bool castling = variant == ChessVariant::chess960
                ? (target.type == ROOK && target.side == piece.side)
                : std::abs(diff) == 2;
            if (castling) ok = castlingAllowed(from, dest);
        }
        break;
    case QUEEN:
    case ROOK:
    case BISHOP: {
        // A queen tries the straight lines first and falls through to the diagonal if they fail; a
        // rook stops there and a bishop starts with the diagonal.
        if (piece.type != BISHOP && _quickCheck_rook(from, dest, true)) {
            ok = true;
            break;
        }
        if (piece.type == ROOK) break;
        int dr = rowD - rowF, dc = colD - colF;
        if (dr == 0 || std::abs(dr) != std::abs(dc)) break;
        // From 58 to 37 the row falls by 3 and the column grows by 3, so step is -7 and the
        // squares 51 and 44 must be empty. Equal row and column distances guarantee that the walk
        // meets dest.
        int step = (dr > 0 ? 8 : -8) + (dc > 0 ? 1 : -1);
        ok = true;
        for (int sq = from + step; sq != dest; sq += step) {
            if (pieces[static_cast<size_t>(sq)].type != EMPTY) {
                ok = false;
                break;
            }
        }
        break;
    }
    case KNIGHT:
        // The difference fixes the jump and the limits exclude wrapping: 15 to 9 also differs by
        // 6, but column 7 has no room for two columns to the right.
        switch (diff) {
        case 6: ok = rowF != 0 && colF <= 5; break;
        case 10: ok = rowF != 0 && colF >= 2; break;
        case 15: ok = rowF >= 2 && colF != 7; break;
        case 17: ok = rowF >= 2 && colF != 0; break;
        case -17: ok = rowF <= 5 && colF != 7; break;
        case -15: ok = rowF <= 5 && colF != 0; break;
        case -10: ok = rowF <= 6 && colF <= 5; break;
        case -6: ok = rowF <= 6 && colF >= 2; break;
        default: break;
        }
        break;
    case PAWN: {
        const bool white = piece.side == Side::white;
        const int forward = white ? diff : -diff;   // positive toward the pawn's far side
        if (forward == 16) {
            int passed = (from + dest) / 2;
            ok = rowF == (white ? 6 : 1) && target.type == EMPTY
                && pieces[static_cast<size_t>(passed)].type == EMPTY;
        } else if (forward == 8) {
            ok = std::abs(rowF - rowD) == 1 && target.type == EMPTY;
        } else if (forward == 7 || forward == 9) {
            // Rejects captures round the edge: 55 to 48 differs by 7 yet stays in one row, and 56
            // to 47 differs by 9 but crosses two.
            if (std::abs(rowF - rowD) != 1 || std::abs(colF - colD) != 1) break;
            if (target.type != EMPTY) {
                ok = target.side != piece.side;
            } else if (dest == enpassant) {
                // En passant only onto the square just passed, with the
                // double-stepped pawn of the other side behind it.
                int capSq = white ? dest + 8 : dest - 8;
                // dest is one row ahead of the pawn, so capSq lies in the pawn's own row and is on
                // the board.
                const auto& cap = pieces[static_cast<size_t>(capSq)];
                ok = rowD == (white ? 2 : 5) && cap.type == PAWN && cap.side != piece.side;
            }
        }
        if (ok) {
            // A pawn reaching its last row must promote, and only there.
            const bool lastRow = rowD == (white ? 0 : 7);
            // Promotion 0 on the last row is refused here, not turned into a queen. The range test
            // relies on the numbers from QUEEN to KNIGHT covering the pieces a pawn may become.
            ok = lastRow ? (promotion >= QUEEN && promotion <= KNIGHT) : promotion == 0;
        }
        break;
    }
    default:
        break;
    }
    if (!ok) return false;
    // Pawns had their promotion judged above; any other piece must come with 0.
    if (piece.type != PAWN && promotion != 0) return false;

    // Up to here only the piece's movement was tested. This call looks after the king and plays
    // the move, and the text must follow it because it describes the last move made.
    if (!makeIfKingSafe(from, dest, promotion)) return false;
    if (createSan) createSanStringForLastMove(moveFormat);
    return true;
}

}  // namespace quorvel
