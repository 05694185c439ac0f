/*
 * Checks move generation and the two ways to make a move, by setting positions from FEN and
 * comparing moves as coordinate text. Expected lists are in generation order, so reordering the
 * generator fails here even when the set of moves stays the same. gen gives pseudo-legal moves,
 * while genLegalOnly leaves out those that expose the king. checkMake and _quickCheckMake both
 * refuse bad moves, and a refusal must leave the history empty and the position as it was.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/board/chessboard960.h"

using namespace quorvel;

namespace {

int genSq(const char* name) { return chessCoordinateStringToPos(name); }

std::string joined(const ChessBoard& b, const std::vector<MoveFull>& moves)
{
    std::string s;
    for (const auto& m : moves) {
        if (!s.empty()) s += ' ';
        s += b.toString(m, moveFormat);
    }
    return s;
}

std::string pseudo(const ChessBoard& b, Side s)
{
    std::vector<MoveFull> moves;
    b.gen(moves, s);
    return joined(b, moves);
}

// Holds dataMutex for the call. A std::mutex can't be locked twice by one thread, so
// _quickCheckMake must not lock it itself. The last argument false leaves out the SAN text.
bool quick(ChessBoard& b, const char* text)
{
    auto m = ChessBoard::chessMoveFromCoordiateString(text);
    std::lock_guard<std::mutex> lock(b.dataMutex);
    return b._quickCheckMake(m.from, m.dest, m.promotion, false);
}

// The whole observable state of a position, key included.
std::string state(const ChessBoard& b)
{
    return b.getFen(false, false) + " " + std::to_string(b.hashKey) + " " + std::to_string(b.status);
}

}  // namespace

// Squares are scanned row by row from a8 to h1, so the pawns on row 2 come before the knights on
// row 1, and each pawn's single step before its double. 16 pawn moves and 4 knight moves make the
// 20.
TEST(MoveGen, StartPositionOrder)
{
    ChessBoard b;
    b.newGame("");
    EXPECT_EQ(pseudo(b, Side::white),
              "a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 h2h4 b1c3 b1a3 g1h3 g1f3");
    std::vector<MoveFull> legal;
    b.genLegalOnly(legal, Side::white);
    EXPECT_EQ(legal.size(), 20u);
    EXPECT_GE(legal.capacity(), 250u);
    EXPECT_EQ(legal[0].piece.type, PAWN);
    EXPECT_EQ(legal[0].piece.side, Side::white);
}

TEST(MoveGen, PromotionsInOrder)
{
    ChessBoard b;
    b.newGame("3r1r2/4P3/8/8/8/8/8/k3K3 w - - 0 1");
    std::vector<MoveFull> moves;
    b.gen(moves, Side::white);
    std::string s = joined(b, moves);
    // The pawn's square is scanned before the king's, so cutting at " e1" leaves 3 destinations
    // times 4 pieces: straight ahead first, then f8, then d8, each as queen, rook, bishop, knight.
    EXPECT_EQ(s.substr(0, s.find(" e1")),
              "e7e8q e7e8r e7e8b e7e8n e7f8q e7f8r e7f8b e7f8n e7d8q e7d8r e7d8b e7d8n");

    std::vector<MoveFull> list;
    // A promotion of 0 or -1 leaves the piece open and gives all four moves; a named piece gives
    // just that one.
    b.genLegal(list, Side::white, genSq("e7"), genSq("e8"), 0);
    EXPECT_EQ(list.size(), 4u);
    list.clear();
    b.genLegal(list, Side::white, genSq("e7"), genSq("e8"), -1);
    EXPECT_EQ(list.size(), 4u);
    list.clear();
    b.genLegal(list, Side::white, genSq("e7"), genSq("e8"), KNIGHT);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].promotion, KNIGHT);

    // isLegalMove answers yes with the piece left open, but checkMake needs one and records
    // nothing without it.
    EXPECT_TRUE(b.isLegalMove(genSq("e7"), genSq("e8"), 0));
    EXPECT_FALSE(b.checkMake(genSq("e7"), genSq("e8"), 0));
    EXPECT_TRUE(b.histList.empty());
    EXPECT_TRUE(b.checkMake(genSq("e7"), genSq("e8"), QUEEN));
    EXPECT_EQ(b.pieces[static_cast<size_t>(genSq("e8"))].type, QUEEN);
    EXPECT_EQ(b.histList.size(), 1u);
}

// The pieces are the same in both positions, so the capture in passing on e3 depends on the FEN's
// en-passant field alone.
TEST(MoveGen, EnpassantOnlyWithItsSquare)
{
    ChessBoard b;
    b.newGame("4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1");
    std::vector<MoveFull> moves;
    b.gen(moves, Side::black);
    std::string s = joined(b, moves);
    EXPECT_NE(s.find("d4d3 d4e3"), std::string::npos) << s;
    b.newGame("4k3/8/8/8/3pP3/8/8/4K3 b - - 0 1");
    s = pseudo(b, Side::black);
    EXPECT_NE(s.find("d4d3"), std::string::npos);
    EXPECT_EQ(s.find("d4e3"), std::string::npos);
}

// The king steps over d1 to c1, or f1 to g1, and neither those squares nor e1 may be attacked. b1
// is crossed by the rook alone, so it must be empty but may be attacked.
TEST(MoveGen, CastlingNeedsSafePathAndEmptySquares)
{
    struct Case {
        const char* fen;
        bool queenSide, kingSide;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, true},
        {"r3k2r/8/8/8/8/8/4r3/R3K2R w KQkq - 0 1", false, false},   // in check
        {"r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1", true, false},    // f1 attacked
        {"r3k2r/8/8/8/8/8/3r4/R3K2R w KQkq - 0 1", false, true},    // d1 attacked
        {"r3k2r/8/8/8/8/8/8/RN2K2R w KQkq - 0 1", false, true},     // b1 occupied
        {"r3k2r/8/8/8/8/8/1r6/R3K2R w KQkq - 0 1", true, true},     // b1 attacked is fine
        {"r3k2r/8/8/8/8/8/8/R3K2R w kq - 0 1", false, false},       // no rights
    };
    for (const auto& c : cases) {
        ChessBoard b;
        b.newGame(c.fen);
        std::vector<MoveFull> moves;
        b.genLegalOnly(moves, Side::white);
        auto s = joined(b, moves);
        EXPECT_EQ(s.find("e1c1") != std::string::npos, c.queenSide) << c.fen;
        EXPECT_EQ(s.find("e1g1") != std::string::npos, c.kingSide) << c.fen;
    }
    // The queen side is generated before the king side.
    ChessBoard b;
    b.newGame("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
    auto s = pseudo(b, Side::black);
    EXPECT_LT(s.find("e8c8"), s.find("e8g8"));
}

// The side passed to beAttacked is the attacker, and the square asked about may be empty, as a8 is
// here. A pawn on a4 is enough to stop the rook on a1.
TEST(MoveGen, AttacksStopAtTheFirstPiece)
{
    ChessBoard b;
    b.newGame("8/8/8/8/8/8/8/R3K2k w - - 0 1");
    EXPECT_TRUE(b.beAttacked(genSq("a8"), Side::white));
    b.newGame("8/8/8/8/p7/8/8/R3K2k w - - 0 1");
    EXPECT_FALSE(b.beAttacked(genSq("a8"), Side::white));
    b.newGame("8/1K6/8/8/8/8/8/7k w - - 0 1");
    EXPECT_TRUE(b.beAttacked(genSq("a8"), Side::white));
    b.newGame("8/8/1K6/8/8/8/8/7k w - - 0 1");
    EXPECT_FALSE(b.beAttacked(genSq("a8"), Side::white));
    // Pawns attack forward only, and not straight ahead.
    b.newGame("8/8/8/3p4/4P3/8/8/K6k w - - 0 1");
    EXPECT_TRUE(b.beAttacked(genSq("d5"), Side::white));
    EXPECT_FALSE(b.beAttacked(genSq("e5"), Side::white));
    EXPECT_TRUE(b.beAttacked(genSq("e4"), Side::black));
    EXPECT_FALSE(b.beAttacked(genSq("d3"), Side::white));
    // No king, no check.
    b.newGame("8/8/8/8/8/8/8/r6k w - - 0 1");
    EXPECT_FALSE(b.isIncheck(Side::white));
}

// The bishop on e2 shields e1 from the rook on e7. Going to d3 follows its diagonal but opens the
// e file, so the move must be refused with FEN, key and status kept.
TEST(MoveGen, PinnedPieceIsRefusedAndHistoryUnchanged)
{
    ChessBoard b;
    b.newGame("4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1");
    auto before = state(b);
    EXPECT_FALSE(b.checkMake(genSq("e2"), genSq("d3"), 0));
    EXPECT_FALSE(b.isLegalMove(genSq("e2"), genSq("d3"), 0));
    EXPECT_TRUE(b.histList.empty());
    EXPECT_EQ(state(b), before);
    EXPECT_TRUE(b.checkMake(genSq("e1"), genSq("d1"), 0));
    EXPECT_EQ(b.histList.size(), 1u);

    // Squares outside 0 to 63, and a move onto its own square, are answered with false.
    EXPECT_FALSE(b.isLegalMove(-1, 3, 0));
    EXPECT_FALSE(b.isLegalMove(3, 3, 0));
    EXPECT_FALSE(b.isLegalMove(64, 3, 0));
    EXPECT_FALSE(b.checkMake(genSq("e2"), genSq("e3"), 0));   // not the side to move
}

TEST(MoveGen, CheckMakeRefusesAStaleKey)
{
    ChessBoard b;
    b.newGame("");
    // Flipping one bit makes the key disagree with the pieces. checkMake then refuses the
    // otherwise legal e2e4 and prints a message, which is captured so the test can read it.
    b.hashKey ^= 1;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(b.checkMake(genSq("e2"), genSq("e4"), 0));
    auto out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("BoardCore::isHashKeyValid, INVALID"), std::string::npos);
}

// The moves build on each other: f1e1 works only if castling brought the rook from h1 to f1, and
// the king must then stand on g1.
TEST(QuickMake, AcceptsSoundGeometry)
{
    ChessBoard b;
    b.newGame("");
    for (auto m : {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "g8f6", "e1g1", "f6e4", "d2d4", "e5d4", "f1e1"}) {
        ASSERT_TRUE(quick(b, m)) << m;
    }
    EXPECT_EQ(b.histList.size(), 11u);
    EXPECT_EQ(b.pieces[static_cast<size_t>(genSq("g1"))].type, KING);
    // The key carried through eleven moves must equal the one initHashKey gives for the final
    // position.
    EXPECT_EQ(b.initHashKey(), b.hashKey);

    b.newGame("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    EXPECT_TRUE(quick(b, "e5d6"));
    // The captured pawn stands on d5, beside the target d6, so it needs its own removal.
    EXPECT_EQ(b.pieces[static_cast<size_t>(genSq("d5"))].type, EMPTY);

    b.newGame("4k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_TRUE(quick(b, "b7b8n"));
    EXPECT_EQ(b.pieces[static_cast<size_t>(genSq("b8"))].type, KNIGHT);
}

// Some refusals rest on the shape of the move alone, others on the king's safety, as for the
// pinned bishop. In both kinds FEN, key and status must come out unchanged.
TEST(QuickMake, RefusesWhatWouldCorruptThePosition)
{
    struct Case {
        const char* fen;
        const char* move;
    } cases[] = {
        {"4k3/8/8/8/8/4p3/4P3/4K3 w - - 0 1", "e2e3"},            // push onto a piece
        {"4k3/8/8/8/4p3/8/4P3/4K3 w - - 0 1", "e2e4"},            // double onto a piece
        {"4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", "e2e4"},            // double over a piece
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2d3"},              // diagonal to an empty square
        {"4k3/8/8/3pP3/8/8/8/4K3 w - c6 0 1", "e5d6"},            // not the en-passant square
        {"4k3/8/8/8/8/8/3P4/4K3 w - - 0 1", "d2d3q"},             // promotion mid-board
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8"},              // last row without promotion
        {"4k3/8/8/8/8/8/8/4K1NR w - - 0 1", "g1f3q"},             // promotion for a knight
        {"r3k2r/8/8/8/8/8/8/R3K2R w kq - 0 1", "e1g1"},           // no right
        {"r3k2r/8/8/8/8/8/4r3/R3K2R w KQkq - 0 1", "e1g1"},       // in check
        {"r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1", "e1g1"},       // through an attacked square
        {"r3k2r/8/8/8/8/8/8/RN2K2R w KQkq - 0 1", "e1c1"},        // b1 occupied
        {"r3k2r/8/8/8/8/8/8/R3K1NR w KQkq - 0 1", "e1g1"},        // g1 occupied
        {"r3k2r/8/8/8/8/8/8/R3KB1R w KQkq - 0 1", "e1g1"},        // f1 occupied
        {"4k3/8/8/8/8/8/8/R3K2B w Q - 0 1", "e1g1"},              // no rook
        {"4k3/8/8/8/8/8/8/B3K3 w - - 0 1", "a1c2"},               // bishop off its lines
        {"4k3/8/8/8/8/8/1p6/B3K3 w - - 0 1", "a1c3"},             // bishop through a piece
        {"4k3/8/8/8/8/8/8/N3K3 w - - 0 1", "a1h2"},               // knight wrap
        {"4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", "e2d3"},            // pinned
    };
    for (const auto& c : cases) {
        ChessBoard b;
        b.newGame(c.fen);
        auto before = state(b);
        EXPECT_FALSE(quick(b, c.move)) << c.fen << " " << c.move;
        EXPECT_EQ(state(b), before) << c.fen;
        EXPECT_TRUE(b.histList.empty());
    }
    // The sound forms of the same moves are still taken.
    ChessBoard b;
    b.newGame("r3k2r/8/8/8/8/8/1r6/R3K2R w KQkq - 0 1");
    EXPECT_TRUE(quick(b, "e1c1"));
    b.newGame("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    EXPECT_TRUE(quick(b, "e1g1"));
    EXPECT_EQ(b.pieces[static_cast<size_t>(genSq("f1"))].type, ROOK);
}

// The move is written from the king's square to the rook's, but the king lands on g1 or c1. For
// b1h1 it walks from c1 to g1, so a rook on f2 or a bishop on f1 stops it. The letters H and A
// name the files of the rooks that hold a right.
TEST(QuickMake, Chess960CastlingNeedsItsRightAndSafety)
{
    // King b1, rooks a1 and h1: king-takes-rook castling.
    struct Case {
        const char* fen;
        const char* move;
        bool ok;
    } cases[] = {
        {"6kr/8/8/8/8/8/8/RK5R w HA - 0 1", "b1h1", true},
        {"6kr/8/8/8/8/8/8/RK5R w A - 0 1", "b1h1", false},     // no right
        {"6kr/8/8/8/8/8/8/RK5R w HA - 0 1", "b1a1", true},
        {"6kr/8/8/8/8/8/5r2/RK5R w HA - 0 1", "b1h1", false},  // f1 attacked on the way
        {"6kr/8/8/8/8/8/8/RK3B1R w HA - 0 1", "b1h1", false},    // f1 occupied
    };
    for (const auto& c : cases) {
        ChessBoard960 b;
        b.newGame(c.fen);
        auto before = b.getFen(false, false);
        EXPECT_EQ(quick(b, c.move), c.ok) << c.fen << " " << c.move;
        if (!c.ok) {
            EXPECT_EQ(b.getFen(false, false), before);
        }
    }
}
