/*
 * Checks that moves are written to and read from text consistently in SAN, long (LAN) and
 * coordinate form. Fixed tables feed the parameterised suites, one position and one move text per
 * row. The round-trip tests play random games from fixed seeds, and in each position checkAllMoves
 * compares both makers and the readers on every legal move before the game goes on. Helpers return
 * at a fatal failure, so their callers look at HasFailure before continuing. The last test hands
 * whole games to pgn-extract and compares its SAN with ours.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/base/helpers.h"
#include "core/board/chessboard.h"
#include "core/board/chessboard960.h"
#include "common/testdata.h"

using namespace quorvel;

namespace {

Move notationMv(const std::string& text)
{
    return ChessBoard::chessMoveFromCoordiateString(text);
}

// Plays the move by one of the two makers and returns the SAN left in its history record; the last
// argument true asks the quick maker to write it. A refused move gives a text no SAN can equal, so
// the test fails with a readable value instead of reading an empty history.
std::string sanOf(const std::string& fen, const std::string& move, bool quick)
{
    ChessBoard b;
    b.newGame(fen);
    auto m = notationMv(move);
    bool ok = quick ? b._quickCheckMake(m.from, m.dest, m.promotion, true) : b.checkMake(m.from, m.dest, m.promotion);
    if (!ok) return "<refused>";
    return b.histList.back().moveString;
}

// A qualifier appears only when another piece of the kind could legally reach the square: the file
// first, then the row, then both. Knights on b1 and f3 give Nbd2. Rooks on a1 and a5 share a file
// and give R1a3. With queens on e4, h4 and h1 going to e1, h is shared with h1 and 4 with e4, so
// the text is Qh4e1.
struct SanCase {
    const char* fen;
    const char* move;
    const char* san;
};

// Qualifiers, captures, promotions, castling and check marks.
const SanCase sanCases[] = {
    {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "b1d2", "Nbd2"},
    {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a1a3", "R1a3"},
    {"8/8/1k6/8/4Q2Q/8/8/K6Q w - - 0 1", "h4e1", "Qh4e1"},
    {"4k3/8/8/8/8/8/R7/R3K3 w - - 0 1", "a2a5", "Ra5"},
    {"4k3/8/8/3b4/8/5N2/8/1N5K w - - 0 1", "b1d2", "Nd2"},           // f3 is pinned: no qualifier
    {"1r2k3/8/8/8/5N2/8/1N6/1K6 w - - 0 1", "f4d3", "Nd3"},           // b2 pinned on the file
    {"4k3/8/8/8/5N2/8/1N6/1K6 w - - 0 1", "f4d3", "Nfd3"},
    {"4k3/8/8/8/8/8/8/R4RK1 w - - 0 1", "a1d1", "Rad1"},
    {"4k3/8/8/6N1/8/8/8/4K1N1 w - - 0 1", "g1f3", "N1f3"},
    {"4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", "g1f3", "Nf3"},
    {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", "exd5"},
    {"4k3/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1", "e4d5", "exd5"},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "exd6"},
    {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7d8q", "exd8=Q+"},
    {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8n", "e8=N"},
    {"4k3/8/8/8/3p4/4P3/8/4K3 b - - 0 1", "d4e3", "dxe3"},
    {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e4", "e4"},
    {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", "O-O+"},
    {"2rkr3/2p1p3/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", "O-O-O#"},
    {"r3k3/8/8/8/8/8/8/4K3 b q - 0 1", "e8c8", "O-O-O"},
    {"k7/8/1Q6/8/8/8/8/4K3 w - - 0 1", "b6c7", "Qc7"},                 // stalemate: no mark
    {"k7/8/1Q6/8/8/8/8/4K3 w - - 0 1", "b6b7", "Qb7+"},
    {"k7/8/1Q6/8/8/8/8/1R2K3 w - - 0 1", "b6b7", "Qb7#"},
    {"4k3/8/8/8/8/8/8/4K2n w - - 0 1", "e1f1", "Kf1"},
    {"4k3/8/8/8/8/8/5n2/4K3 w - - 0 1", "e1f2", "Kxf2"},
};

class SanWriting : public ::testing::TestWithParam<SanCase> {};

// Both makers must write the expected text exactly, marks included, and the reader must turn it
// back into the move on a board where it has not been played.
TEST_P(SanWriting, BothWritersAndTheReaderAgree)
{
    const auto& c = GetParam();
    EXPECT_EQ(sanOf(c.fen, c.move, false), c.san);
    EXPECT_EQ(sanOf(c.fen, c.move, true), c.san);

    ChessBoard b;
    b.newGame(c.fen);
    EXPECT_EQ(b.moveFromString_san(c.san, moveFormat), notationMv(c.move));
}

INSTANTIATE_TEST_SUITE_P(Table, SanWriting, ::testing::ValuesIn(sanCases));

struct ReadCase {
    const char* fen;     // empty: the start position
    const char* text;
    const char* move;    // empty: the illegal move
};

const char* const promoFen = "8/4P3/8/8/8/8/8/k3K3 w - - 0 1";
const char* const castleFen = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
const char* const castleFenBlack = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";
const char* const captureFen = "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1";

// Reading is lenient in spelling: a capture sign without a capture (Nxf3), dashes, a missing "=",
// zeros for castling and trailing marks are accepted. It is strict in meaning: Bg1f3 fails because
// g1 holds a knight, and d5 fails when the pawns on c4 and e4 can both take there. Q4d4 fails
// because the queens on a4 and h4 share row 4, while Qa4d4 picks one. A pawn move to the last row
// without a piece, such as e8 or e8=, is refused.
const ReadCase readCases[] = {
    {"", "Nf3", "g1f3"}, {"", "N-f3", "g1f3"}, {"", "Ng1f3", "g1f3"}, {"", "Ng1-f3", "g1f3"},
    {"", "Nxf3", "g1f3"}, {"", "Nf3!?", "g1f3"}, {"", "e4", "e2e4"}, {"", "e2e4", "e2e4"},
    {"", "e2-e4", "e2e4"}, {"", "Pe4", "e2e4"}, {"", "e3", "e2e3"},
    {captureFen, "exd5", "e4d5"}, {captureFen, "ed5", "e4d5"},
    {promoFen, "e8=Q", "e7e8q"}, {promoFen, "e8=q", "e7e8q"}, {promoFen, "e8=N+", "e7e8n"},
    // Without the "=", as some programs write them.
    {promoFen, "e8Q", "e7e8q"}, {promoFen, "e8N+", "e7e8n"}, {promoFen, "e8r", "e7e8r"},
    {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "exd8B", "e7d8b"}, {promoFen, "e8K", ""},
    {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "exd8=Q+", "e7d8q"},
    {castleFen, "O-O", "e1g1"}, {castleFen, "O-O+", "e1g1"}, {castleFen, "0-0", "e1g1"},
    {castleFen, "O-O-O", "e1c1"}, {castleFen, "O-O-O+", "e1c1"}, {castleFen, "0-0-0", "e1c1"},
    {castleFen, "O-O#", "e1g1"}, {castleFen, "O-O-O#", "e1c1"},
    {castleFenBlack, "O-O", "e8g8"}, {castleFenBlack, "O-O-O", "e8c8"},
    {castleFen, "0-0+", "e1g1"}, {castleFen, "0-0-0#", "e1c1"}, {castleFen, "O-O!?", "e1g1"},
    {castleFen, "O-O-O?", "e1c1"}, {castleFen, "0-0-0+!", "e1c1"},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "exd6e.p.", "e5d6"}, {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "exd6 e.p.", "e5d6"},
    // A long form names the piece on its square.
    {"", "Bg1f3", ""}, {"", "Qe2e4", ""}, {"", "Pe2e4", "e2e4"}, {"", "Kg1f3", ""},
    // Two knights reach d2: the one that keeps the king safe; when both do,
    // the text names neither.
    {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nd2", ""},
    {"k7/8/8/8/Q6Q/8/8/Q3K3 w - - 0 1", "Q4d4", ""},
    {"k7/8/8/8/Q6Q/8/8/Q3K3 w - - 0 1", "Qa4d4", "a4d4"},
    {"4k3/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1", "d5", ""},
    {"4k3/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1", "cxd5", "c4d5"},
    {"4k3/8/8/3b4/8/5N2/8/1N5K w - - 0 1", "Nd2", "b1d2"},
    {"4k3/8/8/8/6b1/5N2/8/rN1K4 w - - 0 1", "Nd2", "b1d2"},
    {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nbd2", "b1d2"},
    {"4k3/8/8/6N1/8/8/8/4K1N1 w - - 0 1", "N5f3", "g5f3"},
    // Illegal.
    {promoFen, "e8=K", ""}, {promoFen, "e8", ""}, {promoFen, "e8=", ""},
    {"", "Xe4", ""}, {"", "0-0+!x", ""}, {"", "O-O-", ""}, {"", "e", ""}, {"", "Nf3 ", ""}, {"", "Nf4", ""},
    {"", "e5", ""}, {"", "Ke2", ""}, {"", "i9", ""}, {"", "", ""},
};

class SanReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SanReading, Table)
{
    const auto& c = GetParam();
    ChessBoard b;
    b.newGame(c.fen);
    auto expected = *c.move ? notationMv(c.move) : Move::illegalMove;
    auto before = b.getFen(false, false);
    EXPECT_EQ(b.moveFromString_san(c.text, moveFormat), expected) << c.text;
    // Trying candidates leaves the position as it was.
    EXPECT_EQ(b.getFen(false, false), before);
    // FEN doesn't show the key, so it is checked apart: a trial move taken back badly could leave
    // the right pieces with a wrong key.
    EXPECT_TRUE(b.isHashKeyValid());
}

INSTANTIATE_TEST_SUITE_P(Table, SanReading, ::testing::ValuesIn(readCases));

// Both knights are pinned, f3 by the bishop on g4 and b1 by the rook on a1, yet the reader still
// gives a move, b1d2 in the table above. A text that can be read is therefore no proof of a legal
// move, and checkMake has the last word.
TEST(SanReading, BothPinnedIsRefusedByTheMaker)
{
    ChessBoard b;
    b.newGame("4k3/8/8/8/6b1/5N2/8/rN1K4 w - - 0 1");
    auto key = b.hashKey;
    auto m = b.moveFromString_san("Nd2", moveFormat);
    EXPECT_EQ(b.hashKey, key);
    EXPECT_FALSE(b.checkMake(m.from, m.dest, m.promotion));
}

// Square numbers start at a8 and go row by row, so e7 is 8 + 4 = 12 and e8 is 4. An unusable
// promotion letter, as in e7e8k, is dropped and reads as promotion 0, while a short text or a
// square off the board gives the illegal move.
TEST(CoordinateText, ReadingAndWriting)
{
    ChessBoard b;
    b.newGame("");
    const std::pair<const char*, Move> cases[] = {
        {"e7e8q", Move(12, 4, QUEEN)}, {"e7e8Q", Move(12, 4, QUEEN)}, {"e7e8=q", Move(12, 4, QUEEN)},
        {"e7e8=Q", Move(12, 4, QUEEN)}, {"e7e8n", Move(12, 4, KNIGHT)}, {"e7e8", Move(12, 4, 0)},
        {"e7e8k", Move(12, 4, 0)}, {"e2e", Move::illegalMove}, {"e2", Move::illegalMove},
        {"i2e4", Move::illegalMove}, {"e2e9", Move::illegalMove},
    };
    for (const auto& [text, move] : cases) EXPECT_EQ(b.moveFromString_coordinate(text, moveFormat), move) << text;

    EXPECT_EQ(ChessBoard::moveString_coordinate(Move(12, 4, QUEEN)), "e7e8q");
    // A pawn can become neither 7 nor PAWN, so this writer leaves the letter off;
    // toCoordinateString below does write p for PAWN.
    EXPECT_EQ(ChessBoard::moveString_coordinate(Move(12, 4, 7)), "e7e8");
    EXPECT_EQ(ChessBoard::moveString_coordinate(Move(12, 4, PAWN)), "e7e8");

    auto list = ChessBoard::coordinateString2Moves("1.e2e4 e7e5 2.g1f3");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2], notationMv("g1f3"));
    // A result such as 1-0 adds nothing to the list, but * adds an entry with both squares -1, so
    // the length is not always the number of moves.
    EXPECT_EQ(ChessBoard::coordinateString2Moves("1.e2e4 e7e5 2.g1f3 1-0").size(), 3u);
    auto starred = ChessBoard::coordinateString2Moves("1. e2e4 *");
    ASSERT_EQ(starred.size(), 2u);
    EXPECT_EQ(starred[1].from, -1);
    EXPECT_EQ(starred[1].dest, -1);

    // Bare moves of any variant, optionally mirrored across the files.
    EXPECT_EQ(notationMv("e2e4").toCoordinateString(ChessVariant::standard, moveFormat, false), "e2e4");
    EXPECT_EQ(notationMv("e2e4").toCoordinateString(ChessVariant::chess960, moveFormat, true), "d2d4");
    EXPECT_EQ(Move(12, 4, PAWN).toCoordinateString(ChessVariant::standard, moveFormat, false), "e7e8p");
    // A xiangqi board has nine columns and its rows count down from 9, so 0 is a9 and 9 is a8, and
    // the mirror sends a to i.
    EXPECT_EQ(Move(0, 9, 0).toCoordinateString(ChessVariant::xiangqi, moveFormat, false), "a9a8");
    EXPECT_EQ(Move(0, 9, 0).toCoordinateString(ChessVariant::xiangqi, moveFormat, true), "i9i8");
    EXPECT_EQ(notationMv("e2e4").toCoordinateString(ChessVariant::unknown, moveFormat, false), "");
}

TEST(LanText, WriterAndNotationChoice)
{
    // Builds a move with its piece by hand, so the LAN writer can be tested without a board: it
    // takes the letter from the piece the move carries.
    auto full = [](const char* text, int type, Side side) {
        auto m = notationMv(text);
        return MoveFull(m.from, m.dest, m.promotion, Piece(type, side));
    };
    EXPECT_EQ(BoardCore::toString_lan(full("e7e8q", PAWN, Side::white), ChessVariant::standard), "e7e8=q");
    EXPECT_EQ(BoardCore::toString_lan(full("e1g1", KING, Side::white), ChessVariant::standard), "Ke1g1");
    EXPECT_EQ(BoardCore::toString_lan(full("e5f7", KNIGHT, Side::black), ChessVariant::standard), "Ne5f7");
    EXPECT_EQ(BoardCore::toString_lan(full("e2e4", PAWN, Side::white), ChessVariant::chess960), "e2e4");

    ChessBoard b;
    b.newGame("");
    ASSERT_TRUE(b.checkMake(notationMv("g1f3").from, notationMv("g1f3").dest, 0));
    const auto& h = b.histList.back();
    EXPECT_EQ(b.toString(h, Notation::san), "Nf3");
    EXPECT_EQ(b.toString(h, Notation::lan), "Ng1f3");
    EXPECT_EQ(b.toString(h, Notation::coordinate), "g1f3");
    // 3 and 7 name no notation, and toString falls back to coordinate text for them.
    EXPECT_EQ(b.toString(h, static_cast<Notation>(3)), "g1f3");
    EXPECT_EQ(b.toString(h, static_cast<Notation>(7)), "g1f3");

    EXPECT_EQ(ChessBoard::hist2String(h, Notation::san), "Nf3");
    EXPECT_EQ(ChessBoard::hist2String(h, Notation::lan), "Ng1f3");
    EXPECT_EQ(ChessBoard::hist2String(h, Notation::coordinate), "g1f3");
    // hist2String is static and has only the record to go by. A move with equal squares gives an
    // empty text, and so does LAN for a piece type without a letter, such as 9.
    HistBasic same;
    same.move = full("e2e2", PAWN, Side::white);
    EXPECT_EQ(ChessBoard::hist2String(same, Notation::lan), "");
    EXPECT_EQ(ChessBoard::hist2String(same, Notation::coordinate), "");
    HistBasic odd;
    odd.move = full("e2e4", 9, Side::white);
    EXPECT_EQ(ChessBoard::hist2String(odd, Notation::lan), "");

    // A move made without SAN shows an empty SAN text.
    ChessBoard q;
    q.newGame("");
    ASSERT_TRUE(q._quickCheckMake(notationMv("e2e4").from, notationMv("e2e4").dest, 0, false));
    EXPECT_EQ(q.toString(q.histList.back(), Notation::san), "");
}

TEST(SanWriting, EmptyHistoryOrPieceWritesNothing)
{
    ChessBoard b;
    b.newGame("");
    EXPECT_FALSE(b.createSanStringForLastMove(moveFormat));
    EXPECT_FALSE(b.createStringForLastMove({}));
}

// Every legal move of the position: both SAN writers agree, the SAN texts of
// the position are distinct, and SAN, LAN and coordinate texts read back to
// the move.
void checkAllMoves(ChessBoard& b, int& checked)
{
    std::vector<MoveFull> moves;
    b.genLegalOnly(moves, b.side);
    std::set<std::string> seen;
    for (const auto& m : moves) {
        // The quick maker plays on a copy taken before b moves, so both start from the same
        // position. A Chess960 board has to be copied as its own class, because copying it as a
        // ChessBoard would slice off its own behaviour.
        std::unique_ptr<ChessBoard> copy(b.variant == ChessVariant::chess960
            ? static_cast<ChessBoard*>(new ChessBoard960(static_cast<ChessBoard960&>(b))) : new ChessBoard(b));
        ASSERT_TRUE(b.checkMake(m.from, m.dest, m.promotion)) << b.getFen(false, false);
        auto san = b.histList.back().moveString;
        auto lan = b.toString(b.histList.back(), Notation::lan);
        // san and lan are copies, so they outlive the record removed here. The readers below need
        // the position before the move, since they look for the move in it.
        b.takeBack();

        ASSERT_TRUE(copy->_quickCheckMake(m.from, m.dest, m.promotion, true));
        EXPECT_EQ(copy->histList.back().moveString, san) << b.getFen(false, false);

        // insert answers false for a text already in the set, which means two moves of this
        // position share one SAN.
        EXPECT_TRUE(seen.insert(san).second) << san << " twice in " << b.getFen(false, false);
        const Move plain(m.from, m.dest, m.promotion);
        EXPECT_EQ(b.moveFromString_san(san, moveFormat), plain) << san << " in " << b.getFen(false, false);
        EXPECT_EQ(b.moveFromString_san(lan, moveFormat), plain) << lan << " in " << b.getFen(false, false);
        EXPECT_EQ(b.moveFromString_coordinate(b.toString(plain), moveFormat), plain);
        checked++;
    }
}

// Checks a position, then plays one random legal move, until the plies run out or no move is left.
// A failed ASSERT ends just the function it stands in, so the walk has to ask for failures itself
// before it plays on.
void randomWalk(ChessBoard& b, std::mt19937& rng, int plies, int& checked)
{
    for (int ply = 0; ply < plies; ply++) {
        checkAllMoves(b, checked);
        if (::testing::Test::HasFailure()) return;
        std::vector<MoveFull> moves;
        b.genLegalOnly(moves, b.side);
        if (moves.empty()) return;
        // Captures and promotions first now and then, so short games meet them.
        std::vector<MoveFull> sharp;
        for (const auto& m : moves) {
            if (m.promotion || !b.pieces[static_cast<size_t>(m.dest)].isEmpty()) sharp.push_back(m);
        }
        // Both choices are vectors of one type, so list refers to the chosen one without a copy.
        // rng is not drawn here when sharp is empty, so changing this condition changes all the
        // games that follow.
        const auto& list = !sharp.empty() && rng() % 3 == 0 ? sharp : moves;
        const auto& m = list[rng() % list.size()];
        ASSERT_TRUE(b.checkMake(m.from, m.dest, m.promotion));
    }
}

TEST(SanRoundTrip, RandomGamesFromTheStart)
{
    std::mt19937 rng(12);
    int checked = 0;
    for (int game = 0; game < 12; game++) {
        ChessBoard b;
        b.newGame("");
        randomWalk(b, rng, 160, checked);
        if (HasFailure()) return;
    }
    // At most 12 * 160 = 1920 positions are visited, so the bound asks for more than ten moves in
    // each on average and catches walks that end too soon.
    EXPECT_GT(checked, 20000);
}

TEST(SanRoundTrip, BratkoKopecPositions)
{
    QVG_REQUIRE_DATA("epd/bratko-kopec.epd", path);
    std::ifstream in(path);
    std::string line;
    std::mt19937 rng(7);
    int positions = 0, checked = 0;
    while (std::getline(in, line)) {
        // The first four fields of an EPD line give the position without move counters, so "0 1"
        // is added to make a full FEN. Shorter lines are passed over.
        auto fields = splitString(line, ' ');
        if (fields.size() < 4) continue;
        ChessBoard b;
        b.newGame(fields[0] + " " + fields[1] + " " + fields[2] + " " + fields[3] + " 0 1");
        ASSERT_TRUE(b.isValid()) << line;
        randomWalk(b, rng, 20, checked);
        if (HasFailure()) return;
        positions++;
    }
    // Without this count, an empty or shortened data file would pass with little or nothing
    // checked.
    EXPECT_EQ(positions, 24);
}

TEST(SanRoundTrip, Chess960Games)
{
    std::mt19937 rng(960);
    int checked = 0, castlings = 0;
    for (int game = 0; game < 24; game++) {
        ChessBoard960 b;
        b.newGame(ChessBoard960::index2Fen(static_cast<int>(rng() % 960)));
        for (int ply = 0; ply < 80 && !HasFailure(); ply++) {
            checkAllMoves(b, checked);
            std::vector<MoveFull> moves;
            b.genLegalOnly(moves, b.side);
            if (moves.empty()) break;
            // Castle whenever possible so that every castling form meets the texts.
            const MoveFull* pick = &moves[rng() % moves.size()];
            // Castling is given as the king moving onto its own rook, which no other move does.
            // The last one found replaces the random pick. pick points into moves, so that vector
            // must stay untouched until the move is played.
            for (const auto& m : moves) {
                const auto& t = b.pieces[static_cast<size_t>(m.dest)];
                if (m.piece.type == KING && t.type == ROOK && t.side == m.piece.side) pick = &m;
            }
            ASSERT_TRUE(b.checkMake(pick->from, pick->dest, pick->promotion));
            const auto& san = b.histList.back().moveString;
            // rfind with position 0 tests just the start of the text, so O-O-O and castlings with
            // a check mark count too.
            if (san.rfind("O-O", 0) == 0) castlings++;
        }
        if (HasFailure()) return;
    }
    EXPECT_GT(castlings, 10);
}

// pgn-extract replays our SAN and writes it back in its own SAN, which
// names a piece only beside others that could legally make the move. Games
// from the start and from positions crowded with knights, rooks and queens
// next to pins, where pinned pieces share destinations with free ones.
TEST(SanPeers, PgnExtractAcceptsOurSan)
{
    QVG_REQUIRE_PROGRAM("pgn-extract", program);
    qvgtest::TempDir dir;
    std::mt19937 rng(2024);
    // A random position of kings, knights, bishops, rooks and queens (no
    // pawns, so no promotion muddles the counts) that a game could reach.
    auto crowded = [&rng]() {
        // Draws until a position passes. 22 pieces go onto 64 squares, so the inner loop can
        // always find a free one. Positions that positionError objects to, or that have no legal
        // move, are thrown away.
        for (;;) {
            std::string squares(64, '.');
            for (char c : std::string("KkNNNnnnBBbbRRRrrrQQqq")) {
                size_t sq;
                do sq = rng() % 64; while (squares[sq] != '.');
                squares[sq] = c;
            }
            std::string fen;
            // A run of empty squares becomes its length, written before the next piece or at the
            // end of the row: "..N....k" gives 2N4k.
            for (int row = 0; row < 8; row++) {
                int empty = 0;
                for (int col = 0; col < 8; col++) {
                    const char c = squares[static_cast<size_t>(row * 8 + col)];
                    if (c == '.') {
                        empty++;
                        continue;
                    }
                    if (empty) fen += std::to_string(empty);
                    empty = 0;
                    fen += c;
                }
                if (empty) fen += std::to_string(empty);
                if (row < 7) fen += '/';
            }
            fen += " w - - 0 1";
            ChessBoard b;
            b.newGame(fen);
            std::vector<MoveFull> moves;
            b.genLegalOnly(moves, b.side);
            if (b.positionError().empty() && !moves.empty()) return fen;
        }
    };

    std::string pgn;
    std::vector<std::string> ours;
    int pinnedBesides = 0;   // moves with a pinned piece of the kind reaching the square
    for (int game = 0; game < 30; game++) {
        const std::string fen = game < 6 ? std::string() : crowded();
        ChessBoard b;
        b.newGame(fen);
        std::string text, result = "*";
        for (int ply = 0; ply < 200; ply++) {
            std::vector<MoveFull> moves, pseudo;
            b.genLegalOnly(moves, b.side);
            if (moves.empty()) {
                // With no legal move left, the game is a draw without check and lost for the side
                // to move with it. A game cut off at 200 plies keeps "*".
                result = !b.isIncheck(b.side) ? "1/2-1/2" : b.side == Side::white ? "0-1" : "1-0";
                break;
            }
            b.gen(pseudo, b.side);
            // Moves with a pinned piece of their kind reaching their square are
            // played first when there are any.
            auto legal = [&](const MoveFull& p) {
                // The promotion isn't compared, because pawns are ruled out before this is asked.
                for (const auto& l : moves) {
                    if (l.from == p.from && l.dest == p.dest) return true;
                }
                return false;
            };
            std::vector<MoveFull> sharp, besidePinned;
            for (const auto& m : moves) {
                if (m.promotion || !b.pieces[static_cast<size_t>(m.dest)].isEmpty()) sharp.push_back(m);
                for (const auto& p : pseudo) {
                    if (p.dest == m.dest && p.from != m.from && p.piece.type == m.piece.type && m.piece.type != PAWN &&
                        !legal(p)) {
                        besidePinned.push_back(m);
                        // One pinned piece is enough; going on could add the same move twice.
                        break;
                    }
                }
            }
            // When there are moves beside a pinned piece, one of them is taken for three of the
            // four remainders. Otherwise captures and promotions get about half of the draws if
            // there are any, and the rest go to the full list.
            const auto& list = !besidePinned.empty() && rng() % 4 ? besidePinned
                               : !sharp.empty() && rng() % 2 ? sharp : moves;
            const auto m = list[rng() % list.size()];
            // list is a reference, so comparing addresses tells which vector was picked, and the
            // result adds 1 or 0.
            pinnedBesides += &list == &besidePinned;
            ASSERT_TRUE(b.checkMake(m.from, m.dest, m.promotion));
            ours.push_back(b.histList.back().moveString);
            // The history already holds this move: at ply 4 its size is 5, and 5 / 2 + 1 gives
            // move number 3. The side has changed too, so white to move here means that black has
            // just played.
            if (ply % 2 == 0) text += std::to_string(b.histList.size() / 2 + 1) + (b.side == Side::white ? "... " : ". ");
            text += ours.back() + (ply % 12 == 11 ? "\n" : " ");
        }
        pgn += "[Event \"?\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"?\"]\n"
               "[White \"?\"]\n[Black \"?\"]\n[Result \"" + result + "\"]\n";
        // A game from another position needs its FEN among the tags, or its moves would be
        // replayed from the usual start.
        if (!fen.empty()) pgn += "[SetUp \"1\"]\n[FEN \"" + fen + "\"]\n";
        pgn += "\n" + text + result + "\n\n";
    }
    EXPECT_GT(pinnedBesides, 20);

    auto in = dir.file("games.pgn"), out = dir.file("out.pgn"), log = dir.file("log.txt");
    // The unnamed stream is destroyed at the end of the statement, which writes out and closes the
    // file before the program opens it.
    std::ofstream(in) << pgn;
    // timeout stops the program after 20 seconds and kills it 2 seconds later if it still runs. -s
    // silences its progress reports, so the log can be expected to stay empty when it accepts the
    // games.
    auto cmd = "timeout -k 2 20 '" + program + "' -s -Wsan --nocomments -o '" + out + "' '" + in + "' 2>'" + log + "'";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << cmd;
    std::ifstream logIn(log);
    std::string logText((std::istreambuf_iterator<char>(logIn)), std::istreambuf_iterator<char>());
    EXPECT_EQ(logText, "");

    std::ifstream outIn(out);
    std::string outText((std::istreambuf_iterator<char>(outIn)), std::istreambuf_iterator<char>());
    // Its SAN is ours, move for move (it adds the move numbers).
    std::vector<std::string> words;
    for (auto& l : splitString(outText, '\n')) {
        if (l.empty() || l[0] == '[') continue;
        for (auto& w : splitString(l, ' ')) {
            // Move numbers and the results 1-0, 0-1 and 1/2-1/2 begin with a digit, and SAN never
            // does, since castling is written with the letter O. The cast is needed because
            // isdigit is undefined for negative characters.
            if (w.empty() || w == "*" || std::isdigit(static_cast<unsigned char>(w[0]))) continue;
            words.push_back(w);
        }
    }
    EXPECT_EQ(words, ours);
}

}  // namespace
