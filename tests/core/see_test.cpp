#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/board/chessboard.h"

using namespace quorvel;

namespace {

int seeSq(const char* text) { return chessCoordinateStringToPos(text); }

struct SeeCase {
    const char* fen;
    const char* move;
    int promotion;
    int expected;
};

class SeeTable : public ::testing::TestWithParam<SeeCase> {};

TEST_P(SeeTable, Exchange)
{
    const auto& c = GetParam();
    ChessBoard b;
    b.newGame(c.fen);
    std::string move = c.move;
    auto before = b.pieces;
    auto key = b.hashKey;
    EXPECT_EQ(b.see(Move(seeSq(move.substr(0, 2).c_str()), seeSq(move.substr(2, 2).c_str()), c.promotion)), c.expected)
        << c.fen << " " << c.move;
    EXPECT_EQ(b.pieces, before);
    EXPECT_EQ(b.hashKey, key);
}

INSTANTIATE_TEST_SUITE_P(
    See, SeeTable,
    ::testing::Values(
        // Quiet moves and pushes onto squares nobody attacks.
        SeeCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3", 0, 0},
        SeeCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", 0, 0},
        SeeCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e3", 0, 0},
        // A knight onto a square an undefended-against pawn attacks.
        SeeCase{"4k3/8/8/4p3/8/5N2/8/4K3 w - - 0 1", "f3d4", 0, -300},
        // Pawn takes a knight that a pawn defends.
        SeeCase{"4k3/8/2p5/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 0, 200},
        // Queen takes a pawn that a pawn defends.
        SeeCase{"4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", 0, -800},
        // An undefended rook.
        SeeCase{"4k3/8/8/3r4/8/8/8/3RK3 w - - 0 1", "d1d5", 0, 500},
        SeeCase{"4k3/8/8/3r4/8/8/8/3NK3 w - - 0 1", "d1c3", 0, 0},
        SeeCase{"4k3/8/8/3r4/8/2N5/8/4K3 w - - 0 1", "c3d5", 0, 500},
        // En passant that cannot be answered.
        SeeCase{"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 0, 100},
        // Promotion on an empty, unattacked square.
        SeeCase{"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8", QUEEN, 800},
        SeeCase{"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8", KNIGHT, 200},
        // X-ray: the second rook stands behind the first; Black does best not to recapture.
        SeeCase{"3r2k1/8/8/3p4/8/8/3R4/3RK3 w - - 0 1", "d2d5", 0, 100},
        // A recapturing pawn that promotes on the last rank.
        SeeCase{"4R3/3P2k1/5n2/8/8/8/8/4K3 b - - 0 1", "f6e8", 0, -600},
        // A king does not recapture onto a defended square.
        SeeCase{"4k3/8/8/8/8/8/3r4/3rK3 w - - 0 1", "e1d2", 0, -9500},
        SeeCase{"4k3/8/8/8/8/8/3p4/3QK3 b - - 0 1", "e8e7", 0, 0},
        // Black's exchange counted from Black's side.
        SeeCase{"4k3/8/8/3p4/4P3/8/8/4K3 b - - 0 1", "d5e4", 0, 100},
        SeeCase{"4k3/8/8/3p4/4P3/5P2/8/4K3 b - - 0 1", "d5e4", 0, 0}));

TEST(See, AttackerListIsCheapestFirst)
{
    // White attackers of d5: queen d1 (file), rook a5 (rank), bishop g8
    // (diagonal), knight c3, pawn e4, king c6 (adjacent).
    ChessBoard b;
    b.newGame("k5B1/8/2K5/R2p4/4P3/2N5/8/3Q4 w - - 0 1");
    std::array<int, 64> used{};
    auto list = b.see_genAttack(Side::white, seeSq("d5"), used.data());
    std::vector<int> expected = {seeSq("e4"), seeSq("c3"), seeSq("g8"), seeSq("a5"), seeSq("d1"), seeSq("c6")};
    EXPECT_EQ(list, expected);

    // Used squares count as empty: with e4 spent the pawn is gone.
    used[static_cast<size_t>(seeSq("e4"))] = 1;
    list = b.see_genAttack(Side::white, seeSq("d5"), used.data());
    EXPECT_EQ(list.front(), seeSq("c3"));
    EXPECT_EQ(list.size(), 5u);

    // Black pawns take from above, white pawns from below.
    auto blackList = b.see_genAttack(Side::black, seeSq("e4"), used.data());
    EXPECT_EQ(blackList, (std::vector<int>{seeSq("d5")}));
}

TEST(See, CaptureLeavesUsedAsItWas)
{
    ChessBoard b;
    b.newGame("3r2k1/8/8/3p4/8/8/3R4/3RK3 w - - 0 1");
    std::array<int, 64> used{};
    used[static_cast<size_t>(seeSq("d2"))] = 1;
    auto copy = used;
    EXPECT_EQ(b.see_capture(Side::black, seeSq("d5"), 500, used.data()), 0);
    EXPECT_EQ(used, copy);
    // Unspent, the front rook takes the pawn and Black must not recapture.
    std::array<int, 64> fresh{};
    EXPECT_EQ(b.see_capture(Side::white, seeSq("d5"), 100, fresh.data()), 100);
    EXPECT_EQ(fresh, (std::array<int, 64>{}));
}

}  // namespace
