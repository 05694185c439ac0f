// FEN reading and writing, castle rights, piece letters and coordinate texts.
#include <cctype>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "core/base/helpers.h"
#include "core/base/leadingpieces.h"
#include "core/board/chessboard.h"

namespace quorvel {

namespace {

// The leading decimal number of a text; false when there is none.
bool leadingNumber(std::string_view text, long& value)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        i++;
    }
    // A digit must follow the optional sign; "-" alone gives false and leaves value untouched.
    // Text after the digits is ignored, so "12;" reads as 12.
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    long v = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); i++) {
        v = v * 10 + (text[i] - '0');
        // Stopping here also keeps v from overflowing: it is at most 1000000 before a step and so
        // at most 10000009 after it.
        if (v > 1000000) break;   // far beyond any usable counter
    }
    value = negative ? -v : v;
    return true;
}

// The operand of an EPD operation ("fmvn 12;" gives "12"): the text after
// the opcode standing as a word of its own outside a quoted string; empty
// when it is not there.
std::string_view epdOperand(std::string_view text, std::string_view opcode)
{
    bool quoted = false;
    for (size_t at = 0; at < text.size(); at++) {
        // The state is switched before the comparison, so words inside a quoted comment cannot
        // pass for an opcode.
        if (text[at] == '"') quoted = !quoted;
        if (quoted || text.compare(at, opcode.size(), opcode) != 0) continue;
        const size_t end = at + opcode.size();
        const bool wordStart = at == 0 || text[at - 1] == ' ' || text[at - 1] == ';' || text[at - 1] == '\t';
        // A blank must follow the opcode, so a longer word that merely begins with it does not
        // match, nor does an opcode closed at once by a semicolon.
        if (!wordStart || end >= text.size() || (text[end] != ' ' && text[end] != '\t')) continue;
        const size_t operand = text.find_first_not_of(" \t", end);
        // The operand runs on to the end of the text, not to the semicolon; the callers read only
        // its leading number. It is a view and lives no longer than the text.
        return operand == std::string_view::npos ? std::string_view() : text.substr(operand);
    }
    return {};
}

}  // namespace

// ---- reading ----

namespace {

// What reading the standard start position leaves on a chess board.
struct StandardStart {
    std::vector<Piece> pieces;
    Side side;
    int8_t castleRights[2];
    uint64_t hashKey;
};

// Reads any FEN onto the board (an empty one: the variant's start).
// Every PV an engine sends is read from its FEN: the text is read in place.
void readFen(ChessBoard& board, const std::string& fen)
{
    // Everything a former game left behind is reset first, since a short FEN fills only some of
    // the fields below.
    board.pieces.assign(64, Piece::emptyPiece);
    board.histList.clear();
    board.result.reset();
    board.quietCnt = 0;

    std::string_view text = fen;
    bool fromStart = fen.empty();

    static const std::string standardOrigin = getOriginFen(ChessVariant::standard);
    // Declared outside the block because text may go on viewing this string after the block has
    // ended.
    std::string otherOrigin;
    // Chess960 has no single start position, so an empty FEN is not replaced here;
    // ChessBoard960::_newGame picks one before it comes to this point.
    if (board.variant != ChessVariant::chess960) {
        const std::string& origin = board.variant == ChessVariant::standard
            ? standardOrigin : (otherOrigin = getOriginFen(board.variant));
        if (text.empty()) {
            text = origin;
        } else if (!origin.empty() && text.compare(0, origin.size(), origin) == 0) {
            fromStart = true;
        }
    }

    // These are the values that stay when the FEN lacks the field: no side to move, no rights, no
    // en-passant square and move number 1.
    board.side = Side::none;
    board.status = 0;
    board.enpassant = -1;
    board.setFenCastleRights_clear();
    board.startFullMove = 1;

    // Tabs and other white space inside a field are trimmed; a field made
    // of white space only is dropped.
    std::string_view fields[6];
    const size_t fieldCount = leadingPieces(text, fields, 6);

    if (fieldCount > 0) {
        // Squares count from a8 = 0 along each rank to h1 = 63, so the slashes carry no
        // information. In "r3k2r" the rook takes 0, the 3 moves on to 4 for the king, and the 2
        // leads to 7 for the other rook.
        int sq = 0;
        for (char c : fields[0]) {
            if (c == '/') continue;
            if (c >= '0' && c <= '8') {
                sq += c - '0';
                continue;
            }
            bool white = std::isupper(static_cast<unsigned char>(c)) != 0;
            auto lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            auto type = board.charactorToPieceType(lower);
            if (type > EMPTY && sq >= 0 && sq < 64) {
                board.pieces[static_cast<size_t>(sq)] = Piece(type, white ? Side::white : Side::black, 0);
            }
            // An unknown letter still uses up a square, so the pieces after it keep their places.
            // Pieces past square 63 are dropped by the range test above.
            sq++;
        }
    }

    // Anything that does not begin with 'w' counts as black.
    if (fieldCount > 1) board.side = fields[1][0] == 'w' ? Side::white : Side::black;
    // The castle field can be read only now, after the placement, because the rights are granted
    // by looking at the kings and rooks on the board.
    if (fieldCount > 2 && fields[2] != "-") board.setFenCastleRights(std::string(fields[2]));

    if (fieldCount >= 4) {
        if (fields[3].size() >= 2) {
            auto sq = board.coordinateStringToPos(std::string(fields[3]), moveFormat);
            // Any square of the board is accepted here; _setFenComplete then drops those on the
            // wrong ranks.
            if (sq >= 0 && sq < 64) board.enpassant = sq;
        }
        long n = 0;
        // An EPD line gives its counters as operations ("hmvc 3; fmvn 12;"):
        // its number fields would read the half-move count as the move number.
        const bool epd = fieldCount > 4 && !leadingNumber(fields[4], n);
        const std::string_view quietField = epd ? epdOperand(text, "hmvc") : fieldCount > 4 ? fields[4] : std::string_view();
        const std::string_view fullField = epd ? epdOperand(text, "fmvn") : fieldCount > 5 ? fields[5] : std::string_view();
        // Past 100 the fifty moves may be claimed at once; the count is kept as written.
        if (leadingNumber(quietField, n) && n >= 0 && n <= kMaxFenHalfMoves) board.quietCnt = static_cast<int32_t>(n);
        if (leadingNumber(fullField, n) && n >= 1 && n <= kMaxFenMoveNumber) board.startFullMove = static_cast<int32_t>(n);
    }

    // Comes after all fields are read, since it settles the en-passant square and computes the key
    // from the finished position.
    board._setFenComplete();

    if (fromStart) {
        // An empty startFen stands for the variant's own start position.
        board.startFen.clear();
    } else {
        // The text is written anew from the board, so it shows what was understood and not the
        // spelling that came in.
        board.startFen = board.getFen(false, false);
    }
}

}  // namespace

void ChessBoard::_setFen(const std::string& fen)
{
    // Nearly every game read starts from the standard position: it is read
    // once and then copied. A board of another kind reads it as any FEN.
    if (variant == ChessVariant::standard && typeid(*this) == typeid(ChessBoard)) {
        static const std::string origin = getOriginFen(ChessVariant::standard);
        if (fen.empty() || fen == origin) {
            static const StandardStart start = [] {
                ChessBoard board(ChessVariant::standard);
                // This calls readFen and not _setFen, which would come back to the static that is
                // just being initialised.
                readFen(board, origin);
                // The values follow the order of the struct's members, with the two castle rights
                // filling one array; a new member must be added at the same place in both.
                return StandardStart{board.pieces, board.side, board.castleRights[0], board.castleRights[1],
                                     board.hashKey};
            }();
            // The copy has to set each field that readFen sets, or a board used before would keep
            // a value from its last game. A field added there belongs here as well.
            pieces = start.pieces;
            histList.clear();
            result.reset();
            quietCnt = 0;
            startFen.clear();
            side = start.side;
            status = 0;
            enpassant = -1;
            castleRights[0] = start.castleRights[0];
            castleRights[1] = start.castleRights[1];
            startFullMove = 1;
            hashKey = start.hashKey;
            return;
        }
    }
    readFen(*this, fen);
}

void ChessBoard::_setFenComplete()
{
    // A pawn's double step passes only over rank 6, squares 16 to 23, or rank 3, squares 40 to 47.
    // So e3 = 44 is kept and e4 = 36 becomes -1. This comes before the key is computed, so that
    // the key matches the square kept.
    if (!((enpassant >= 16 && enpassant <= 23) || (enpassant >= 40 && enpassant <= 47))) enpassant = -1;
    setupPieceIndexes();
    hashKey = initHashKey();
}

bool ChessBoard::isFenValid(const std::string& fen) const
{
    return isChessFenValid(fen);
}

// A tolerant test that looks at the placement alone, apart from the minimum length; fenTextError
// is the strict one, which also judges the other fields.
bool ChessBoard::isChessFenValid(const std::string& fen)
{
    if (fen.size() < 10) return false;
    auto fields = splitString(fen, ' ');
    if (fields.empty()) return false;

    int squares = 0, unknown = 0, whiteKings = 0, blackKings = 0;
    for (char c : fields[0]) {
        if (c == '/') continue;
        if (c >= '0' && c <= '8') {
            squares += c - '0';
            continue;
        }
        // Letters count as one square each, known or not, just as readFen advances over them.
        squares++;
        bool white = std::isupper(static_cast<unsigned char>(c)) != 0;
        auto type = chessCharactorToPieceType(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        if (type == EMPTY) {
            unknown++;
        } else if (type == KING) {
            if (white) whiteKings++;
            else blackKings++;
        }
    }
    // Up to 13 squares may be missing and two letters unknown, but there must be exactly one king
    // of each colour. "8/8/8/4k3/8/8/8/4K3" adds up to 64 squares and passes.
    return squares >= 51 && squares <= 64 && unknown <= 2 && whiteKings == 1 && blackKings == 1;
}

// Returns an empty string for a well-formed FEN, otherwise a phrase naming the first problem,
// meant to be set into a message.
std::string ChessBoard::fenTextError(const std::string& fen) const
{
    // One slot more than a FEN has fields, so that a seventh field shows up in the count.
    std::string_view fields[7];
    const size_t count = leadingPieces(fen, fields, 7);
    if (count == 0) return "an empty FEN";
    if (count > 6) return "more than six FEN fields";

    int ranks = 1, squares = 0;
    for (char c : fields[0]) {
        if (c == '/') {
            // Ranks are written from 8 down to 1, so the first one read, with ranks = 1, is
            // reported as rank 8.
            if (squares != 8) return "rank " + std::to_string(9 - ranks) + " of " + std::to_string(squares) + " squares";
            ranks++;
            squares = 0;
        } else if (c >= '1' && c <= '8') {
            squares += c - '0';
        } else if (chessCharactorToPieceType(static_cast<char>(std::tolower(static_cast<unsigned char>(c)))) != EMPTY) {
            squares++;
        } else {
            return std::string("the piece letter '") + c + "'";
        }
    }
    // The rank count is tested first, which makes the rank checked next surely rank 1; no slash
    // follows it, so the loop has not judged it.
    if (ranks != 8) return std::to_string(ranks) + " ranks";
    if (squares != 8) return "rank 1 of " + std::to_string(squares) + " squares";

    // The placement and the side to move are required; the fields after them are checked only when
    // present.
    if (count < 2) return "no side to move";
    if (fields[1] != "w" && fields[1] != "b") return "the side to move '" + std::string(fields[1]) + "'";

    if (count > 2 && fields[2] != "-") {
        // Standard chess reads KQkq; the other boards file letters too.
        const bool files = variant != ChessVariant::standard;
        std::string seen;
        for (char c : fields[2]) {
            const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const bool letter = c == 'K' || c == 'Q' || c == 'k' || c == 'q' || (files && lower >= 'a' && lower <= 'h');
            // Each letter may appear once. The comparison heeds case, so "Kk" is accepted and "KK"
            // is not.
            if (!letter || seen.find(c) != std::string::npos)
                return "the castling field '" + std::string(fields[2]) + "'";
            seen += c;
        }
    }
    if (count > 3 && fields[3] != "-") {
        const auto& f = fields[3];
        // These are the same two ranks that _setFenComplete keeps.
        if (f.size() != 2 || f[0] < 'a' || f[0] > 'h' || (f[1] != '3' && f[1] != '6'))
            return "the en-passant field '" + std::string(f) + "'";
    }
    // Counters the board cannot keep would be written back as others.
    for (size_t i = 4; i < count; i++) {
        std::string problem = fenCounterError(i, fields[i]);
        if (!problem.empty()) return problem;
    }
    return std::string();
}

std::string fenCounterError(size_t index, std::string_view field)
{
    if (index != 4 && index != 5) return std::string();
    // At most six digits are let through, so std::stol can neither fail nor overflow. Signs,
    // letters and longer numbers become -1, which both range tests below refuse: "3" gives 3,
    // while "-3" and "1234567" give -1.
    const bool digits =
        !field.empty() && field.size() <= 6 && field.find_first_not_of("0123456789") == std::string_view::npos;
    const long n = digits ? std::stol(std::string(field)) : -1;
    if (index == 4 && (n < 0 || n > kMaxFenHalfMoves)) return "a half-move clock of " + std::string(field);
    if (index == 5 && (n < 0 || n > kMaxFenMoveNumber)) return "a move number of " + std::string(field);
    return std::string();
}

// ---- castle rights ----

void ChessBoard::setFenCastleRights_clear()
{
    // The king and rook columns are left alone here; the Chess960 board resets them in its own
    // override.
    castleRights[0] = castleRights[1] = 0;
}

void ChessBoard::setFenCastleRights(const std::string& text)
{
    // Reads the board, so the pieces must be placed before the rights are set.
    auto is = [this](int sq, int type, Side s) {
        const auto& p = pieces[static_cast<size_t>(sq)];
        return p.type == type && p.side == s;
    };
    for (char c : text) {
        switch (c) {
        case 'K':
            // A right is granted only with king and rook on their standard squares, here e1 = 60
            // and h1 = 63. If the rook is missing from h1, "KQkq" yields no more than Qkq.
            if (is(60, KING, Side::white) && is(63, ROOK, Side::white)) castleRights[1] |= CastleKingSide;
            break;
        case 'Q':
            if (is(60, KING, Side::white) && is(56, ROOK, Side::white)) castleRights[1] |= CastleQueenSide;
            break;
        case 'k':
            if (is(4, KING, Side::black) && is(7, ROOK, Side::black)) castleRights[0] |= CastleKingSide;
            break;
        case 'q':
            if (is(4, KING, Side::black) && is(0, ROOK, Side::black)) castleRights[0] |= CastleQueenSide;
            break;
        default:
            break;
        }
    }
}

std::string ChessBoard::getFenCastleRights() const
{
    if (castleRights[0] == 0 && castleRights[1] == 0) return "-";
    std::string s;
    // Index 1 is white and index 0 black, hence the reversed order to get the usual KQkq.
    if (castleRights[1] & CastleKingSide) s += 'K';
    if (castleRights[1] & CastleQueenSide) s += 'Q';
    if (castleRights[0] & CastleKingSide) s += 'k';
    if (castleRights[0] & CastleQueenSide) s += 'q';
    return s;
}

bool ChessBoard::isValidCastleRights() const
{
    for (int s = 0; s < 2; s++) {
        // A side without rights puts no demand on its pieces.
        if (castleRights[s] == 0) continue;
        auto sd = static_cast<Side>(s);
        int base = s == 0 ? 0 : 56;
        auto at = [&](int col, int type) {
            // An unset column of -1 is refused before it can become an index.
            if (col < 0 || col > 7) return false;
            const auto& p = pieces[static_cast<size_t>(base + col)];
            return p.type == type && p.side == sd;
        };
        // With white's king-side right and the columns 4 and 7, a white king must stand on 60 and
        // a white rook on 63.
        if (!at(kingColumn, KING)) return false;
        if ((castleRights[s] & CastleQueenSide) && !at(queenRookColumn, ROOK)) return false;
        if ((castleRights[s] & CastleKingSide) && !at(kingRookColumn, ROOK)) return false;
    }
    return true;
}

bool ChessBoard::enpassantCapturerNextTo(int square) const
{
    auto col = square & 7;
    auto pawnAt = [this](int sq, Side s) {
        const auto& p = pieces[static_cast<size_t>(sq)];
        return p.type == PAWN && p.side == s;
    };
    // For a target on rank 6 the capturing white pawns stand one rank lower: for e6 = 20 they are
    // on d5 = 27 and f5 = 29. The column tests stop a wrap over the edge, as a6 = 16 plus 7 would
    // be h6.
    if ((square >> 3) == 2) {
        return (col != 0 && pawnAt(square + 7, Side::white)) || (col != 7 && pawnAt(square + 9, Side::white));
    }
    // Any other square is treated as on rank 3, where black pawns capture from above: for e3 = 44
    // they stand on d4 = 35 and f4 = 37. The lower bounds keep the index from going negative.
    return (col != 0 && square >= 9 && pawnAt(square - 9, Side::black))
        || (col != 7 && square >= 7 && pawnAt(square - 7, Side::black));
}

bool ChessBoard::canRivalCaptureEnpassant() const
{
    // Shuts out the -1 that means no en-passant square, before the helper uses it as an index.
    if (enpassant < 1 || enpassant > 63) return false;
    return enpassantCapturerNextTo(enpassant);
}

// ---- writing ----

std::string ChessBoard::getFen(bool enpassantCheck, int halfMoves, int fullMoves, bool mirror,
                               const MoveFormat& format) const
{
    // The placement goes into one buffer, a letter at a time: an engine's
    // every search line asks for the FEN of its position.
    char placement[72];
    // At most 64 squares and 7 slashes are written, 71 characters, so the buffer suffices. It has
    // no closing zero; n carries the length.
    size_t n = 0;
    const int step = mirror ? -1 : 1;
    for (int row = 0; row < 8; row++) {
        int empty = 0;
        // A mirrored row is read from file h back to file a; the ranks keep their order.
        const Piece* p = &pieces[static_cast<size_t>(row * 8 + (mirror ? 7 : 0))];
        for (int k = 0; k < 8; k++, p += step) {
            const auto type = static_cast<unsigned>(p->type);
            if (type == EMPTY) {
                empty++;
                continue;
            }
            if (empty) {
                placement[n++] = static_cast<char>('0' + empty);
                empty = 0;
            }
            const char letter = chessPieceType2Char(static_cast<int>(type));
            placement[n++] = p->side == Side::white ? static_cast<char>(std::toupper(static_cast<unsigned char>(letter)))
                                                    : letter;
        }
        // A run of empty squares ends with the row and must be written before the slash, as the 3
        // in "4K3".
        if (empty) placement[n++] = static_cast<char>('0' + empty);
        if (row < 7) placement[n++] = '/';
    }
    std::string s;
    s.reserve(90);
    s.append(placement, n);
    // A side that is not white is written as b, Side::none included.
    s += side == Side::white ? " w " : " b ";
    s += getFenCastleRights();
    s += ' ';
    // With enpassantCheck the square is named only if a rival pawn stands ready to capture there;
    // otherwise any stored square is written.
    if (enpassant > 0 && (!enpassantCheck || canRivalCaptureEnpassant())) {
        s += posToCoordinateString(enpassant, format);
    } else {
        s += '-';
    }
    // A negative counter leaves both out and gives a FEN of four fields.
    if (halfMoves >= 0 && fullMoves >= 0) {
        s += ' ';
        s += std::to_string(halfMoves);
        s += ' ';
        s += std::to_string(fullMoves);
    }
    return s;
}

// ---- piece letters and coordinate texts ----

std::string ChessBoard::chessPiece2String(const Piece& piece, bool lowerCase)
{
    auto c = chessPieceType2Char(piece.type);
    if (piece.side == Side::white && !lowerCase) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return std::string(1, c);
}

std::string ChessBoard::piece2String(const Piece& piece, bool lowerCase) const
{
    return chessPiece2String(piece, lowerCase);
}

std::string ChessBoard::toString(const Piece& piece) const
{
    if (piece.type == EMPTY) return ".";
    return chessPiece2String(piece, false);
}

std::string ChessBoard::moveString_coordinate(const Move& move)
{
    // Written in place: every position command and PV writes its moves so.
    char text[5];
    // The inner call writes the start square and returns the position behind it, where the outer
    // call goes on with the destination.
    char* end = writeChessCoordinate(move.dest, writeChessCoordinate(move.from, text));
    // The range test relies on the promotion pieces having adjoining type numbers from QUEEN to
    // KNIGHT. From 12 to 4 with a queen gives "e7e8q", which fills all five places; values outside
    // the range add no letter.
    if (move.promotion >= QUEEN && move.promotion <= KNIGHT) *end++ = chessPieceType2Char(move.promotion);
    return std::string(text, end);
}

std::string ChessBoard::toString(const MoveFull& move, const MoveFormat& format) const
{
    // The cast picks the overload for Move; without it this method would call itself without end.
    return toString(static_cast<const Move&>(move), format);
}

std::string ChessBoard::toString(const Move& move, const MoveFormat&) const
{
    return moveString_coordinate(move);
}

std::string ChessBoard::toString_traditional(const MoveFull& move, Notation, const MoveFormat& format) const
{
    // The notation is not used here: plain chess answers with the coordinate text.
    return toString(move, format);
}

int ChessBoard::charactorToPieceType(char c) const
{
    return chessCharactorToPieceType(c);
}

char ChessBoard::pieceType2Char(int type) const
{
    return chessPieceType2Char(type);
}

Move ChessBoard::moveFromString_castling(const std::string& text, Side s) const
{
    bool black = s == Side::black;
    int from = black ? 4 : 60;
    // Standard castling is given as the king's step of two files, e1 = 60 to g1 = 62 or c1 = 58,
    // with texts shorter than five characters meaning the king side. The board is not consulted,
    // so the move still has to be checked for legality.
    int dest = text.size() < 5 ? (black ? 6 : 62) : (black ? 2 : 58);
    return Move(from, dest, 0);
}

}  // namespace quorvel
