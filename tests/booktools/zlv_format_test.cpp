// The ZLV book's value types and row texts: packed moves, ratings for the
// side to move, the position and move texts rows are matched by.
#include <memory>

#include <gtest/gtest.h>

#include "booktools/zlv/zlvformat.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"

using quorvel::ChessVariant;

namespace {

struct ZlvPackCase {
    int from, dest, promotion, castled;
    int32_t packed;
    const char* text;
};

}  // namespace

TEST(ZlvFormat, PackedMovesRoundTripWithTheirText)
{
    const ZlvPackCase cases[] = {
        {12, 28, 0, 0, 7180, "e7e5"},                               // a8 = 0 numbering
        {52, 36, 0, 0, 52 | 36 << 8, "e2e4"},
        {12, 4, 2, 0, 12 | 4 << 8 | 2 << 16, "e7e8q"},              // White promotes on the 8th rank
        {51, 59, 5, 0, 51 | 59 << 8 | 5 << 16, "d2d1n"},
        {60, 62, 0, 2, 60 | 62 << 8 | 2 << 24, "e1g1"},             // the castling mark stays out of the text
        {4, 2, 0, 1, 4 | 2 << 8 | 1 << 24, "e8c8"},
        {63, 0, 4, 2, 63 | 0 << 8 | 4 << 16 | 2 << 24, "h1a8b"},
    };
    for (const auto& c : cases) {
        const int32_t packed = zolv::MoveWDL::move2Int(c.from, c.dest, c.promotion, c.castled);
        EXPECT_EQ(packed, c.packed) << c.text;
        zolv::MoveWDL m(packed, {});
        quorvel::Move move;
        int castled = -1;
        m.moveFromInt(move, castled);
        EXPECT_EQ(move.from, c.from) << c.text;
        EXPECT_EQ(move.dest, c.dest) << c.text;
        EXPECT_EQ(move.promotion, c.promotion) << c.text;
        EXPECT_EQ(castled, c.castled) << c.text;
        EXPECT_EQ(m.toChessCoordinateString(ChessVariant::standard), c.text);
    }
    EXPECT_EQ(zolv::MoveWDL::move2Int(12, 28, 0, 0), 0x1C0C);
}

TEST(ZlvFormat, BytesReadBackUnsigned)
{
    // A high castling byte sets the sign bit of the packed integer.
    zolv::MoveWDL m(static_cast<int32_t>(0xFF000000u | 63u << 8 | 63u), {});
    quorvel::Move move;
    int castled = 0;
    m.moveFromInt(move, castled);
    EXPECT_EQ(move.from, 63);
    EXPECT_EQ(move.dest, 63);
    EXPECT_EQ(castled, 255);
}

TEST(ZlvFormat, RatingSwapsWinAndLossForBlack)
{
    zolv::WinDrawLoss wdl;
    EXPECT_EQ(wdl.win + wdl.draw + wdl.loss, 0);
    wdl.win = 5;
    wdl.draw = 2;
    wdl.loss = 1;
    struct {
        int w, d, l;
        int white, black;
    } const cases[] = {
        {1, 0, 0, 5, 1},
        {0, 1, 0, 2, 2},
        {0, 0, 1, 1, 5},
        {2, 1, 0, 12, 4},     // the Polyglot output's factors
        {3, 1, -2, 15, -5},    // negative factors as BookParam allows
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wdl.rate(true, c.w, c.d, c.l), c.white);
        EXPECT_EQ(wdl.rate(false, c.w, c.d, c.l), c.black);
    }
    zolv::WinDrawLoss more;
    more.add(wdl);
    more.add(wdl);
    EXPECT_EQ(more.win, 10);
    EXPECT_EQ(more.draw, 4);
    EXPECT_EQ(more.loss, 2);
}

TEST(ZlvFormat, SideToMoveAndActiveBit)
{
    EXPECT_TRUE(zolv::whiteToMove("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"));
    EXPECT_FALSE(zolv::whiteToMove("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -"));
    EXPECT_FALSE(zolv::whiteToMove(" w KQkq -"));   // only past the start
    EXPECT_FALSE(zolv::whiteToMove(""));
    EXPECT_TRUE(zolv::isActive(1));
    EXPECT_TRUE(zolv::isActive(3));
    EXPECT_FALSE(zolv::isActive(0));
    EXPECT_FALSE(zolv::isActive(2));
}

TEST(ZlvFormat, PositionTextHasNoMoveCounters)
{
    std::unique_ptr<quorvel::BoardCore> board(quorvel::createBoard(ChessVariant::standard));
    board->newGame(std::string());
    EXPECT_EQ(zolv::positionText(board.get()), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    ASSERT_TRUE(board->checkMake(52, 36, 0));   // e2e4: no pawn can take en passant
    EXPECT_EQ(zolv::positionText(board.get()), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
    const quorvel::Move back = board->moveFromString_coordinate("e7e5", quorvel::moveFormat_ucci);
    EXPECT_EQ(zolv::moveText(back, ChessVariant::standard), "e7e5");
    EXPECT_EQ(zolv::positionText(nullptr), "");
}
