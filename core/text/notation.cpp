// Move texts of the chess boards: coordinate, SAN and LAN writers and readers.
#include <cctype>
#include <cstring>

#include "core/base/helpers.h"
#include "core/board/chessboard.h"

namespace quorvel {

namespace {

char upperLetter(int type)
{
    static const char letters[] = ".KQRBNP";
    return type >= 0 && type <= PAWN ? letters[type] : '.';
}

// Promotion letter of a coordinate text (e7e8q, e7e8=Q): queen to pawn, else 0.
int coordinatePromotion(const std::string& text)
{
    if (text.size() < 5) return 0;
    char c = text[4];
    if (c == '=' && text.size() >= 6) c = text[5];
    int type = chessCharactorToPieceType(c);
    return type >= QUEEN && type <= PAWN ? type : 0;
}

// The square of a two-byte coordinate ("e4"), -1 for none.
inline int squareAt(const char* p)
{
    const char file = p[0], rank = p[1];
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return -1;
    return (file - 'a') + ('8' - rank) * 8;
}

// The piece type of a letter of either case, EMPTY for any other byte.
inline int pieceTypeOf(char c)
{
    switch (c) {
    case 'K': case 'k': return KING;
    case 'Q': case 'q': return QUEEN;
    case 'R': case 'r': return ROOK;
    case 'B': case 'b': return BISHOP;
    case 'N': case 'n': return KNIGHT;
    case 'P': case 'p': return PAWN;
    default: return EMPTY;
    }
}

// The SAN text of the last record's move, its candidates (other pieces of
// the same kind that reach dest) already known. Written into a small buffer
// and stored at once: this runs for every move read.
bool writeSan(ChessBoard& board, const int* reaching, int reachingCount)
{
    auto& hist = board.histList.back();
    const auto& piece = hist.move.piece;
    const int from = hist.move.from, dest = hist.move.dest;

    // A piece that could not legally have made the move (a pinned one)
    // needs no telling apart: Nf4, not Nhf4, beside a pinned knight. The
    // board shows the move made; the other piece's move instead is tried by
    // putting the mover back on its square and taking the other away.
    int candidates[8];
    int count = 0;
    if (reachingCount > 0) {
        const int king = board.kingSquare(piece.side);
        const Side rival = xSide(piece.side);
        const Piece moved = board.pieces[static_cast<size_t>(from)];
        board.pieces[static_cast<size_t>(from)] = piece;
        for (int i = 0; i < reachingCount && count < 8; ++i) {
            const int sq = reaching[i];
            const Piece other = board.pieces[static_cast<size_t>(sq)];
            board.pieces[static_cast<size_t>(sq)] = Piece::emptyPiece;
            if (king < 0 || !board.beAttacked(king, rival)) candidates[count++] = sq;
            board.pieces[static_cast<size_t>(sq)] = other;
        }
        board.pieces[static_cast<size_t>(from)] = moved;
    }

    char text[12];
    char* out = text;
    if (piece.type == KING && (hist.castled == 1 || hist.castled == 2)) {
        const char* castle = hist.castled == 1 ? "O-O-O" : "O-O";
        while (*castle) *out++ = *castle++;
    } else {
        if (piece.type != PAWN) *out++ = upperLetter(piece.type);
        if (count > 0) {
            bool sameFile = false, sameRank = false;
            for (int i = 0; i < count; ++i) {
                const int sq = candidates[i];
                if (board.getColumn(sq) == board.getColumn(from)) sameFile = true;
                if (board.getRank(sq) == board.getRank(from)) sameRank = true;
            }
            if (!sameFile) {
                *out++ = static_cast<char>('a' + board.getColumn(from));
            } else if (!sameRank) {
                *out++ = static_cast<char>('8' - board.getRank(from));
            } else {
                out = writeChessCoordinate(from, out);
            }
        }
        if (!hist.cap.isEmpty()) {
            if (out == text && piece.type == PAWN) *out++ = static_cast<char>('a' + board.getColumn(from));
            *out++ = 'x';
        }
        out = writeChessCoordinate(dest, out);
        if (hist.move.promotion != 0) {
            *out++ = '=';
            *out++ = upperLetter(hist.move.promotion);
        }
    }

    // A move made from the position of a waiting "+" has shown that mark right.
    board.mateMarkPending = -1;
    if (board.lastMoveGivesCheck()) {
        if (board.sanMateLater) {
            *out++ = '+';
            board.mateMarkPending = static_cast<int64_t>(board.histList.size()) - 1;
        } else {
            *out++ = board.hasLegalMove(board.side) ? '+' : '#';
        }
    }
    // Appending to the cleared text costs less than the general assign.
    hist.moveString.clear();
    hist.moveString.append(text, static_cast<size_t>(out - text));
    return true;
}

// The candidate squares of the quick SAN writer: the board already shows the
// move, so the square left still blocks a piece that stood behind the mover.
int lineCandidates(const ChessBoard& board, int from, int dest, const Piece& piece, bool straight, int* out)
{
    static const int straightSteps[4] = {8, -8, -1, 1};
    static const int diagonalSteps[4] = {9, 7, -9, -7};
    int n = 0;
    for (int step : straight ? straightSteps : diagonalSteps) {
        const bool right = step == 1 || step == 9 || step == -7;
        const bool left = step == -1 || step == 7 || step == -9;
        for (int sq = dest;;) {
            int col = sq & 7;
            if ((left && col == 0) || (right && col == 7)) break;
            sq += step;
            if (sq < 0 || sq > 63 || sq == from) break;
            const auto& p = board.pieces[static_cast<size_t>(sq)];
            if (p.isEmpty()) continue;
            if (p.type == piece.type && p.side == piece.side) out[n++] = sq;
            break;
        }
    }
    return n;
}

int knightCandidates(const ChessBoard& board, int dest, const Piece& piece, int* out)
{
    static const int rowSteps[8] = {-2, -2, -1, -1, 1, 1, 2, 2};
    static const int colSteps[8] = {-1, 1, -2, 2, -2, 2, -1, 1};
    int n = 0;
    const int row = dest >> 3, col = dest & 7;
    for (int i = 0; i < 8; i++) {
        int r = row + rowSteps[i], c = col + colSteps[i];
        if (r < 0 || r > 7 || c < 0 || c > 7) continue;
        int sq = r * 8 + c;
        const auto& p = board.pieces[static_cast<size_t>(sq)];
        if (p.type == KNIGHT && p.side == piece.side) out[n++] = sq;
    }
    return n;
}

int pawnCandidates(const ChessBoard& board, int from, int dest, const Piece& piece, const Piece& captured, int* out)
{
    int n = 0;
    auto pawnAt = [&](int sq) {
        if (sq < 0 || sq > 63) return false;
        const auto& p = board.pieces[static_cast<size_t>(sq)];
        return p.type == piece.type && p.side == piece.side;
    };
    auto emptyAt = [&](int sq) { return sq >= 0 && sq <= 63 && board.pieces[static_cast<size_t>(sq)].isEmpty(); };
    const int col = dest & 7;
    const int back = piece.side == Side::white ? 8 : -8;
    const bool doubleRow = piece.side == Side::white ? (dest >= 32 && dest <= 39) : (dest >= 24 && dest <= 31);
    if (pawnAt(dest + back)) {
        out[n++] = dest + back;
    } else if (emptyAt(dest + back) && doubleRow && from != dest + back && pawnAt(dest + 2 * back)) {
        out[n++] = dest + 2 * back;
    }
    if (!captured.isEmpty()) {
        if (col != 0 && pawnAt(dest + back - 1)) out[n++] = dest + back - 1;
        if (col != 7 && pawnAt(dest + back + 1)) out[n++] = dest + back + 1;
    }
    return n;
}

}  // namespace

// ---- coordinate texts ----

std::string Move::toCoordinateString(ChessVariant variant, const MoveFormat& format, bool mirror) const
{
    if (isChessFamily(variant)) {
        auto name = [mirror](int sq) {
            if (mirror && sq >= 0) sq = (sq & ~7) | (7 - (sq & 7));
            return chessPosToCoordinateString(sq);
        };
        auto s = name(from) + name(dest);
        if (promotion != 0) s += chessPieceType2Char(promotion);
        return s;
    }
    if (isXqFamily(variant)) {
        auto name = [mirror, &format](int sq) {
            if (mirror && sq >= 0) sq = sq - sq % 9 + (8 - sq % 9);
            return xqPosToCoordinateString(sq, format);
        };
        return name(from) + name(dest);
    }
    return std::string();
}

Move BoardCore::moveFromString_coordinate(const std::string& text, const MoveFormat& format) const
{
    if (text.size() < 4) return Move::illegalMove;
    int from = coordinateStringToPos(text, format);
    int dest = coordinateStringToPos(text.substr(2), format);
    if (!isPositionValid(from) || !isPositionValid(dest)) return Move::illegalMove;
    return Move(from, dest, coordinatePromotion(text));
}

std::vector<Move> ChessBoard::coordinateString2Moves(const std::string& text)
{
    std::string s = text;
    for (auto& c : s) {
        if (c == '.') c = ' ';
    }
    std::vector<Move> moves;
    for (const auto& word : splitString(s, ' ')) {
        if (std::isdigit(static_cast<unsigned char>(word[0]))) continue;   // move numbers, results
        moves.push_back(chessMoveFromCoordiateString(word));
    }
    return moves;
}

// ---- LAN ----

std::string BoardCore::toString_lan(const MoveFull& move, ChessVariant variant)
{
    std::string s;
    const bool chess = isChessFamily(variant);
    const int type = move.piece.type;
    if (type >= KING && type <= PAWN && !(chess && type == PAWN)) s += upperLetter(type);
    if (chess) {
        s += chessPosToCoordinateString(move.from) + chessPosToCoordinateString(move.dest);
    } else {
        s += xqPosToCoordinateString(move.from, moveFormat) + xqPosToCoordinateString(move.dest, moveFormat);
    }
    if (move.promotion != 0) {
        s += '=';
        s += chessPieceType2Char(move.promotion);
    }
    return s;
}

std::string ChessBoard::hist2String(const HistBasic& hist, Notation notation)
{
    const auto& m = hist.move;
    const bool squaresOk = m.from != m.dest && m.from >= 0 && m.dest >= 0;
    switch (notation) {
    case Notation::san:
        return hist.moveString;
    case Notation::lan: {
        const auto& p = m.piece;
        bool pieceOk = (p.side == Side::none && p.type == EMPTY)
            || ((p.side == Side::black || p.side == Side::white) && p.type >= 1 && p.type <= 8);
        return squaresOk && pieceOk ? toString_lan(m, ChessVariant::standard) : std::string();
    }
    default:
        return squaresOk ? moveString_coordinate(m) : std::string();
    }
}

// ---- SAN candidates ----

std::vector<int> ChessBoard::_attackByRook(int from, int dest, const Piece& piece) const
{
    int out[8];
    return std::vector<int>(out, out + lineCandidates(*this, from, dest, piece, true, out));
}

std::vector<int> ChessBoard::_attackByBishop(int from, int dest, const Piece& piece) const
{
    int out[8];
    return std::vector<int>(out, out + lineCandidates(*this, from, dest, piece, false, out));
}

std::vector<int> ChessBoard::_attackByQueen(int from, int dest, const Piece& piece) const
{
    int out[8];
    int n = lineCandidates(*this, from, dest, piece, true, out);
    n += lineCandidates(*this, from, dest, piece, false, out + n);
    return std::vector<int>(out, out + n);
}

std::vector<int> ChessBoard::_attackByKnight(int dest, const Piece& piece) const
{
    int out[8];
    return std::vector<int>(out, out + knightCandidates(*this, dest, piece, out));
}

std::vector<int> ChessBoard::_attackByPawn(int from, int dest, const Piece& piece, const Piece& captured) const
{
    int out[8];
    return std::vector<int>(out, out + pawnCandidates(*this, from, dest, piece, captured, out));
}

// ---- SAN writers ----

bool ChessBoard::createSanStringForLastMove(const MoveFormat&)
{
    if (histList.empty()) return false;
    const auto& hist = histList.back();
    const auto piece = hist.move.piece;
    if (piece.type == EMPTY) return false;
    const int from = hist.move.from, dest = hist.move.dest;

    int candidates[8];
    int n = 0;
    switch (piece.type) {
    case QUEEN:
        n = lineCandidates(*this, from, dest, piece, true, candidates);
        n += lineCandidates(*this, from, dest, piece, false, candidates + n);
        break;
    case ROOK: n = lineCandidates(*this, from, dest, piece, true, candidates); break;
    case BISHOP: n = lineCandidates(*this, from, dest, piece, false, candidates); break;
    case KNIGHT: n = knightCandidates(*this, dest, piece, candidates); break;
    case PAWN: n = pawnCandidates(*this, from, dest, piece, hist.cap, candidates); break;
    default: break;
    }
    return writeSan(*this, candidates, n);
}

bool ChessBoard::createStringForLastMove(const std::vector<MoveFull>& moves)
{
    if (histList.empty()) return false;
    const auto& hist = histList.back();
    const auto piece = hist.move.piece;
    if (piece.type == EMPTY) return false;

    std::vector<int> candidates;
    if (piece.type != KING) {
        for (const auto& m : moves) {
            if (m.dest != hist.move.dest || m.from == hist.move.from) continue;
            if (pieces[static_cast<size_t>(m.from)].type != piece.type) continue;
            candidates.push_back(m.from);
        }
    }
    return writeSan(*this, candidates.data(), static_cast<int>(candidates.size()));
}

bool ChessBoard::writeSanForLastMove(const int* candidates, int count)
{
    if (histList.empty() || histList.back().move.piece.type == EMPTY) return false;
    return writeSan(*this, candidates, count);
}

void ChessBoard::settleMateMark()
{
    const int64_t at = mateMarkPending;
    mateMarkPending = -1;
    if (at < 0 || at + 1 != static_cast<int64_t>(histList.size())) return;
    std::string& text = histList.back().moveString;
    if (!text.empty() && text.back() == '+' && !hasLegalMove(side)) text.back() = '#';
}

// ---- SAN reader ----

// What the SAN reader keeps of each byte of a word: capture, check and
// comment marks are dropped (0), dots and bytes outside printable ASCII
// become spaces.
namespace {
struct SanBytes {
    char of[256] = {};
    constexpr SanBytes()
    {
        for (int c = 0; c < 256; ++c) of[c] = (c == '.' || c < 0x20 || c > 0x7F) ? ' ' : static_cast<char>(c);
        for (char c : {'!', '#', '*', '+', '-', '?', 'x'}) of[static_cast<unsigned char>(c)] = 0;
    }
};
constexpr SanBytes kSanBytes;
}  // namespace

// Chess coordinates take no format: the squares are read directly.
Move ChessBoard::moveFromString_san(const std::string& text, const MoveFormat& format)
{
    return moveFromSan(text.data(), text.size(), format);
}

Move ChessBoard::moveFromSan(const char* text, size_t textSize, const MoveFormat&)
{
    // An en-passant capture may carry its old mark glued on: exd6e.p.
    if (textSize > 4 && std::memcmp(text + textSize - 4, "e.p.", 4) == 0) {
        textSize -= 4;
        while (textSize > 0 && text[textSize - 1] == ' ') --textSize;
    }
    if (textSize < 2) return Move::illegalMove;

    // The mate forms are what the writer gives for a mating castling move;
    // marks glued on (O-O!?) and the zero spellings with their check signs
    // are read as well.
    if (text[0] == 'O' || text[0] == '0') {
        size_t bare = textSize;
        while (bare > 0 && (text[bare - 1] == '!' || text[bare - 1] == '?')) --bare;
        if (bare > 0 && (text[bare - 1] == '+' || text[bare - 1] == '#')) --bare;
        static const char* const castlings[] = {"O-O", "0-0", "O-O-O", "0-0-0"};
        for (auto c : castlings) {
            if (std::strlen(c) == bare && std::memcmp(c, text, bare) == 0)
                return moveFromString_castling(std::string(text, bare), side);
        }
    }

    // The text without its capture, check and comment marks, in a buffer
    // of its own (a string only for a text longer than any move).
    constexpr size_t kSmall = 32;
    if (textSize >= kSmall) {
        std::string kept;
        kept.reserve(textSize);
        for (size_t k = 0; k < textSize; ++k)
            if (const char c = kSanBytes.of[static_cast<unsigned char>(text[k])]) kept += c;
        return sanFromKept(kept.data(), kept.size(), static_cast<const char*>(std::memchr(kept.data(), '=', kept.size())));
    }
    char kept[kSmall];
    size_t size = 0;
    const char* eq = nullptr;
    for (size_t k = 0; k < textSize; ++k) {
        const char c = kSanBytes.of[static_cast<unsigned char>(text[k])];
        if (!c) continue;
        if (c == '=' && !eq) eq = kept + size;
        kept[size++] = c;
    }
    return sanFromKept(kept, size, eq);
}

Move ChessBoard::sanFromKept(const char* s, size_t size, const char* eq)
{
    int promotion = 0;
    if (eq) {
        const size_t at = static_cast<size_t>(eq - s);
        if (at + 1 >= size) return Move::illegalMove;
        int type = pieceTypeOf(s[at + 1]);
        if (type < QUEEN || type > PAWN) return Move::illegalMove;
        size = at;
        if (size < 2) return Move::illegalMove;
        promotion = type;
    } else if (size >= 3 && (s[size - 2] == '8' || s[size - 2] == '1')) {
        // Written without its "=" (e8Q, exd8N), as some programs do.
        const int type = pieceTypeOf(s[size - 1]);
        if (type >= QUEEN && type <= KNIGHT) {
            promotion = type;
            --size;
        }
    }
    if (size < 2) return Move::illegalMove;

    const int dest = squareAt(s + size - 2);
    if (dest < 0) return Move::illegalMove;

    int type = PAWN;
    int rowHint = -1, fileHint = -1;
    if (size >= 3) {
        size_t start = 0;
        if (s[0] >= 'A' && s[0] <= 'Z') {
            type = pieceTypeOf(s[0]);
            if (type < KING || type > PAWN) return Move::illegalMove;
            start = 1;
        }
        const size_t qualifier = size - 2 - start;
        if (qualifier == 2) {
            int sq = squareAt(s + start);
            if (sq >= 0) {
                // A named piece must be the one on its square: Bg1f3 is no knight's move.
                const Piece& p = pieces[static_cast<size_t>(sq)];
                if (start == 1 && (p.type != type || p.side != side)) return Move::illegalMove;
                return Move(sq, dest, promotion);
            }
        } else if (qualifier > 0) {
            char q = s[start];
            if (q >= '1' && q <= '8') rowHint = 8 - (q - '0');
            else if (q >= 'a' && q <= 'z') fileHint = q - 'a';
        }
    }

    if (type == KING) return kingFromSan(dest, promotion, rowHint, fileHint);

    // The pieces of the type that reach dest, in generation order, then the hint.
    // They are written straight into what the make after this looks at.
    const int* reaching = reachSeen.squares;
    int count = 0;
    reachSeen.dest = -1;
    if (promotionFits(type, dest, promotion)) {
        count = reachingSquares(type, side, dest, reachSeen.squares);
        reachSeen.key = hashKey;
        reachSeen.plies = histList.size();
        reachSeen.type = type;
        reachSeen.dest = dest;
        reachSeen.count = count;
    }
    int candidates[8];
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const int sq = reaching[i];
        if (rowHint >= 0 && (sq >> 3) != rowHint) continue;
        if (fileHint >= 0 && (sq & 7) != fileHint) continue;
        candidates[n++] = sq;
    }
    if (n == 0) return Move::illegalMove;
    int chosen = candidates[n - 1];
    if (n > 1) {
        // Pins decide between pieces the text does not tell apart; when two
        // of them could make the move the text names neither.
        int legal = 0;
        for (int i = 0; i < n; ++i) {
            if (moveKeepsKingSafe(MoveFull(candidates[i], dest, promotion, pieces[static_cast<size_t>(candidates[i])]))) {
                if (legal == 0) chosen = candidates[i];
                if (legal == 0 || candidates[i] != chosen) ++legal;
            }
        }
        if (legal > 1) return Move::illegalMove;
    }
    return Move(chosen, dest, promotion);
}

Move ChessBoard::kingFromSan(int dest, int promotion, int rowHint, int fileHint)
{
    if (promotion != 0) return Move::illegalMove;
    int candidates[8];
    int n = 0;
    // A sound reading has the one king to look at.
    const int only = readingOneKingEach ? kingSquare(side) : -1;
    for (int sq = only >= 0 ? only : 0; sq < (only >= 0 ? only + 1 : 64) && n < 8; ++sq) {
        const Piece& p = pieces[static_cast<size_t>(sq)];
        if (p.type != KING || p.side != side || sq == dest) continue;
        if (rowHint >= 0 && getRank(sq) != rowHint) continue;
        if (fileHint >= 0 && getColumn(sq) != fileHint) continue;
        if (kingReaches(sq, dest)) candidates[n++] = sq;
    }
    if (n == 0) return Move::illegalMove;
    int chosen = candidates[n - 1];
    if (n > 1) {
        for (int i = 0; i < n; ++i) {
            if (kingStepSafe(candidates[i], dest)) {
                chosen = candidates[i];
                break;
            }
        }
    }
    return Move(chosen, dest, 0);
}

}  // namespace quorvel
