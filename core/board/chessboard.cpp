/*
 * Sets up and copies the chess board's state, reads coordinate moves, judges whether a position is
 * playable, and derives material totals and the piece shifts of a move. The constructors and
 * _clone fill the squares, castle rights and en-passant square that the checks later read.
 * positionError runs its own specific tests around isValid, which gives only yes or no. A freshly
 * constructed board has no kings, so isValid rejects it until a position is set.
 */
#include "core/board/chessboard.h"

#include <cctype>

namespace quorvel {

ChessBoard::ChessBoard(ChessVariant variant_)
{
    variant = variant_;
    result.reset();
    repetitionThreshold = 2;
    startFullMove = 1;
    startFen.clear();
    gameComment.clear();
    moveErrorCount = 0;
    pieces.assign(64, Piece::emptyPiece);
    histList.clear();
    // Zero also means no en-passant square: the checks ask for > 0, and a8 can never be passed by
    // a double push.
    enpassant = 0;
    kingColumn = 4;
    queenRookColumn = 0;
    kingRookColumn = 7;
}

// The king hints and the remembered reach and check results are not copied but start at their
// defaults, so the copy's first king lookup searches the board.
ChessBoard::ChessBoard(const ChessBoard& other)
    : BoardCore(other),
      enpassant(other.enpassant),
      kingColumn(other.kingColumn),
      queenRookColumn(other.queenRookColumn),
      kingRookColumn(other.kingRookColumn)
{
    castleRights[0] = other.castleRights[0];
    castleRights[1] = other.castleRights[1];
}

void ChessBoard::_clone(const BoardData* other)
{
    BoardCore::_clone(other);
    auto o = dynamic_cast<const ChessBoard*>(other);
    // A source that is not a ChessBoard has only its base part copied; copying a board onto itself
    // stops here.
    if (!o || o == this) return;
    enpassant = o->enpassant;
    castleRights[0] = o->castleRights[0];
    castleRights[1] = o->castleRights[1];
    kingColumn = o->kingColumn;
    queenRookColumn = o->queenRookColumn;
    kingRookColumn = o->kingRookColumn;
}

// ---- squares and coordinates ----

int ChessBoard::coordinateStringToPos(const std::string& text, const MoveFormat&) const
{
    return chessCoordinateStringToPos(text);
}

std::string ChessBoard::posToCoordinateString(int square, const MoveFormat&) const
{
    return chessPosToCoordinateString(square);
}

bool ChessBoard::canLocatePiece(int pieceType, Side, int square) const
{
    if (pieceType == PAWN) {
        auto row = square >> 3;
        return row != 0 && row != 7;
    }
    return true;
}

Move ChessBoard::chessMoveFromCoordiateString(const std::string& text)
{
    // Parts the text is too short to give stay at -1, or 0 for the promotion, so callers can tell
    // an incomplete move.
    Move move(-1, -1, 0);
    if (text.size() >= 2) move.from = chessCoordinateStringToPos(text.substr(0, 2));
    if (text.size() >= 4) move.dest = chessCoordinateStringToPos(text.substr(2, 2));
    if (text.size() >= 5) {
        char c = text[4];
        // Both "e7e8q" and "e7e8=q" are read as a queen promotion.
        if (c == '=' && text.size() >= 6) c = text[5];
        auto type = chessCharactorToPieceType(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        if (type >= 2 && type <= 7) move.promotion = type;
    }
    return move;
}

// ---- Obj ----

std::string ChessBoard::toString() const
{
    std::string s = getFen(false, false) + "\n";
    for (int sq = 0; sq < 64; sq++) {
        s += toString(pieces[static_cast<size_t>(sq)]) + " ";
        if ((sq & 7) == 7) {
            s += " ";
            s += static_cast<char>('8' - (sq >> 3));
            s += "\n";
        }
    }
    s += "a b c d e f g h  " + side2String(side, false) + "\n";
    s += "key: " + std::to_string(hashKey) + "\n";
    return s;
}

bool ChessBoard::isValid() const
{
    if (pieces.size() != 64) return false;
    // counts[side][type]
    int counts[2][7] = {};
    for (int sq = 0; sq < 64; sq++) {
        const auto& p = pieces[static_cast<size_t>(sq)];
        if (p.type == EMPTY) continue;
        // The type and side tests must come before the count below, which uses both as array
        // indexes.
        if (p.type < KING || p.type > PAWN) return false;
        if (p.side != Side::white && p.side != Side::black) return false;
        if (p.type == PAWN) {
            auto row = sq >> 3;
            if (row == 0 || row == 7) return false;
        }
        counts[static_cast<int>(p.side)][p.type]++;
    }

    if ((castleRights[0] || castleRights[1]) && !isValidCastleRights()) return false;

    if (enpassant > 0) {
        auto row = enpassant >> 3;
        // Row 2 is passed by a black pawn, now one row further down: for e6 = 20 it stands on e5 =
        // 28. Row 5 mirrors this for White: e3 = 44, pawn on e4 = 36.
        if (row == 2) {
            const auto& p = pieces[static_cast<size_t>(enpassant + 8)];
            if (p.type != PAWN || p.side != Side::black) return false;
        } else if (row == 5) {
            const auto& p = pieces[static_cast<size_t>(enpassant - 8)];
            if (p.type != PAWN || p.side != Side::white) return false;
        } else {
            return false;
        }
    }

    for (int s = 0; s < 2; s++) {
        const auto* c = counts[s];
        if (c[KING] != 1) return false;
        // Each limit is the starting number plus eight promotions, such as 1 + 8 queens or 2 + 8
        // rooks. The sum below catches mixes that pass singly, since a side has at most 15 pieces
        // besides its king.
        if (c[QUEEN] > 9 || c[ROOK] > 10 || c[BISHOP] > 10 || c[KNIGHT] > 10 || c[PAWN] > 8) return false;
        if (c[QUEEN] + c[ROOK] + c[BISHOP] + c[KNIGHT] + c[PAWN] > 15) return false;
    }
    return true;
}

// Returns an empty string for a playable position, otherwise the first problem found. The order
// matters: king counts and the side to move are settled before the check test at the end relies on
// them.
std::string ChessBoard::positionError() const
{
    if (pieces.size() != 64) return "not a chess board";
    int kings[2] = {0, 0};
    for (int sq = 0; sq < 64; sq++) {
        const auto& p = pieces[static_cast<size_t>(sq)];
        if (p.type == KING && (p.side == Side::white || p.side == Side::black)) kings[static_cast<int>(p.side)]++;
        if (p.type == PAWN && ((sq >> 3) == 0 || (sq >> 3) == 7)) return "a pawn on the first or last rank";
    }
    for (Side s : {Side::white, Side::black}) {
        const int n = kings[static_cast<int>(s)];
        if (n != 1) return (n == 0 ? "no " : std::to_string(n) + " ") + side2String(s, false) + (n == 0 ? " king" : " kings");
    }
    if ((castleRights[0] || castleRights[1]) && !isValidCastleRights())
        return "castle rights without their king and rook at home";
    if (!isValid()) return "too many pieces of a kind or an en-passant square without the pawn that passed it";
    if (side != Side::white && side != Side::black) return "no side to move";
    // The square a pawn has just passed: the rival's pawn stands in front
    // of it, and it and the square the pawn left are empty. A square the
    // side to move passed would change the key and every FEN written after.
    if (enpassant > 0) {
        const bool passedByBlack = (enpassant >> 3) == 2;
        // For e6 = 20 the pawn came from e7 = 12; for e3 = 44 it came from e2 = 52.
        const int origin = passedByBlack ? enpassant - 8 : enpassant + 8;
        // Black's double push leaves White to move and the reverse, so the passing side must
        // differ from the side to move.
        if (passedByBlack != (side == Side::white)) return "an en-passant square of the side to move's own pawn";
        if (pieces[static_cast<size_t>(enpassant)].type != EMPTY || pieces[static_cast<size_t>(origin)].type != EMPTY)
            return "an en-passant square no pawn has just passed";
    }
    // A side cannot end its own move in check, so such a position could not have arisen by legal
    // play.
    if (_isIncheck(xSide(side))) return "the side not to move is in check";
    return std::string();
}

// ---- material and transitions ----

int ChessBoard::materials() const
{
    static const int values[7] = {0, 0, 900, 500, 300, 300, 100};
    int mat[2] = {0, 0};
    for (const auto& p : pieces) {
        if (p.type <= EMPTY || p.type > PAWN) continue;
        if (p.side == Side::white) mat[1] += values[p.type];
        else if (p.side == Side::black) mat[0] += values[p.type];
    }
    return (mat[0] & 0xFFFF) | (mat[1] << 16);
}

// Lists the piece shifts that a move shows on the board: the move itself, then the rook's when it
// castled.
std::vector<Move> ChessBoard::getTransitionList(Hist hist) const
{
    std::vector<Move> list;
    list.emplace_back(hist.move.from, hist.move.dest, hist.move.promotion);
    if (hist.castled == 1 || hist.castled == 2) {
        // Black's home row is squares 0 to 7 and White's 56 to 63, so the king's start square
        // tells the side. White castling king side adds the rook move 63 to 61, h1 to f1.
        bool black = hist.move.from <= 32;
        int base = black ? 0 : 56;
        if (hist.castled == 1) list.emplace_back(base + 0, base + 3, 0);
        else list.emplace_back(base + 7, base + 5, 0);
    }
    return list;
}

}  // namespace quorvel
