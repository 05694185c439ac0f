// Making and taking back moves on the chess board, with the Polyglot
// position key kept up to date incrementally.
#include <cstdlib>

#include "core/board/chessboard.h"

namespace quorvel {

// ---- keys ----

uint64_t ChessBoard::xorHashKey(int square) const
{
    return pieceKey(pieces[static_cast<size_t>(square)], square);
}

// _make changes neither side nor this part of the key, so whoever passes the turn has to XOR it in
// once per change. initHashKey includes it when white is to move.
uint64_t ChessBoard::xorSideHashKey() const
{
    return polyglotRandom64[RandomTurn];
}

// Polyglot counts an en-passant square only when a pawn stands ready to take there. With square
// 20, a black pawn must stand on 28 and a white one on 27 or 29; otherwise the result is 0, which
// leaves the key as it was. The column tests stop a neighbour from wrapping round the edge of the
// board.
uint64_t ChessBoard::hashKeyEnpassant(int square) const
{
    if (square < 1 || square > 63) return 0;
    const Piece* board = pieces.data();
    auto pawnAt = [board](int sq, Side s) { return board[sq].type == PAWN && board[sq].side == s; };
    int c = square & 7;
    if ((square >> 3) == 2) {
        if (!pawnAt(square + 8, Side::black)) return 0;
        if ((c != 0 && pawnAt(square + 7, Side::white)) || (c != 7 && pawnAt(square + 9, Side::white))) {
            return polyglotRandom64[RandomEnPassant + c];
        }
        return 0;
    }
    // Any other row is read as black's chance to take, so 44 needs a white pawn on 36 and a black
    // one on 35 or 37. The lower bound of 9 keeps square - 9 on the board.
    if (square < 9 || !pawnAt(square - 8, Side::white)) return 0;
    if ((c != 0 && pawnAt(square - 9, Side::black)) || (c != 7 && pawnAt(square - 7, Side::black))) {
        return polyglotRandom64[RandomEnPassant + c];
    }
    return 0;
}

// Builds the key from nothing, where _make reaches the same value in steps; a new part of the key
// has to be added in both places. Index 1 of castleRights is white and index 0 is black.
uint64_t ChessBoard::initHashKey() const
{
    uint64_t key = 0;
    for (int sq = 0; sq < 64; sq++) {
        key ^= pieceKey(pieces[static_cast<size_t>(sq)], sq);
    }
    if (side == Side::white) key ^= polyglotRandom64[RandomTurn];
    if (castleRights[1] & CastleKingSide) key ^= polyglotRandom64[RandomCastle + 0];
    if (castleRights[1] & CastleQueenSide) key ^= polyglotRandom64[RandomCastle + 1];
    if (castleRights[0] & CastleKingSide) key ^= polyglotRandom64[RandomCastle + 2];
    if (castleRights[0] & CastleQueenSide) key ^= polyglotRandom64[RandomCastle + 3];
    key ^= hashKeyEnpassant(enpassant);
    return key;
}

// ---- castle rights ----

void ChessBoard::clearCastleRights(int square, Side s)
{
    if (s != Side::white && s != Side::black) return;
    int backRow = s == Side::black ? 0 : 7;
    // Row 0 is black's back row and row 7 is white's. A rook standing anywhere but on its own
    // side's back row, in one of the two rook columns, carries no right to lose.
    if ((square >> 3) != backRow) return;
    int col = square & 7;
    auto& rights = castleRights[static_cast<int>(s)];
    if (col == queenRookColumn) rights &= ~CastleQueenSide;
    if (col == kingRookColumn) rights &= ~CastleKingSide;
}

// ---- make and take back ----

void ChessBoard::_make(const MoveFull& move, Hist& hist)
{
    Piece* board = pieces.data();
    const int from = move.from, dest = move.dest;

    // These copies must be taken before anything changes, because _takeBack restores from them and
    // does not calculate backwards. Each field it reads is written here, so one Hist can serve as
    // scratch for many moves in a row.
    hist.enpassant = enpassant;
    hist.status = status;
    hist.castleRights[0] = castleRights[0];
    hist.castleRights[1] = castleRights[1];
    hist.castled = 0;
    hist.move = move;
    hist.cap = board[dest];
    hist.hashKey = hashKey;
    hist.quietCnt = quietCnt;
    hist.flags = 0;

    // The old en-passant part has to leave the key while the pawns still stand where they were,
    // since hashKeyEnpassant looks at them to decide whether the part was there at all.
    if (enpassant > 0) hashKey ^= hashKeyEnpassant(enpassant);

    hashKey ^= pieceKey(board[from], from);
    if (hist.cap.type != EMPTY) hashKey ^= pieceKey(hist.cap, dest);

    board[dest] = move.piece;
    board[from] = Piece::emptyPiece;
    hashKey ^= pieceKey(board[dest], dest);

    quietCnt++;
    enpassant = -1;

    const bool anyRights = castleRights[0] || castleRights[1];
    // Taking a rook in its corner ends the other side's right on that wing, although that side has
    // moved neither king nor rook.
    if (anyRights && hist.cap.type == ROOK) clearCastleRights(dest, hist.cap.side);

    const Side mover = move.piece.side;
    switch (move.piece.type) {
    case PAWN: {
        quietCnt = 0;
        const int diff = dest - from;
        // A double step from 52 to 36 sets enpassant to 44, the square passed over.
        if (diff == 16 || diff == -16) {
            enpassant = (from + dest) / 2;
        } else if (dest == hist.enpassant && hist.enpassant > 0 && hist.cap.type == EMPTY && diff != 8 && diff != -8) {
            // The pawn taken en passant stands behind the square passed.
            const int capSq = mover == Side::white ? dest + 8 : dest - 8;
            if (capSq >= 0 && capSq < 64 && board[capSq].type == PAWN && board[capSq].side != mover) {
                // dest was empty, so hist.cap is replaced by the pawn actually taken. _takeBack
                // puts it back from here, and the quiet count below sees a capture.
                hist.cap = board[capSq];
                hashKey ^= pieceKey(board[capSq], capSq);
                board[capSq] = Piece::emptyPiece;
                hist.flags |= Hist::FlagEnpassant;
            }
        } else if (move.promotion) {
            // The pawn's key went in for dest above, so it comes out again before the type changes
            // and the new piece's key goes in.
            hashKey ^= pieceKey(board[dest], dest);
            board[dest].type = move.promotion;
            hashKey ^= pieceKey(board[dest], dest);
            hist.flags |= Hist::FlagPromotion;
        }
        break;
    }
    case ROOK:
        if (anyRights) clearCastleRights(from, mover);
        break;
    case KING: {
        if (mover == Side::white || mover == Side::black) {
            castleRights[static_cast<int>(mover)] = 0;
            // The next look for this king finds it at once.
            kingHint[static_cast<int>(mover)].store(dest, std::memory_order_relaxed);
        }
        const int diff = dest - from;
        if (diff == 2 || diff == -2) {
            // From 60 to 62 the rook goes from 63 to 61; from 60 to 58 it goes from 56 to 59.
            const int rookFrom = diff > 0 ? from + 3 : from - 4;
            const int rookTo = (from + dest) / 2;
            // Only a real rook in its corner travels; a two-file king step
            // from anywhere else must not read or move off the row.
            if (rookFrom >= 0 && rookFrom < 64 && (rookFrom >> 3) == (from >> 3) && board[rookFrom].type == ROOK
                && board[rookFrom].side == mover) {
                hashKey ^= pieceKey(board[rookFrom], rookFrom);
                board[rookTo] = board[rookFrom];
                board[rookFrom] = Piece::emptyPiece;
                hashKey ^= pieceKey(board[rookTo], rookTo);
                hist.castled = (dest == 2 || dest == 58) ? 1 : 2;
                hist.flags |= Hist::FlagCastle;
            }
        }
        break;
    }
    default:
        break;
    }

    // Only pawn moves and captures restart the fifty-move count; castling and
    // lost castle rights do not (the FEN half-move clock and DTZ probes rely on it).
    if (hist.cap.type != EMPTY) quietCnt = 0;

    // XOR of the rights before and after leaves just the bits lost in this move, so each key is
    // toggled once. A rook taking a rook from corner to corner can lose one bit on both sides.
    int diffW = hist.castleRights[1] ^ castleRights[1];
    if (diffW) {
        if (diffW & CastleKingSide) hashKey ^= polyglotRandom64[RandomCastle + 0];
        if (diffW & CastleQueenSide) hashKey ^= polyglotRandom64[RandomCastle + 1];
    }
    int diffB = hist.castleRights[0] ^ castleRights[0];
    if (diffB) {
        if (diffB & CastleKingSide) hashKey ^= polyglotRandom64[RandomCastle + 2];
        if (diffB & CastleQueenSide) hashKey ^= polyglotRandom64[RandomCastle + 3];
    }

    // The new square is hashed last, when the pawns stand as they will after the move.
    if (enpassant > 0) hashKey ^= hashKeyEnpassant(enpassant);
}

// Undoes _make and relies on the board standing exactly as that call left it, so moves have to be
// taken back in reverse order.
void ChessBoard::_takeBack(const Hist& hist)
{
    Piece* board = pieces.data();
    const int from = hist.move.from, dest = hist.move.dest;

    const Piece moved = board[dest];
    board[from] = moved;
    if (moved.type == KING && (moved.side == Side::white || moved.side == Side::black))
        kingHint[static_cast<int>(moved.side)].store(from, std::memory_order_relaxed);

    if (hist.flags & Hist::FlagEnpassant) {
        board[dest] = Piece::emptyPiece;
        // The pawn taken en passant returns behind dest, not onto it: white taking on 20 gives the
        // black pawn back to 28.
        board[moved.side == Side::white ? dest + 8 : dest - 8] = hist.cap;
    } else {
        board[dest] = hist.cap;
    }

    if (hist.flags & Hist::FlagCastle) {
        const int rookFrom = dest > from ? from + 3 : from - 4;
        const int rookTo = (from + dest) / 2;
        board[rookFrom] = board[rookTo];
        board[rookTo] = Piece::emptyPiece;
    }

    // The piece was read from dest after it had promoted, so it is turned back into a pawn on its
    // starting square.
    if (hist.flags & Hist::FlagPromotion) board[from].type = PAWN;

    status = hist.status;
    castleRights[0] = hist.castleRights[0];
    castleRights[1] = hist.castleRights[1];
    enpassant = hist.enpassant;
    quietCnt = hist.quietCnt;
    hashKey = hist.hashKey;
}

}  // namespace quorvel
