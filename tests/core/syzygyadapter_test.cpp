/*
 * Checks how a board is turned into the prober's position and how the prober's answers come back
 * as game results and ranked moves. The SyzygyPosition tests need no table files, while the
 * SyzygyAdapter ones load them in SetUp and are skipped where the data is absent. The loaded
 * tables are state of the whole process: one test frees them and another swaps in a smaller set,
 * so the fixture loads the full set again before each of its tests. A none result with failed
 * false marks a position beyond the size limits, with failed true one that got no answer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "book/syzygy/syzygytablebase.h"
#include "core/board/chessboard.h"
#include "core/board/syzygyadapter.h"
#include "common/testdata.h"

using namespace quorvel;
using Tablebase::SyzygyTablebase;

namespace {

// The board counts squares from a8 = 0 and the prober from a1 = 0, so XOR with 56 flips the rank
// and keeps the file: e1 is 60 on the board and 60 ^ 56 = 4 here.
uint64_t bit(const char* square) { return uint64_t(1) << (chessCoordinateStringToPos(square) ^ 56); }

Move tbMv(const std::string& text) { return ChessBoard::chessMoveFromCoordiateString(text); }

struct ProbeCase {
    const char* fen;
    // The outcome as White sees it, whichever side is to move.
    ResultType result;
};

}  // namespace

// The tables of the test data (up to five pieces).
class SyzygyAdapter : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip or a failed ASSERT in SetUp keeps the test body from running, so the tests can
        // rely on loaded tables. At least four pieces are needed for the bishop and knight endings
        // below.
        path = qvgtest::dataPath("syzygy");
        if (path.empty()) GTEST_SKIP() << "reference data missing: syzygy";
        ASSERT_TRUE(SyzygyTablebase::tb_init(path));
        ASSERT_GE(SyzygyTablebase::TB_LARGEST.load(), 4);
    }
    // Kept for the test that copies single tables out of this folder.
    std::string path;
};

TEST(SyzygyPosition, BoardToProberForm)
{
    ChessBoard board;
    board.newGame("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    auto pos = createSyzygyPos(board);
    EXPECT_EQ(pos.white, 0x000000000000FFFFULL);
    EXPECT_EQ(pos.black, 0xFFFF000000000000ULL);
    EXPECT_EQ(pos.kings, bit("e1") | bit("e8"));
    EXPECT_EQ(pos.queens, bit("d1") | bit("d8"));
    EXPECT_EQ(pos.rooks, bit("a1") | bit("h1") | bit("a8") | bit("h8"));
    EXPECT_EQ(pos.bishops, bit("c1") | bit("f1") | bit("c8") | bit("f8"));
    EXPECT_EQ(pos.knights, bit("b1") | bit("g1") | bit("b8") | bit("g8"));
    EXPECT_EQ(pos.pawns, 0x00FF00000000FF00ULL);
    EXPECT_EQ(pos.castling, 15);
    // Zero stands for no en passant square; it would be a1, which can never be one.
    EXPECT_EQ(pos.ep, 0);
    EXPECT_TRUE(pos.turn);

    // The target e3 is 2 * 8 + 4 = 20 in the prober's count. Of the four castling bits, K is 1 and
    // q is 8, so each right must land on its own bit.
    board.newGame("rnbqkbnr/pppp1ppp/8/8/3pP3/8/PPP2PPP/RNBQKBNR b Kq e3 0 3");
    pos = createSyzygyPos(board);
    EXPECT_EQ(pos.ep, 20);
    EXPECT_EQ(pos.castling, 1 | 8);
    EXPECT_FALSE(pos.turn);

    board.newGame("8/8/8/4k3/8/8/8/KR6 w - - 37 200");
    pos = createSyzygyPos(board);
    EXPECT_EQ(pos.rule50, 37);
    // Past what a byte holds the count stays long past the fifty moves.
    board.quietCnt = 300;
    // The count must be capped, not cut to its low byte: 300 would wrap to 44, which looks like a
    // position still well inside the fifty-move rule.
    EXPECT_EQ(createSyzygyPos(board).rule50, 255);
    // Still the position taken before quietCnt was changed, with no castling rights in its FEN.
    EXPECT_EQ(pos.castling, 0);
}

// The prober's scale runs from 0, lost for the side to move, to 4, won for it. The board's result
// belongs to White, so the two ends swap when Black is to move, and the three values between them
// are all draws.
TEST(SyzygyPosition, ProberValuesToBoardValues)
{
    // WDL from the side to move, by white to move and black to move.
    const ResultType white[5] = {ResultType::loss, ResultType::draw, ResultType::draw, ResultType::draw,
                                 ResultType::win};
    const ResultType black[5] = {ResultType::win, ResultType::draw, ResultType::draw, ResultType::draw,
                                 ResultType::loss};
    for (unsigned wdl = 0; wdl < 5; wdl++) {
        EXPECT_EQ(syzygyWdlToResultType(wdl, true), white[wdl]) << wdl;
        EXPECT_EQ(syzygyWdlToResultType(wdl, false), black[wdl]) << wdl;
    }
    // Both ends of the table, 0 and 7, are no piece, so each index that fits in three bits has an
    // entry.
    const int types[8] = {EMPTY, PAWN, KNIGHT, BISHOP, ROOK, QUEEN, KING, EMPTY};
    for (int i = 0; i < 8; i++) EXPECT_EQ(syzygyType2Type[i], types[i]) << i;
}

// Kings and pawns count alike. The first position has 2 + 4 + 2 = 8 pieces and is too big, the
// second has 7 and just fits.
TEST(SyzygyPosition, EgtbSizeCountsOccupiedSquares)
{
    ChessBoard board;
    board.newGame("4k3/pppp4/8/8/8/8/PP6/4K3 w - - 0 1");
    EXPECT_FALSE(board.isEgtbSize());
    board.newGame("4k3/ppp5/8/8/8/8/PP6/4K3 w - - 0 1");
    EXPECT_TRUE(board.isEgtbSize());
}

TEST(SyzygyPosition, NoTablebaseLoaded)
{
    SyzygyTablebase::tb_free();
    ASSERT_EQ(SyzygyTablebase::TB_LARGEST.load(), 0);
    ChessBoard board;
    board.newGame("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
    // Starts as true so that the check below proves the call wrote false: having no tables is not
    // a failed probe.
    bool failed = true;
    auto r = board.probeEgtb(7, failed);
    EXPECT_TRUE(r.isNone());
    EXPECT_EQ(r.reason, ReasonType::noreason);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(board.probeEgtbAll().empty());
}

TEST_F(SyzygyAdapter, ResultsOfRealTables)
{
    // For example, in the second row Black is to move and lost, which the prober reports as 0 and
    // the board as a win for White. The counts of 80 and 300 are half-moves, so at 80 only 20 are
    // left before the fifty-move rule applies.
    const ProbeCase cases[] = {
        {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", ResultType::win},
        {"4k3/8/8/8/8/8/8/3QK3 b - - 0 1", ResultType::win},
        {"4K3/8/8/8/8/8/8/3qk3 w - - 0 1", ResultType::loss},
        {"4K3/8/8/8/8/8/8/3qk3 b - - 0 1", ResultType::loss},
        {"4k3/8/8/8/8/8/8/3NK3 w - - 0 1", ResultType::draw},
        {"7k/8/8/8/8/8/8/KBN5 w - - 0 1", ResultType::win},
        // Won and lost inside the fifty-move rule, saved by it here.
        {"7k/8/8/8/8/8/8/KBN5 w - - 80 1", ResultType::draw},   // cursed win
        {"7k/8/8/8/8/8/8/KBN5 b - - 80 1", ResultType::draw},   // blessed loss
        {"7k/8/8/8/8/8/8/KBN5 w - - 300 1", ResultType::draw},  // the fifty moves long past
        {"7k/8/8/8/8/8/8/KBN5 b - - 0 1", ResultType::win},
        // Already mated: the side to move has lost.
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", ResultType::win},
        {"7K/6q1/6k1/8/8/8/8/8 w - - 0 1", ResultType::loss},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", ResultType::draw},   // stalemate
    };
    for (const auto& c : cases) {
        ChessBoard board;
        board.newGame(c.fen);
        bool failed = true;
        auto r = board.probeEgtb(7, failed);
        EXPECT_FALSE(failed) << c.fen;
        EXPECT_EQ(r.result, c.result) << c.fen;
        EXPECT_EQ(r.reason, ReasonType::adjudication_egtb) << c.fen;
        EXPECT_EQ(r.comment, "") << c.fen;
    }
}

TEST_F(SyzygyAdapter, PositionsNotProbed)
{
    ChessBoard board;
    bool failed = true;
    // More pieces than the caller allows, or than the tables hold.
    board.newGame("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
    EXPECT_TRUE(board.probeEgtb(2, failed).isNone());
    EXPECT_FALSE(failed);
    // Seven pieces pass the caller's limit of 7, so here it is the size of the loaded tables that
    // rules the probe out.
    board.newGame("4k3/ppp5/8/8/8/8/PP6/4K3 w - - 0 1");
    failed = true;
    EXPECT_TRUE(board.probeEgtb(7, failed).isNone());
    EXPECT_FALSE(failed);

    // A castle right: the tables hold no such positions.
    board.newGame("4k3/8/8/8/8/8/8/R3K3 w Q - 0 1");
    // Set to false first, since this time the call has to raise it: a castle right counts as a
    // failure, not as a position left out for its size.
    failed = false;
    EXPECT_TRUE(board.probeEgtb(7, failed).isNone());
    EXPECT_TRUE(failed);
    EXPECT_TRUE(board.probeEgtbAll().empty());

}

TEST_F(SyzygyAdapter, MissingTableFailsTheProbe)
{
    // A folder with the tables of king and queen against king only.
    qvgtest::TempDir dir;
    // The .rtbw file holds win, draw or loss and the .rtbz file the distance to zeroing. Binary
    // mode keeps the bytes unchanged on platforms that translate line ends.
    for (const char* name : {"KQvK.rtbw", "KQvK.rtbz"}) {
        std::ifstream in(path + "/" + name, std::ios::binary);
        std::ofstream out(dir.file(name), std::ios::binary);
        out << in.rdbuf();
    }
    ASSERT_TRUE(SyzygyTablebase::tb_init(dir.path()));
    ASSERT_EQ(SyzygyTablebase::TB_LARGEST.load(), 3);

    ChessBoard board;
    bool failed = true;
    board.newGame("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
    EXPECT_EQ(board.probeEgtb(7, failed).result, ResultType::win);
    EXPECT_FALSE(failed);

    // King and rook against king also has three pieces, so it passes the size check against
    // TB_LARGEST and fails only when its table is looked for.
    board.newGame("4k3/8/8/8/8/8/8/3RK3 w - - 0 1");
    EXPECT_TRUE(board.probeEgtb(7, failed).isNone());
    EXPECT_TRUE(failed);
    EXPECT_TRUE(board.probeEgtbAll().empty());
}

TEST_F(SyzygyAdapter, RankedRootMoves)
{
    ChessBoard board;
    // White in check: taking the queen draws, the king's other step loses.
    board.newGame("4k3/8/8/8/8/8/3q4/4K3 w - - 0 1");
    auto moves = board.probeEgtbAll();
    std::vector<MoveFull> legal;
    board.genLegalOnly(legal, Side::white);
    // Equal sizes show that no legal move was left out, losing ones included. There are two here,
    // e1d2 and e1f1.
    ASSERT_EQ(moves.size(), legal.size());
    for (const auto& m : moves) {
        if (static_cast<const Move&>(m) == tbMv("e1d2")) {
            EXPECT_EQ(m.value, 0);
        } else {
            EXPECT_LT(m.value, 0) << m.from << "-" << m.dest;
        }
    }

    // Promotions come back as the board's piece types.
    board.newGame("8/4P3/8/8/8/8/k7/4K3 w - - 0 1");
    moves = board.probeEgtbAll();
    legal.clear();
    board.genLegalOnly(legal, Side::white);
    ASSERT_EQ(moves.size(), legal.size());
    for (const auto& l : legal) {
        // Comparing as Move looks at from, dest and promotion only, so the ranked value does not
        // get in the way of finding the move.
        auto it = std::find_if(moves.begin(), moves.end(),
                               [&l](const MoveFull& m) { return static_cast<const Move&>(m) == l; });
        ASSERT_NE(it, moves.end()) << l.from << "-" << l.dest << " " << l.promotion;
        // A lone knight or bishop cannot mate, so these promotions throw the win away. The king
        // moves keep it, because the pawn can still promote later.
        if (l.promotion == KNIGHT || l.promotion == BISHOP) {
            EXPECT_EQ(it->value, 0);
        } else {
            EXPECT_GT(it->value, 0);
        }
    }
    EXPECT_EQ(std::count_if(moves.begin(), moves.end(), [](const MoveFull& m) { return m.promotion == QUEEN; }), 1);
}
