// Move texts of the chess boards: coordinate, SAN and LAN writers and readers.
#include <cctype>

#include "core/base/helpers.h"
#include "core/board/chessboard.h"

namespace quorvel {

namespace {

char upperLetter(int type)
{
    return static_cast<char>(std::toupper(static_cast<unsigned char>(chessPieceType2Char(type))));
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

// Steps 3 to 8 of both SAN writers: the last record's move with its
// candidates (other pieces of the same kind that reach dest) already known.
bool writeSan(ChessBoard& board, const std::vector<int>& candidates, const MoveFormat& format)
{
    auto& hist = board.histList.back();
    const auto& piece = hist.move.piece;
    const int from = hist.move.from, dest = hist.move.dest;

    std::string text;
    if (piece.type == KING && (hist.castled == 1 || hist.castled == 2)) {
        text = hist.castled == 1 ? "O-O-O" : "O-O";
    } else {
        if (piece.type != PAWN) text += upperLetter(piece.type);
        if (!candidates.empty()) {
            bool sameFile = false, sameRank = false;
            for (auto sq : candidates) {
                if (board.getColumn(sq) == board.getColumn(from)) sameFile = true;
                if (board.getRank(sq) == board.getRank(from)) sameRank = true;
            }
            if (!sameFile) {
                text += static_cast<char>('a' + board.getColumn(from));
            } else if (!sameRank) {
                text += std::to_string(8 - board.getRank(from));
            } else {
                text += board.posToCoordinateString(from, format);
            }
        }
        if (!hist.cap.isEmpty()) {
            if (text.empty() && piece.type == PAWN) text += static_cast<char>('a' + board.getColumn(from));
            text += 'x';
        }
        text += board.posToCoordinateString(dest, format);
        if (hist.move.promotion != 0) {
            text += '=';
            text += upperLetter(hist.move.promotion);
        }
    }

    if (board._isIncheck(board.side)) {
        std::vector<MoveFull> replies;
        board._genLegalOnly(replies, board.side);
        text += replies.empty() ? '#' : '+';
    }
    hist.moveString = text;
    return true;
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
    std::vector<int> list;
    static const int steps[4] = {8, -8, -1, 1};
    for (int step : steps) {
        for (int sq = dest;;) {
            int col = sq & 7;
            if ((step == -1 && col == 0) || (step == 1 && col == 7)) break;
            sq += step;
            if (sq < 0 || sq > 63 || sq == from) break;
            const auto& p = pieces[static_cast<size_t>(sq)];
            if (p.isEmpty()) continue;
            if (p.type == piece.type && p.side == piece.side) list.push_back(sq);
            break;
        }
    }
    return list;
}

std::vector<int> ChessBoard::_attackByBishop(int from, int dest, const Piece& piece) const
{
    std::vector<int> list;
    static const int steps[4] = {9, 7, -9, -7};
    for (int step : steps) {
        const bool right = step == 9 || step == -7;
        for (int sq = dest;;) {
            int col = sq & 7;
            if ((right && col == 7) || (!right && col == 0)) break;
            sq += step;
            if (sq < 0 || sq > 63 || sq == from) break;
            const auto& p = pieces[static_cast<size_t>(sq)];
            if (p.isEmpty()) continue;
            if (p.type == piece.type && p.side == piece.side) list.push_back(sq);
            break;
        }
    }
    return list;
}

std::vector<int> ChessBoard::_attackByQueen(int from, int dest, const Piece& piece) const
{
    auto list = _attackByRook(from, dest, piece);
    auto diagonal = _attackByBishop(from, dest, piece);
    list.insert(list.end(), diagonal.begin(), diagonal.end());
    return list;
}

std::vector<int> ChessBoard::_attackByKnight(int dest, const Piece& piece) const
{
    static const int rowSteps[8] = {-2, -2, -1, -1, 1, 1, 2, 2};
    static const int colSteps[8] = {-1, 1, -2, 2, -2, 2, -1, 1};
    std::vector<int> list;
    const int row = dest >> 3, col = dest & 7;
    for (int i = 0; i < 8; i++) {
        int r = row + rowSteps[i], c = col + colSteps[i];
        if (r < 0 || r > 7 || c < 0 || c > 7) continue;
        int sq = r * 8 + c;
        const auto& p = pieces[static_cast<size_t>(sq)];
        if (p.type == KNIGHT && p.side == piece.side) list.push_back(sq);
    }
    return list;
}

std::vector<int> ChessBoard::_attackByPawn(int from, int dest, const Piece& piece, const Piece& captured) const
{
    std::vector<int> list;
    auto pawnAt = [&](int sq) {
        if (sq < 0 || sq > 63) return false;
        const auto& p = pieces[static_cast<size_t>(sq)];
        return p.type == piece.type && p.side == piece.side;
    };
    auto emptyAt = [&](int sq) { return sq >= 0 && sq <= 63 && pieces[static_cast<size_t>(sq)].isEmpty(); };
    const int col = dest & 7;

    if (piece.side == Side::white) {
        if (pawnAt(dest + 8)) {
            list.push_back(dest + 8);
        } else if (emptyAt(dest + 8) && dest >= 32 && dest <= 39 && from != dest + 8 && pawnAt(dest + 16)) {
            list.push_back(dest + 16);
        }
        if (!captured.isEmpty()) {
            if (col != 0 && pawnAt(dest + 7)) list.push_back(dest + 7);
            if (col != 7 && pawnAt(dest + 9)) list.push_back(dest + 9);
        }
    } else {
        if (pawnAt(dest - 8)) {
            list.push_back(dest - 8);
        } else if (emptyAt(dest - 8) && dest >= 24 && dest <= 31 && from != dest - 8 && pawnAt(dest - 16)) {
            list.push_back(dest - 16);
        }
        if (!captured.isEmpty()) {
            if (col != 0 && pawnAt(dest - 9)) list.push_back(dest - 9);
            if (col != 7 && pawnAt(dest - 7)) list.push_back(dest - 7);
        }
    }
    return list;
}

// ---- SAN writers ----

bool ChessBoard::createSanStringForLastMove(const MoveFormat& format)
{
    if (histList.empty()) return false;
    const auto& hist = histList.back();
    const auto piece = hist.move.piece;
    if (piece.type == EMPTY) return false;
    const int from = hist.move.from, dest = hist.move.dest;

    std::vector<int> candidates;
    switch (piece.type) {
    case QUEEN: candidates = _attackByQueen(from, dest, piece); break;
    case ROOK: candidates = _attackByRook(from, dest, piece); break;
    case BISHOP: candidates = _attackByBishop(from, dest, piece); break;
    case KNIGHT: candidates = _attackByKnight(dest, piece); break;
    case PAWN: candidates = _attackByPawn(from, dest, piece, hist.cap); break;
    default: break;
    }
    return writeSan(*this, candidates, format);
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
    return writeSan(*this, candidates, moveFormat);
}

// ---- SAN reader ----

Move ChessBoard::moveFromString_san(const std::string& text, const MoveFormat& format)
{
    if (text.size() < 2) return Move::illegalMove;

    // The mate forms are what the writer gives for a mating castling move.
    static const char* const castlings[] = {"O-O", "O-O+", "O-O#", "0-0", "O-O-O", "O-O-O+", "O-O-O#", "0-0-0"};
    for (auto c : castlings) {
        if (text == c) return moveFromString_castling(text, side);
    }

    std::string s;
    s.reserve(text.size());
    for (char ch : text) {
        auto u = static_cast<unsigned char>(ch);
        switch (ch) {
        case '!': case '#': case '*': case '+': case '-': case '?': case 'x':
            continue;
        default:
            break;
        }
        s += (ch == '.' || u < 0x20 || u > 0x7F) ? ' ' : ch;
    }

    int promotion = 0;
    auto eq = s.find('=');
    if (eq != std::string::npos) {
        if (eq + 1 >= s.size()) return Move::illegalMove;
        int type = chessCharactorToPieceType(s[eq + 1]);
        if (type < QUEEN || type > PAWN) return Move::illegalMove;
        s.erase(eq);
        if (s.size() < 2) return Move::illegalMove;
        promotion = type;
    }
    if (s.size() < 2) return Move::illegalMove;

    const int dest = coordinateStringToPos(s.substr(s.size() - 2), format);
    if (!isPositionValid(dest)) return Move::illegalMove;

    int type = PAWN;
    int rowHint = -1, fileHint = -1;
    if (s.size() >= 3) {
        size_t start = 0;
        if (s[0] >= 'A' && s[0] <= 'Z') {
            type = charactorToPieceType(s[0]);
            if (type < KING || type > PAWN) return Move::illegalMove;
            start = 1;
        }
        auto qualifier = s.substr(start, s.size() - 2 - start);
        if (qualifier.size() == 2) {
            int sq = coordinateStringToPos(qualifier, format);
            if (isPositionValid(sq)) return Move(sq, dest, promotion);
        } else if (!qualifier.empty()) {
            char q = qualifier[0];
            if (q >= '1' && q <= '8') rowHint = 8 - (q - '0');
            else if (q >= 'a' && q <= 'z') fileHint = q - 'a';
        }
    }

    std::vector<MoveFull> moves;
    _gen(moves, side, type);
    if (moves.empty()) return Move::illegalMove;

    std::vector<MoveFull> candidates;
    for (const auto& m : moves) {
        if (m.dest != dest || m.promotion != promotion) continue;
        if (pieces[static_cast<size_t>(m.from)].type != type) continue;
        if (rowHint >= 0 && getRank(m.from) != rowHint) continue;
        if (fileHint >= 0 && getColumn(m.from) != fileHint) continue;
        candidates.push_back(m);
    }
    if (candidates.empty()) return Move::illegalMove;

    const MoveFull* chosen = &candidates.back();
    if (candidates.size() > 1) {
        // Pins decide between pieces the text does not tell apart.
        const Side mover = side;
        for (const auto& m : candidates) {
            Hist scratch;
            _make(m, scratch);
            bool safe = !_isIncheck(mover);
            _takeBack(scratch);
            if (safe) {
                chosen = &m;
                break;
            }
        }
    }
    return Move(chosen->from, dest, promotion);
}

}  // namespace quorvel
