// Distance-to-mate operations where no .rtbm table is needed or present.
#include <gtest/gtest.h>

#include "book/syzygy/syzygytablebase.h"
#include "common/testdata.h"

using namespace Tablebase;

namespace {

using TB = SyzygyTablebase;

// Squares count from a1 = 0 along the ranks, so e5 is 4 * 8 + 4 = 36. Each piece is set both in
// its colour's mask and in its type's mask.
Pos krk()
{
    // White Ka1, Rb1; black Ke5; white to move.
    Pos p;
    p.white = (1ULL << 0) | (1ULL << 1);
    p.black = 1ULL << 36;
    p.kings = (1ULL << 0) | (1ULL << 36);
    p.rooks = 1ULL << 1;
    p.turn = true;
    return p;
}

// No tb_init is called: scores this close to zero are settled without a table, so the probe
// succeeds and clears both score and rank. An empty list succeeds too.
TEST(SyzygyDtm, ScoresInsideTheDrawBandBecomeZero)
{
    Pos p = krk();
    TbRootMoves moves;
    moves.count = 3;
    const int scores[3] = {100, -100, 0};
    const int ranks[3] = {850, -850, 0};
    for (int i = 0; i < 3; ++i) {
        moves.entries[i].move = uint16_t((0 << 6) | 8);  // Ka1-a2
        moves.entries[i].line[0] = moves.entries[i].move;
        moves.entries[i].lineLength = 1;
        moves.entries[i].score = scores[i];
        moves.entries[i].rank = ranks[i];
    }
    EXPECT_EQ(TB::root_probe_dtm(&p, &moves), 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(moves.entries[i].score, 0);
        EXPECT_EQ(moves.entries[i].rank, 0);
    }
    TbRootMoves none;
    none.count = 0;
    EXPECT_EQ(TB::root_probe_dtm(&p, &none), 1);
}

TEST(SyzygyDtm, WithoutDtmFilesProbesFailAndLeaveScores)
{
    QVG_REQUIRE_DATA("syzygy", dir);
    TB::tb_init(dir);
    Pos p = krk();
    // Starts at 1 so that the 0 checked below proves the probe reported its failure.
    int success = 1;
    EXPECT_EQ(TB::TB_probe_dtm(&p, 2, &success), 0);
    EXPECT_EQ(success, 0);

    TbRootMoves moves;
    moves.count = 1;
    // Origin in bits 6 and up, target in the low six: b1 is 1 and b2 is 9, giving 73.
    moves.entries[0].move = uint16_t((1 << 6) | 9);  // Rb1-b2
    moves.entries[0].line[0] = moves.entries[0].move;
    moves.entries[0].lineLength = 1;
    moves.entries[0].score = 31744;
    moves.entries[0].rank = 900;
    // This score lies outside the draw band, so a table is needed; without one the call returns 0
    // and must not touch the entry.
    EXPECT_EQ(TB::root_probe_dtm(&p, &moves), 0);
    EXPECT_EQ(moves.entries[0].score, 31744);
    EXPECT_EQ(moves.entries[0].rank, 900);

    // Expansion stops at the first failed probe and keeps the position.
    Pos before = p;
    TB::tb_expand_mate(&p, &moves.entries[0], 31000, 7);
    EXPECT_EQ(moves.entries[0].lineLength, 1u);
    EXPECT_EQ(p.white, before.white);
    EXPECT_EQ(p.rooks, before.rooks);
}

TEST(SyzygyDtm, ExpandMateLeavesFullOrLargeLinesAlone)
{
    Pos p = krk();
    TbRootMove move;
    move.move = uint16_t((1 << 6) | 9);
    // Fills all slots, so that the full length set next covers only defined moves.
    for (auto& m : move.line) m = move.move;
    move.lineLength = 256;
    TB::tb_expand_mate(&p, &move, 31000, 7);
    EXPECT_EQ(move.lineLength, 256u);

    // More pieces than maxPieces at the end of the line: nothing appended.
    move.lineLength = 1;
    // The rook move captures nothing, so three pieces remain, one above the limit of 2.
    TB::tb_expand_mate(&p, &move, 31000, 2);
    EXPECT_EQ(move.lineLength, 1u);
}

}  // namespace
