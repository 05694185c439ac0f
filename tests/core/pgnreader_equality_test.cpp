// The fast SAN reader and checked make against a plain reference built from
// full move generation, and whole readings of the shared PGN files and of
// generated games against digests recorded from that reference reader.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/board/boardfactory.h"
#include "core/board/chessboard.h"
#include "core/text/pgnreader.h"
#include "common/testdata.h"
#include "tests/core/pgntestutil.h"

using namespace quorvel;

namespace {

// ---- the reference: every candidate from full generation, make-test-take-back ----

Move referenceSan(ChessBoard& b, std::string text)
{
    if (text.size() > 4 && text.compare(text.size() - 4, 4, "e.p.") == 0) {
        text.erase(text.size() - 4);
        while (!text.empty() && text.back() == ' ') text.pop_back();
    }
    if (text.size() < 2) return Move::illegalMove;
    std::string castling = text;
    while (!castling.empty() && (castling.back() == '!' || castling.back() == '?')) castling.pop_back();
    if (!castling.empty() && (castling.back() == '+' || castling.back() == '#')) castling.pop_back();
    for (auto c : {"O-O", "0-0", "O-O-O", "0-0-0"})
        if (castling == c) return b.moveFromString_castling(castling, b.side);
    std::string s;
    for (char ch : text) {
        auto u = static_cast<unsigned char>(ch);
        if (std::string("!#*+-?x").find(ch) != std::string::npos) continue;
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
    } else if (s.size() >= 3 && (s[s.size() - 2] == '1' || s[s.size() - 2] == '8')) {
        // A promotion written without its "=".
        int type = chessCharactorToPieceType(s.back());
        if (type >= QUEEN && type <= KNIGHT) {
            s.pop_back();
            promotion = type;
        }
    }
    if (s.size() < 2) return Move::illegalMove;
    const int dest = b.coordinateStringToPos(s.substr(s.size() - 2), moveFormat);
    if (!b.isPositionValid(dest)) return Move::illegalMove;
    int type = PAWN, row = -1, file = -1;
    if (s.size() >= 3) {
        size_t start = 0;
        if (s[0] >= 'A' && s[0] <= 'Z') {
            type = b.charactorToPieceType(s[0]);
            if (type < KING || type > PAWN) return Move::illegalMove;
            start = 1;
        }
        auto q = s.substr(start, s.size() - 2 - start);
        if (q.size() == 2) {
            int sq = b.coordinateStringToPos(q, moveFormat);
            if (b.isPositionValid(sq)) {
                if (start == 1 && (b.pieces[sq].type != type || b.pieces[sq].side != b.side)) return Move::illegalMove;
                return Move(sq, dest, promotion);
            }
        } else if (!q.empty()) {
            if (q[0] >= '1' && q[0] <= '8') row = 8 - (q[0] - '0');
            else if (q[0] >= 'a' && q[0] <= 'z') file = q[0] - 'a';
        }
    }
    std::vector<MoveFull> moves, candidates;
    b._gen(moves, b.side, type);
    for (const auto& m : moves) {
        if (m.dest != dest || m.promotion != promotion || b.pieces[m.from].type != type) continue;
        if ((row >= 0 && b.getRank(m.from) != row) || (file >= 0 && b.getColumn(m.from) != file)) continue;
        candidates.push_back(m);
    }
    if (candidates.empty()) return Move::illegalMove;
    const MoveFull* chosen = &candidates.back();
    if (candidates.size() > 1) {
        const Side mover = b.side;
        int safeCount = 0;
        for (const auto& m : candidates) {
            Hist scratch;
            b._make(m, scratch);
            bool safe = !b._isIncheck(mover);
            b._takeBack(scratch);
            if (safe && safeCount++ == 0) chosen = &m;
        }
        // Two pieces that could both make the move: the text names neither.
        if (safeCount > 1) return Move::illegalMove;
    }
    return Move(chosen->from, dest, promotion);
}

bool referenceCheckMake(ChessBoard& b, int from, int dest, int promotion)
{
    if (from == dest || from < 0 || dest < 0 || from > 63 || dest > 63) return false;
    const auto& f = b.pieces[from];
    const auto& d = b.pieces[dest];
    if (f.type == EMPTY || f.side != b.side) return false;
    if (d.type != EMPTY && d.side == f.side && !(b.variant == ChessVariant::chess960 && f.type == KING && d.type == ROOK))
        return false;
    if (promotion != 0 && (promotion < 2 || promotion > 7)) return false;
    std::vector<MoveFull> list;
    b._gen(list, b.side);
    bool found = false;
    for (const auto& m : list) found = found || (m.from == from && m.dest == dest && m.promotion == promotion);
    if (!found) return false;
    Side mover = b.side;
    b.BoardCore::_make(b.createFullMove(from, dest, promotion));
    if (b._isIncheck(mover)) {
        b.BoardCore::_takeBack();
        return false;
    }
    b.createStringForLastMove(list);
    return true;
}

// The SAN text the quick make writes, from the candidate lists and a full legal generation.
std::string referenceQuickSan(ChessBoard& b)
{
    const auto& h = b.histList.back();
    const Piece p = h.move.piece;
    std::vector<int> c;
    switch (p.type) {
    case QUEEN: c = b._attackByQueen(h.move.from, h.move.dest, p); break;
    case ROOK: c = b._attackByRook(h.move.from, h.move.dest, p); break;
    case BISHOP: c = b._attackByBishop(h.move.from, h.move.dest, p); break;
    case KNIGHT: c = b._attackByKnight(h.move.dest, p); break;
    case PAWN: c = b._attackByPawn(h.move.from, h.move.dest, p, h.cap); break;
    default: break;
    }
    // Only pieces that could legally have moved there need telling apart.
    if (!c.empty()) {
        ChessBoard before(b);
        before.BoardCore::_takeBack();
        std::vector<MoveFull> legal;
        before._genLegalOnly(legal, before.side);
        std::vector<int> kept;
        for (int sq : c) {
            for (const auto& m : legal) {
                if (m.from == sq && m.dest == h.move.dest) {
                    kept.push_back(sq);
                    break;
                }
            }
        }
        c = kept;
    }
    std::string text;
    if (p.type == KING && (h.castled == 1 || h.castled == 2)) {
        text = h.castled == 1 ? "O-O-O" : "O-O";
    } else {
        if (p.type != PAWN) text += static_cast<char>(std::toupper(chessPieceType2Char(p.type)));
        if (!c.empty()) {
            bool sameFile = false, sameRank = false;
            for (int sq : c) {
                sameFile = sameFile || (sq & 7) == (h.move.from & 7);
                sameRank = sameRank || (sq >> 3) == (h.move.from >> 3);
            }
            if (!sameFile) text += static_cast<char>('a' + (h.move.from & 7));
            else if (!sameRank) text += std::to_string(8 - (h.move.from >> 3));
            else text += chessPosToCoordinateString(h.move.from);
        }
        if (!h.cap.isEmpty()) {
            if (text.empty() && p.type == PAWN) text += static_cast<char>('a' + (h.move.from & 7));
            text += 'x';
        }
        text += chessPosToCoordinateString(h.move.dest);
        if (h.move.promotion) {
            text += '=';
            text += static_cast<char>(std::toupper(chessPieceType2Char(h.move.promotion)));
        }
    }
    if (b._isIncheck(b.side)) {
        std::vector<MoveFull> replies;
        b._genLegalOnly(replies, b.side);
        text += replies.empty() ? '#' : '+';
    }
    return text;
}

std::string histText(const Hist& h)
{
    return std::to_string(h.move.from) + "-" + std::to_string(h.move.dest) + "=" + std::to_string(h.move.promotion) +
           " p" + std::to_string(h.move.piece.type) + " '" + h.moveString + "' cap" + std::to_string(h.cap.type) +
           " c" + std::to_string(h.castled) + " f" + std::to_string(h.flags) + " k" + std::to_string(h.hashKey) +
           " ep" + std::to_string(h.enpassant) + " q" + std::to_string(h.quietCnt);
}

// ---- generated games ----

struct Rng {
    uint64_t state;
    uint32_t next()
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(state >> 33);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
    bool chance(int percent) { return below(100) < percent; }
};

struct Start {
    ChessVariant variant;
    const char* fen;
};

const Start kStarts[] = {
    {ChessVariant::standard, ""},
    {ChessVariant::standard, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
    {ChessVariant::standard, "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"},
    {ChessVariant::standard, "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"},
    {ChessVariant::standard, "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1"},
    {ChessVariant::standard, "1N2k2N/8/8/3R4/8/8/R2Q3Q/4K3 w - - 0 1"},
    {ChessVariant::standard, "4k3/8/8/2pP4/8/8/8/4K3 w - c6 0 1"},
    {ChessVariant::chess960, "nbbrknrq/pppppppp/8/8/8/8/PPPPPPPP/NBBRKNRQ w KQkq - 0 1"},
    {ChessVariant::chess960, "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9"},
    {ChessVariant::chess960, "rkrnnbbq/pppppppp/8/8/8/8/PPPPPPPP/RKRNNBBQ w KQkq - 0 1"},
};

// A spelling of a move that the reader should take as that move (or, rarely,
// one it refuses), written as a PGN writer or a careless hand might.
std::string spell(Rng& rng, const std::string& san, const Hist& h)
{
    std::string s = san;
    const int type = h.move.piece.type;
    const bool castle = s.compare(0, 3, "O-O") == 0;
    switch (rng.below(12)) {
    case 1:   // no check mark
        while (!s.empty() && (s.back() == '+' || s.back() == '#')) s.pop_back();
        break;
    case 2:   // a superfluous file
    case 3:   // a superfluous rank
        if (!castle && type != PAWN && type != KING) {
            std::string core = s;
            while (!core.empty() && (core.back() == '+' || core.back() == '#')) core.pop_back();
            core.erase(std::remove(core.begin(), core.end(), 'x'), core.end());
            if (core.size() == 3)
                s.insert(1, 1, static_cast<char>(rng.chance(50) ? 'a' + (h.move.from & 7) : '8' - (h.move.from >> 3)));
        }
        break;
    case 4: {   // the long form
        if (castle) break;
        std::string t;
        if (type != PAWN) t += static_cast<char>(std::toupper(chessPieceType2Char(type)));
        t += chessPosToCoordinateString(h.move.from);
        if (!h.cap.isEmpty()) t += 'x';
        t += chessPosToCoordinateString(h.move.dest);
        if (h.move.promotion) {
            t += '=';
            t += static_cast<char>(std::toupper(chessPieceType2Char(h.move.promotion)));
        }
        if (!s.empty() && (s.back() == '+' || s.back() == '#')) t += s.back();
        s = t;
        break;
    }
    case 5:   // zeros
        if (castle)
            for (char& c : s)
                if (c == 'O') c = '0';
        break;
    case 6: {   // no capture mark
        auto x = s.find('x');
        if (x != std::string::npos && type != PAWN) s.erase(x, 1);
        break;
    }
    case 7:   // a check mark where there is none, or the other one
        if (!s.empty() && s.back() == '+') s.back() = '#';
        else if (!s.empty() && s.back() != '#') s += '+';
        break;
    case 8:   // promotion without "=", rarely
        if (h.move.promotion && rng.chance(15)) {
            auto e = s.find('=');
            if (e != std::string::npos) s.erase(e, 1);
        }
        break;
    case 9:   // a lower-case promotion letter
        if (h.move.promotion) {
            auto e = s.find('=');
            if (e != std::string::npos) s[e + 1] = static_cast<char>(std::tolower(s[e + 1]));
        }
        break;
    default:
        break;
    }
    return s;
}

MoveFull pickMove(Rng& rng, const std::vector<MoveFull>& legal, const BoardCore& b)
{
    std::vector<MoveFull> special;
    for (const auto& m : legal) {
        const auto& t = b.pieces[m.dest];
        bool castle = m.piece.type == KING && (std::abs(m.dest - m.from) == 2 || (t.type == ROOK && t.side == m.piece.side));
        if (m.promotion || castle || !t.isEmpty() || (m.piece.type == PAWN && (m.from & 7) != (m.dest & 7)))
            special.push_back(m);
    }
    if (!special.empty() && rng.chance(45)) return special[rng.below(static_cast<int>(special.size()))];
    return legal[rng.below(static_cast<int>(legal.size()))];
}

// The SAN text of a move made on a copy of the board.
std::string sanOf(const BoardCore& b, const MoveFull& m, Hist* made = nullptr)
{
    std::unique_ptr<BoardCore> copy(createBoard(b.variant));
    copy->clone(&b);
    copy->checkMake(m.from, m.dest, m.promotion);
    if (made) *made = copy->histList.back();
    return copy->histList.back().moveString;
}

std::string generatedGames(uint64_t seed, int count)
{
    Rng rng{seed};
    std::string pgn;
    static const char* const comments[] = {"{good}", "{+0.31/12 0.29s}", "{[%clk 0:01:02] a clock}", "; line comment\n",
                                           "{[%eval 0.25] [%clk 0:00:10]}"};
    static const char* const symbols[] = {"!", "?", "!!", "??", "!?", "?!", " $1", " $14"};
    for (int g = 0; g < count; ++g) {
        const Start& start = kStarts[g % (sizeof(kStarts) / sizeof(kStarts[0]))];
        std::unique_ptr<BoardCore> board(createBoard(start.variant));
        board->newGame(start.fen);
        pgn += "[Event \"g" + std::to_string(g) + "\"]\n";
        if (start.variant == ChessVariant::chess960) pgn += "[Variant \"chess960\"]\n";
        if (*start.fen) pgn += std::string("[FEN \"") + start.fen + "\"]\n";
        pgn += "\n";
        if (rng.chance(10)) pgn += "{a game comment} ";
        int plies = 20 + rng.below(160);
        for (int ply = 0; ply < plies; ++ply) {
            std::vector<MoveFull> legal;
            board->genLegalOnly(legal, board->side);
            if (legal.empty()) break;
            MoveFull m = pickMove(rng, legal, *board);
            Hist h;
            std::string word = spell(rng, sanOf(*board, m, &h), h);
            if (board->side == Side::white || ply == 0) pgn += std::to_string(ply / 2 + 1) + (board->side == Side::white ? ". " : "... ");
            pgn += word;
            if (h.flags & Hist::FlagEnpassant && rng.chance(10)) pgn += " e.p.";
            if (rng.chance(6)) pgn += symbols[rng.below(8)];
            pgn += ' ';
            if (rng.chance(8)) pgn += std::string(comments[rng.below(5)]) + " ";
            if (rng.chance(7) && legal.size() > 1) {
                // A side line: another move here, and a reply to it.
                MoveFull alt = legal[(rng.below(static_cast<int>(legal.size() - 1)) + 1 +
                                      static_cast<int>(std::find_if(legal.begin(), legal.end(), [&](const MoveFull& x) {
                                                           return x.from == m.from && x.dest == m.dest && x.promotion == m.promotion;
                                                       }) - legal.begin())) % legal.size()];
                std::unique_ptr<BoardCore> side(createBoard(start.variant));
                side->clone(board.get());
                Hist ah;
                pgn += "(" + spell(rng, sanOf(*side, alt, &ah), ah) + " ";
                side->checkMake(alt.from, alt.dest, alt.promotion);
                std::vector<MoveFull> replies;
                side->genLegalOnly(replies, side->side);
                if (!replies.empty()) {
                    MoveFull r = pickMove(rng, replies, *side);
                    Hist rh;
                    pgn += spell(rng, sanOf(*side, r, &rh), rh);
                    if (rng.chance(20)) pgn += " {in a line}";
                }
                pgn += ") ";
            }
            board->checkMake(m.from, m.dest, m.promotion);
            if (ply % 8 == 7) pgn += "\n";
        }
        pgn += rng.chance(50) ? "*\n\n" : "1/2-1/2\n\n";
    }
    return pgn;
}

// ---- digests of whole readings ----

struct Digest {
    uint64_t h = 1469598103934665603ULL;
    void add(const std::string& s)
    {
        for (unsigned char c : s) h = (h ^ c) * 1099511628211ULL;
        h = (h ^ 0xFF) * 1099511628211ULL;
    }
    void add(int64_t v) { add(std::to_string(v)); }
};

void digestReading(const pgntest::Game& game, int flags, Digest& d)
{
    ChessVariant variant = string2ChessVariant(game.tag("Variant"));
    std::unique_ptr<BoardCore> board(createBoard(variant));
    board->newGame(game.tag("FEN"));
    PgnRecord record = game.record();
    bool ok = board->fromMoveList(record, Notation::san, flags);
    d.add(ok);
    d.add(board->moveErrorCount);
    d.add(board->gameComment);
    d.add(static_cast<int64_t>(board->histList.size()));
    for (const auto& h : board->histList) {
        d.add(histText(h));
        d.add(h.vr.level * 65536 + h.vr.index * 256 + h.vr.flag);
        d.add(h.comment);
        d.add(static_cast<int>(h.mes));
        d.add(h.fenText);
        d.add(static_cast<int64_t>(h.engineScores.size()));
        // Wrapped to 32 bits as the stored digests were made ("no score" is near the top of int).
        for (const auto& e : h.engineScores) {
            d.add(static_cast<int32_t>(static_cast<uint32_t>(e.score) * 1000u + static_cast<uint32_t>(e.depth)));
        }
    }
    d.add(board->getFen(false, false));
}

const int kFlagSets[] = {0, quickMake | createSan, quickMake, keepFen, parseComputerInfo | smartComments,
                         quickMake | discardComments};

uint64_t digestText(const std::string& text)
{
    Digest d;
    auto games = pgntest::splitGames(text);
    d.add(static_cast<int64_t>(games.size()));
    for (int flags : kFlagSets)
        for (const auto& g : games) digestReading(g, flags, d);
    return d.h;
}

// The positions of generated games, each with every pseudo-legal move.
template <typename Fn>
void forEachPosition(uint64_t seed, int games, Fn fn)
{
    Rng rng{seed};
    for (int g = 0; g < games; ++g) {
        const Start& start = kStarts[g % (sizeof(kStarts) / sizeof(kStarts[0]))];
        std::unique_ptr<BoardCore> board(createBoard(start.variant));
        board->newGame(start.fen);
        for (int ply = 0; ply < 200; ++ply) {
            fn(static_cast<ChessBoard&>(*board));
            std::vector<MoveFull> legal;
            board->genLegalOnly(legal, board->side);
            if (legal.empty()) break;
            MoveFull m = pickMove(rng, legal, *board);
            board->checkMake(m.from, m.dest, m.promotion);
        }
    }
}

}  // namespace

// Every SAN spelling of every pseudo-legal move, and words that name no move,
// resolve as the reference resolves them, and leave the board as it was.
TEST(PgnReaderEquality, SanResolvesAsTheReference)
{
    long checked = 0;
    forEachPosition(7, 40, [&](ChessBoard& b) {
        std::vector<MoveFull> pseudo;
        b._gen(pseudo, b.side);
        std::vector<std::string> words = {"O-O", "O-O-O", "0-0", "O-O+", "O-O-O#", "Kg1", "Kc8", "Qd1", "Nf3", "Nbd2",
                                          "R1a3", "e8", "e8Q", "exd8=Q", "e8=K", "e8=", "h9", "Zz", "N", "xe4", "Pe4",
                                          "Ke2", "B:e4", "Ng1f3", "a1a1", "Qh4e1", "ed5", "X3e4", "0-0+", "0-0-0#", "O-O!?",
                                          "O-O-O?", "Bg1f3", "exd6e.p.", "exd3 e.p.", "e.p."};
        Rng rng{static_cast<uint64_t>(b.hashKey)};
        for (const auto& m : pseudo) {
            b.BoardCore::_make(m);
            Hist h = b.histList.back();
            std::string san = referenceQuickSan(b);
            b.BoardCore::_takeBack();
            words.push_back(san);
            for (int i = 0; i < 3; ++i) words.push_back(spell(rng, san, h));
            std::string plain = san;
            while (!plain.empty() && (plain.back() == '+' || plain.back() == '#')) plain.pop_back();
            if (plain.size() >= 3 && m.piece.type != PAWN && m.piece.type != KING && plain[0] != 'O') {
                std::string square = plain.substr(plain.size() - 2);
                words.push_back(plain.substr(0, 1) + square);   // no qualifier
                words.push_back(plain.substr(0, 1) + static_cast<char>('a' + (m.from & 7)) + square);
                words.push_back(plain.substr(0, 1) + static_cast<char>('8' - (m.from >> 3)) + square);
            }
        }
        const std::string fen = b.getFen(false, false);
        for (const auto& w : words) {
            Move expected = referenceSan(b, w);
            Move got = b.moveFromString_san(w, moveFormat);
            ASSERT_EQ(got, expected) << w << " in " << fen << ": got " << got.from << "-" << got.dest << " expected "
                                     << expected.from << "-" << expected.dest;
            ++checked;
        }
        ASSERT_EQ(b.getFen(false, false), fen);
    });
    EXPECT_GT(checked, 50000);
}

// The checked make and the quick make with SAN take, refuse and write every
// move as the reference does: every square pair, promotions among them.
TEST(PgnReaderEquality, MakesAsTheReference)
{
    long made = 0;
    forEachPosition(11, 16, [&](ChessBoard& b) {
        const std::string fen = b.getFen(false, false);
        const size_t plies = b.histList.size();
        for (int from = 0; from < 64; ++from) {
            if (b.pieces[from].side != b.side || b.pieces[from].isEmpty()) continue;
            for (int dest = 0; dest < 64; ++dest) {
                for (int promotion : {0, static_cast<int>(QUEEN), static_cast<int>(KNIGHT), static_cast<int>(PAWN)}) {
                    if (promotion && b.pieces[from].type != PAWN && promotion != QUEEN) continue;
                    std::string expected;
                    bool e = referenceCheckMake(b, from, dest, promotion);
                    if (e) {
                        expected = histText(b.histList.back());
                        b.BoardCore::_takeBack();
                    }
                    bool a = b._checkMake(from, dest, promotion);
                    ASSERT_EQ(a, e) << from << "-" << dest << "=" << promotion << " in " << fen;
                    if (a) {
                        ASSERT_EQ(histText(b.histList.back()), expected) << fen;
                        b.BoardCore::_takeBack();
                        ++made;
                    }
                    ASSERT_EQ(b.histList.size(), plies);
                    if (b._quickCheckMake(from, dest, promotion, true)) {
                        ASSERT_EQ(b.histList.back().moveString, referenceQuickSan(b)) << fen;
                        b.BoardCore::_takeBack();
                    }
                    ASSERT_EQ(b.getFen(false, false), fen);
                }
            }
        }
    });
    EXPECT_GT(made, 3000);
}

// Digests of whole readings (moves, texts, comments, lines, errors, FENs) with
// every usual flag set, as the reference reader gave them (Black's plain
// scores read from White's side, as our writers write them) for the texts
// with their "e.p." marks taken out: the reader passes over them, and with
// promotions written without "=" read as promotions. The SAN
// texts of the moves made do not tell a piece apart from a pinned one.
TEST(PgnReaderEquality, GeneratedGamesReadAsRecorded)
{
    std::string pgn = generatedGames(2026, 300);
    auto games = pgntest::splitGames(pgn);
    ASSERT_EQ(games.size(), 300u);
    // Most games read to their end; the rest stop at words made to be refused.
    size_t whole = 0, plies = 0;
    for (const auto& g : games) {
        std::unique_ptr<BoardCore> board(createBoard(string2ChessVariant(g.tag("Variant"))));
        board->newGame(g.tag("FEN"));
        PgnRecord record = g.record();
        whole += board->fromMoveList(record, Notation::san, 0) && board->moveErrorCount == 0;
        plies += board->histList.size();
    }
    EXPECT_GT(whole, 280u);
    EXPECT_GT(plies, 20000u);
    uint64_t got = digestText(pgn);
    EXPECT_EQ(got, 0x7e1ea73b478a6e62ULL) << std::hex << got;
}

TEST(PgnReaderEquality, SharedFilesReadAsRecorded)
{
    QVG_REQUIRE_DATA("pgn", dir);
    const std::pair<const char*, uint64_t> files[] = {
        {"anastasian-lewis.pgn", 0x24e61f514a1490bcULL},       {"chessbase-empty-line.pgn", 0x11d50f612e43a3ecULL},
        {"cutechess-fischerrandom.pgn", 0x9cbee7b8546e4bdbULL}, {"molinari-bordais-1979.pgn", 0xe7fd81c8aa83bfbbULL},
        {"uci-moves.pgn", 0x48d8b7a4a017dbedULL},              {"utf8-bom.pgn", 0xe9020dd90f828af4ULL},
    };
    size_t seen = 0;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) seen += std::string(e->d_name).find(".pgn") != std::string::npos;
        closedir(d);
    }
    EXPECT_EQ(seen, sizeof(files) / sizeof(files[0])) << "a shared PGN file without a recorded digest";
    for (const auto& f : files) {
        uint64_t got = digestText(pgntest::readFile(dir + "/" + f.first));
        EXPECT_EQ(got, f.second) << f.first << " 0x" << std::hex << got;
    }
}

namespace {

// Move texts full of what lies between moves: comments of both kinds with
// every line end, symbols, numbers, NAGs, side lines, castling with zeros,
// long words and texts cut anywhere.
std::string noisyMoveText(Rng& rng)
{
    static const char* const moves[] = {"e4", "e5", "Nf3", "Nc6", "Bb5", "a6", "Ba4", "Nf6", "0-0", "Be7",
                                        "Re1", "b5", "Bb3", "d6", "c3", "O-O", "h3", "Nb8", "d4", "Nbd7"};
    static const char* const bits[] = {" ", "  ", "\t", "\n", "\r\n", "\r", ".", "...", "!", "?!", "!!", " $1 ",
                                       "$14", "{", "}", ";", "%", "(", ")", "x", "+", "-", "=", "0", "1-0", "*",
                                       "[%clk 0:01:00]", "\xC3\xA9", "longwordofmanyletters", "{ a\r\n b }", "\n%x\n",
                                       "{}", "{ }", ";c\r\n", "( e4 )"};
    std::string text;
    const int count = 4 + rng.below(17);
    for (int k = 0; k < count; ++k) {
        if (k % 2 == 0 && rng.chance(70)) text += std::to_string(k / 2 + 1) + (rng.chance(80) ? ". " : ".");
        text += moves[k];
        if (rng.chance(40)) {
            const int n = 1 + rng.below(4);
            for (int b = 0; b < n; ++b) text += bits[rng.below(static_cast<int>(sizeof(bits) / sizeof(bits[0])))];
        }
        // A side line repeating the move read just now, then the next one.
        if (rng.chance(10) && k + 1 < count) text += std::string(" (") + moves[k] + " " + moves[k + 1] + ") ";
        text += rng.chance(90) ? " " : "";
    }
    if (rng.chance(50)) text.resize(static_cast<size_t>(rng.below(static_cast<int>(text.size()) + 1)));
    return text;
}

}  // namespace

// Readings of such texts (moves, lines, comments, symbols, errors with their
// texts and places) as the reader gave them before it was made faster, but
// for the comments by side lines (one opening a line stays before its first
// move, one after a line goes with the move the line replaced) and a comment
// cut off by the end of the text (it joins the comment before it instead of
// taking its place), and a lone letter with more text after it, which fails
// the reading, and a long form naming a piece its square does not hold
// (Bb5a6 with the bishop still on f1), which fails as an unknown move rather
// than an illegal one, and a null move "--", which fails the reading rather
// than being passed over: the moves and lines of every reading are as before,
// and no comment text of a whole reading is lost.
TEST(PgnReaderEquality, NoisyMoveTextsReadAsRecorded)
{
    Rng rng{77};
    Digest d;
    int whole = 0, commented = 0, failed = 0;
    for (int g = 0; g < 3000; ++g) {
        pgntest::Game game;
        game.moves = noisyMoveText(rng);
        for (int flags : kFlagSets) {
            digestReading(game, flags, d);
            std::unique_ptr<BoardCore> board(createBoard(ChessVariant::standard));
            board->newGame(std::string());
            const bool ok = board->fromMoveList(game.record(), Notation::san, flags);
            d.add(board->moveErrorReason);
            d.add(board->moveErrorPosition);
            whole += ok && board->histList.size() > 3;
            failed += !ok;
            for (const auto& h : board->histList) commented += !h.comment.empty();
        }
    }
    // The texts are of every kind: many read whole, many with comments, many fail.
    EXPECT_GT(whole, 2000);
    EXPECT_GT(commented, 4000);
    EXPECT_GT(failed, 5000);
    EXPECT_EQ(d.h, 0xe2a777665ac28755ULL) << std::hex << d.h;
}
