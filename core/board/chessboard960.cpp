/*
 * Plays Chess960 on top of the chess board by replacing the steps that castling changes: the
 * castle field, move generation, the quick king check, make and take back. Reading the castle
 * field fills three columns shared by both colours, one for the king and two for the castling
 * rooks. Generating and parsing castling moves rely on these columns, so a position has to be read
 * first. A castling move runs from the king's square to its own rook's square, and one helper
 * turns the wing into the final squares. Moves of other kinds are passed on to the chess board.
 */
#include "core/board/chessboard960.h"

#include <cctype>
#include <cstdlib>
#include <iostream>

namespace quorvel {

ChessBoard960::ChessBoard960() : ChessBoard(ChessVariant::chess960)
{
    castleRights[0] = castleRights[1] = 0;
    // A column of -1 means that no castle field has named it yet; the castling methods test for it
    // before they use the column as an index.
    kingColumn = queenRookColumn = kingRookColumn = -1;
}

// ---- start positions ----

std::string ChessBoard960::index2string(int n)
{
    // The number is split into digits of mixed base: 4 for each bishop, 6 for the queen and 10 for
    // the knights, and 4 * 4 * 6 * 10 = 960. Any other number gives an empty string.
    if (n < 0 || n > 959) return std::string();
    char files[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    // Puts the piece on the nth empty file, counted from 0 at startFile, and returns that file, or
    // -1 when too few are empty. A zero in files marks an empty square.
    auto placeOnEmpty = [&files](int nth, char piece, int startFile) {
        for (int f = startFile; f < 8; f++) {
            if (files[f]) continue;
            if (nth-- == 0) {
                files[f] = piece;
                return f;
            }
        }
        return -1;
    };
    // The bishops go first because their files must differ in parity to stand on squares of
    // different colour. Number 518 shows the whole path: 518 % 4 = 2 gives file f, 129 % 4 = 1
    // gives c, 32 % 6 = 2 puts the queen on the third empty file, d, and 518 / 96 = 5 picks the
    // pair {1, 1}, knights on b and g. The rest is filled to RNBQKBNR.
    files[2 * (n % 4) + 1] = 'B';
    files[2 * ((n / 4) % 4)] = 'B';
    placeOnEmpty((n / 16) % 6, 'Q', 0);
    // Five files are empty here, which makes ten pairs. The second number counts the empty files
    // after the first knight, not from file a.
    static const int knightPairs[10][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0},
                                           {1, 1}, {1, 2}, {2, 0}, {2, 1}, {3, 0}};
    const auto* pair = knightPairs[n / 96];
    int first = placeOnEmpty(pair[0], 'N', 0);
    placeOnEmpty(pair[1], 'N', first + 1);
    // Three files are left, and filling them from the left as rook, king, rook is what keeps the
    // king between its rooks.
    placeOnEmpty(0, 'R', 0);
    placeOnEmpty(0, 'K', 0);
    placeOnEmpty(0, 'R', 0);
    return std::string(files, 8);
}

std::string ChessBoard960::indexString2Fen(const std::string& s)
{
    std::string lower = s;
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The field KQkq is enough for any start position: with just two rooks on the rank, each one
    // is the outermost on its wing. Black's rank is the same text in lower case, so both kings
    // share one file.
    return lower + "/pppppppp/8/8/8/8/PPPPPPPP/" + s + " w KQkq - 0 1";
}

std::string ChessBoard960::index2Fen(int number)
{
    return indexString2Fen(index2string(number));
}

std::vector<Chess960Pos> ChessBoard960::allPos()
{
    std::vector<Chess960Pos> list;
    list.reserve(960);
    // The place in the list equals the number, so entry 518 holds the standard chess position.
    for (int n = 0; n < 960; n++) {
        Chess960Pos pos;
        pos.number = n;
        pos.identifier = index2string(n);
        pos.fen = indexString2Fen(pos.identifier);
        list.push_back(std::move(pos));
    }
    return list;
}

void ChessBoard960::_newGame(std::string fen)
{
    // The remainder stays within 0 to 959, the range for which index2string gives a full rank.
    if (fen.empty()) fen = index2Fen(std::rand() % 960);
    BoardCore::_newGame(std::move(fen));
}

void ChessBoard960::_newGame(std::string fen, const std::vector<Hist>& startMoves, bool createSan)
{
    // The public newGame comes here directly, so the random choice must be
    // made here too or an empty FEN would leave an empty board.
    if (fen.empty()) fen = index2Fen(std::rand() % 960);
    BoardCore::_newGame(std::move(fen), startMoves, createSan);
}

// ---- castle field ----

void ChessBoard960::setFenCastleRights_clear()
{
    castleRights[0] = castleRights[1] = 0;
    // The columns have to be reset along with the rights: setFenCastleRights looks for the king
    // only while kingColumn is negative, so an old column would otherwise be carried into the next
    // position.
    kingColumn = queenRookColumn = kingRookColumn = -1;
}

void ChessBoard960::setFenCastleRights(const std::string& text)
{
    // The pieces must already stand on the board when the castle field is read, as each letter is
    // checked against them.
    auto isAt = [this](int sq, int type, Side s) {
        const auto& p = pieces.at(static_cast<size_t>(sq));
        return p.type == type && p.side == s;
    };
    for (char c : text) {
        if (!std::isalpha(static_cast<unsigned char>(c))) continue;
        const bool white = std::isupper(static_cast<unsigned char>(c)) != 0;
        const Side s = white ? Side::white : Side::black;
        const int base = white ? 56 : 0;
        auto& rights = castleRights[white ? 1 : 0];

        // The king is looked up once, on the home rank of the first letter's colour, and that file
        // then serves both colours. File h is left out because a castling king has a rook to its
        // right.
        if (kingColumn < 0) {
            for (int f = 0; f < 7; f++) {
                if (isAt(base + f, KING, s)) {
                    kingColumn = f;
                    break;
                }
            }
        }

        const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (u >= 'A' && u <= 'H') {
            int f = u - 'A';
            // A file letter without a rook of that colour on the file is dropped and grants
            // nothing.
            if (!isAt(base + f, ROOK, s)) continue;
            // The file letter does not say which wing is meant; the king's file decides. With the
            // king on e, 'B' is file 1 < 4 and so the queen side, while 'G' is the king side.
            if (kingColumn >= 0 && f < kingColumn) {
                queenRookColumn = f;
                rights |= CastleQueenSide;
            } else {
                kingRookColumn = f;
                rights |= CastleKingSide;
            }
        } else if (u == 'K') {
            // A plain K means the outermost rook, so the search runs inwards from file h and stops
            // at the first one. With rooks on f1 and h1 it takes h1; the inner rook has to be
            // named as F.
            for (int f = 7; f >= 1; f--) {
                if (isAt(base + f, ROOK, s)) {
                    kingRookColumn = f;
                    rights |= CastleKingSide;
                    break;
                }
            }
        } else if (u == 'Q') {
            for (int f = 0; f <= 6; f++) {
                if (isAt(base + f, ROOK, s)) {
                    queenRookColumn = f;
                    rights |= CastleQueenSide;
                    break;
                }
            }
        }
    }
}

std::string ChessBoard960::getFenCastleRights() const
{
    if (castleRights[0] == 0 && castleRights[1] == 0) return "-";
    std::string s;
    for (int si = 1; si >= 0; si--) {
        const Side sd = static_cast<Side>(si);
        const int base = si == 1 ? 56 : 0;
        const char letterBase = si == 1 ? 'A' : 'a';
        int kc = kingColumn;
        int ks = findKing(sd);
        // The king's present file is preferred when it stands on its home rank; otherwise the
        // stored column has to do.
        if (ks >= 0 && (ks >> 3) == (base >> 3)) kc = ks & 7;
        // Finds the rook that a reader of plain K or Q would pick on this wing, or -1 when there
        // is none.
        auto outermost = [&](bool kingSide) {
            if (kingSide) {
                for (int f = 7; f > kc; f--) {
                    const auto& p = pieces[static_cast<size_t>(base + f)];
                    if (p.type == ROOK && p.side == sd) return f;
                }
            } else {
                for (int f = 0; f < kc; f++) {
                    const auto& p = pieces[static_cast<size_t>(base + f)];
                    if (p.type == ROOK && p.side == sd) return f;
                }
            }
            return -1;
        };
        if (castleRights[si] & CastleKingSide) {
            int f = outermost(true);
            // The plain letter is written when it leads back to the same rook. With the king on
            // e1, rooks on f1 and h1 and the right belonging to f1, the outermost file is 7 but
            // the column is 5, so 'A' + 5 = 'F' is written instead.
            if (f < 0 || f == kingRookColumn || kingRookColumn < 0) s += si == 1 ? 'K' : 'k';
            else s += static_cast<char>(letterBase + kingRookColumn);
        }
        if (castleRights[si] & CastleQueenSide) {
            int f = outermost(false);
            if (f < 0 || f == queenRookColumn || queenRookColumn < 0) s += si == 1 ? 'Q' : 'q';
            else s += static_cast<char>(letterBase + queenRookColumn);
        }
    }
    return s;
}

bool ChessBoard960::isValidCastleRights() const
{
    if (castleRights[0] == 0 && castleRights[1] == 0) return true;
    // The columns are common to both colours, so it is enough that one side holds the right for
    // its column to be required.
    const int rights = castleRights[0] | castleRights[1];
    if ((rights & CastleQueenSide) && (queenRookColumn < 0 || queenRookColumn > 7)) return false;
    if ((rights & CastleKingSide) && (kingRookColumn < 0 || kingRookColumn > 7)) return false;
    if (kingColumn < 0 || kingColumn > 7) return false;
    return ChessBoard::isValidCastleRights();
}

// ---- castling ----

void ChessBoard960::castlingTargets(int base, bool kingSide, int& kingDest, int& rookDest)
{
    // The final squares are those of standard chess whatever the start files: king on g and rook
    // on f, or king on c and rook on d. For base 56 and the king side that is 62 and 61.
    kingDest = base + (kingSide ? 6 : 2);
    rookDest = base + (kingSide ? 5 : 3);
}

void ChessBoard960::gen_castling(std::vector<MoveFull>& moves, int kingSquare) const
{
    if (kingColumn < 0) return;
    int si, base;
    // Castling needs the king on its start file of a home rank; black's squares there are 0 to 7
    // and white's 56 to 63.
    if (kingSquare == kingColumn) {
        si = 0;
        base = 0;
    } else if (kingSquare == kingColumn + 56) {
        si = 1;
        base = 56;
    } else {
        return;
    }
    const int rights = castleRights[si];
    if (!rights) return;
    const Piece* board = pieces.data();
    const Piece& king = board[kingSquare];
    const Side other = si == 1 ? Side::black : Side::white;

    for (int wing = 0; wing < 2; wing++) {
        const bool kingSide = wing == 0;
        const int bit = kingSide ? CastleKingSide : CastleQueenSide;
        const int rookFile = kingSide ? kingRookColumn : queenRookColumn;
        if (!(rights & bit) || rookFile < 0 || rookFile > 7) continue;
        int kingDest, rookDest;
        castlingTargets(base, kingSide, kingDest, rookDest);
        const int rookSq = base + rookFile;

        bool ok = true;
        // The rook's way must be empty up to and including its destination. The king is skipped,
        // since it leaves its square in the same move.
        if (rookSq != rookDest) {
            const int step = rookDest > rookSq ? 1 : -1;
            for (int sq = rookSq + step;; sq += step) {
                if (board[sq].type != EMPTY && sq != kingSquare) {
                    ok = false;
                    break;
                }
                if (sq == rookDest) break;
            }
        }
        // The same test for the king's way, this time skipping the castling rook.
        if (ok && kingSquare != kingDest) {
            const int step = kingDest > kingSquare ? 1 : -1;
            for (int sq = kingSquare + step;; sq += step) {
                if (board[sq].type != EMPTY && sq != rookSq) {
                    ok = false;
                    break;
                }
                if (sq == kingDest) break;
            }
        }
        if (ok) {
            const int step = kingDest > kingSquare ? 1 : -1;
            // The king's own square and its destination are tested too, so castling out of check
            // is refused. A king already on its destination gets exactly one test, because the
            // loop ends after it.
            for (int sq = kingSquare;; sq += step) {
                if (beAttacked(sq, other)) {
                    ok = false;
                    break;
                }
                if (sq == kingDest) break;
            }
        }
        if (ok) moves.emplace_back(kingSquare, rookSq, 0, king, 0);
    }
}

bool ChessBoard960::_quickCheck_king(int from, int dest, bool checkBetween) const
{
    const int d = std::abs(from - dest);
    const int rowF = from >> 3, rowD = dest >> 3;
    // Both the distance and the rank step are needed: squares 7 and 16 are 9 apart but two ranks
    // away, so the move is refused.
    if (rowF != rowD) return (d == 7 || d == 8 || d == 9) && std::abs(rowF - rowD) == 1;

    const auto& king = pieces[static_cast<size_t>(from)];
    const auto& target = pieces[static_cast<size_t>(dest)];
    // Within one rank, an ordinary king move goes one file to an empty or enemy square; a piece of
    // its own colour can only mean castling.
    if (target.type == EMPTY || target.side != king.side) return d == 1;
    if (target.type != ROOK) return false;
    if (!((rowF == 7 && side == Side::white) || (rowF == 0 && side == Side::black))) return false;
    if (!checkBetween) return true;

    const int base = rowF * 8;
    const bool kingSide = dest > from;
    int kingDest, rookDest;
    castlingTargets(base, kingSide, kingDest, rookDest);
    auto freeOrOurs = [&](int sq) {
        return pieces[static_cast<size_t>(sq)].type == EMPTY || sq == from || sq == dest;
    };
    if (!freeOrOurs(kingDest) || !freeOrOurs(rookDest)) return false;
    // When the king moves two files, from e to g or c, the square between is the rook's
    // destination and was tested above, so the walk is needed only for longer ways.
    if (std::abs(kingDest - from) >= 3) {
        const int step = kingDest > from ? 1 : -1;
        for (int sq = from + step; sq != kingDest; sq += step) {
            if (pieces[static_cast<size_t>(sq)].type != EMPTY && sq != dest) return false;
        }
    }
    return true;
}

Move ChessBoard960::moveFromString_castling(const std::string& text, Side s) const
{
    // The length tells the wings apart: "O-O" has three characters, or four with a check sign, and
    // "O-O-O" has at least five.
    const bool kingSide = text.size() < 5;
    const int base = s == Side::black ? 0 : 56;
    const Side sd = s == Side::black ? Side::black : Side::white;
    int kingSq = -1;
    // The search starts at file b because a castling king has a rook to its left.
    for (int f = 1; f < 8; f++) {
        const auto& p = pieces[static_cast<size_t>(base + f)];
        if (p.type == KING && p.side == sd) {
            kingSq = base + f;
            break;
        }
    }
    const int rookFile = kingSide ? kingRookColumn : queenRookColumn;
    if (kingSq < 0 || rookFile < 0 || rookFile > 7) return Move::illegalMove;
    return Move(kingSq, base + rookFile, 0);
}

// ---- make and take back ----

void ChessBoard960::_make(const MoveFull& move, Hist& hist)
{
    Piece* board = pieces.data();
    const int from = move.from, dest = move.dest;
    const Piece& target = board[dest];
    // This has to be decided before the board changes, as it depends on the rook still standing on
    // the destination.
    const bool castling = move.piece.type == KING && target.type == ROOK && target.side == move.piece.side;

    if (!castling) {
        const int d = from - dest;
        if (move.piece.type == KING && (d == 2 || d == -2)) printOut("Something wird");
        ChessBoard::_make(move, hist);
        return;
    }

    hist.enpassant = enpassant;
    hist.status = status;
    hist.castleRights[0] = castleRights[0];
    hist.castleRights[1] = castleRights[1];
    hist.move = move;
    hist.cap = Piece::emptyPiece;
    hist.hashKey = hashKey;
    hist.quietCnt = quietCnt;
    // 1 stands for the queen side and 2 for the king side; 0 marks a move that is no castling of
    // this kind.
    hist.castled = (dest & 7) == queenRookColumn ? 1 : 2;
    // No castling flag: it tells this record from a two-file king step that
    // the chess board made as standard castling.
    hist.flags = 0;

    // The old en-passant part is taken out of the key while the square is still known; the field
    // itself is cleared at the end.
    hashKey ^= hashKeyEnpassant(enpassant);

    const bool black = from <= 32;
    const int si = black ? 0 : 1;
    castleRights[si] = 0;
    const int base = black ? 0 : 56;
    int kingDest, rookDest;
    castlingTargets(base, hist.castled == 2, kingDest, rookDest);

    // Both pieces are copied before a square is emptied, because the old and new squares may
    // overlap. With the king on f1 and the rook on g1 they simply change places.
    const Piece king = board[from];
    const Piece rook = board[dest];
    // The keys of the old squares are taken while the pieces still stand there, and those of the
    // new squares after both have landed.
    hashKey ^= xorHashKey(from);
    hashKey ^= xorHashKey(dest);
    board[from] = Piece::emptyPiece;
    board[dest] = Piece::emptyPiece;
    board[kingDest] = king;
    board[rookDest] = rook;
    hashKey ^= xorHashKey(kingDest);
    hashKey ^= xorHashKey(rookDest);

    // The first row is black's, matching castleRights[0], and each row lists the king side before
    // the queen side.
    static const int entries[2][2] = {{RandomCastle + 2, RandomCastle + 3}, {RandomCastle + 0, RandomCastle + 1}};
    for (int s = 0; s < 2; s++) {
        // Only rights that were really lost change the key, so a side that had just one right
        // flips one entry.
        const int diff = hist.castleRights[s] ^ castleRights[s];
        if (diff & CastleKingSide) hashKey ^= polyglotRandom64[entries[s][0]];
        if (diff & CastleQueenSide) hashKey ^= polyglotRandom64[entries[s][1]];
    }

    // Castling is no capture nor a pawn move: the half-move count goes on.
    quietCnt++;
    enpassant = -1;
}

void ChessBoard960::_takeBack(const Hist& hist)
{
    // A record with the castling flag was made by the chess board as standard castling, so the
    // chess board must also undo it.
    if (hist.castled == 0 || (hist.flags & Hist::FlagCastle)) {
        ChessBoard::_takeBack(hist);
        return;
    }
    Piece* board = pieces.data();
    const int from = hist.move.from, dest = hist.move.dest;
    const int base = (from >> 3) * 8;
    int kingDest, rookDest;
    castlingTargets(base, from < dest, kingDest, rookDest);

    // As in _make, both pieces are lifted before any is put down, for their squares may overlap.
    const Piece king = board[kingDest];
    const Piece rook = board[rookDest];
    board[kingDest] = Piece::emptyPiece;
    board[rookDest] = Piece::emptyPiece;
    board[from] = king;
    board[dest] = rook;

    status = hist.status;
    castleRights[0] = hist.castleRights[0];
    castleRights[1] = hist.castleRights[1];
    enpassant = hist.enpassant;
    quietCnt = hist.quietCnt;
    // The key is restored from the record instead of being computed backwards.
    hashKey = hist.hashKey;
}

std::vector<Move> ChessBoard960::getTransitionList(Hist hist) const
{
    // Gives the piece movements that make up one move: one for an ordinary move, two for castling,
    // the king's first and then the rook's.
    if (hist.castled == 0) return {Move(hist.move.from, hist.move.dest, hist.move.promotion)};
    const int base = (hist.move.from >> 3) * 8;
    const bool kingSide = hist.castled == 2;
    int kingDest, rookDest;
    castlingTargets(base, kingSide, kingDest, rookDest);
    // The rook's start file comes from this board's columns, not from the record, so the board
    // must belong to the same game.
    const int rookFile = kingSide ? kingRookColumn : queenRookColumn;
    return {Move(hist.move.from, kingDest, 0), Move(base + rookFile, rookDest, 0)};
}

}  // namespace quorvel
