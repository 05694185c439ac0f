// The locked reads of a board: what each answers for no board, a new game
// and a game with moves, and squares outside the board.
#include <gtest/gtest.h>

#include "core/board/chessboard.h"
#include "core/board/lockedreads.h"

using namespace quorvel;

// Each reader accepts a null board and answers with the neutral value of its type, such as zero
// plies, an invalid record, an empty text or no side.
TEST(LockedReads, NoBoardReadsAsOneWithoutMoves)
{
    EXPECT_EQ(plyCount(nullptr), 0);
    EXPECT_EQ(keyAndPlies(nullptr), KeyAndPlies{});
    EXPECT_FALSE(lastRecord(nullptr).isValid());
    EXPECT_TRUE(historyCopy(nullptr).empty());
    EXPECT_TRUE(piecesCopy(nullptr).empty());
    EXPECT_TRUE(pieceAt(nullptr, 0).isEmpty());
    EXPECT_EQ(sideToMove(nullptr), Side::none);
    EXPECT_EQ(gameComment(nullptr), "");
    bool ran = false;
    // The cast gives the null pointer a board type. The callback takes a reference, so it must not
    // run when there is no board to bind.
    withBoardLocked(static_cast<ChessBoard*>(nullptr), [&ran](ChessBoard&) { ran = true; });
    EXPECT_FALSE(ran);
}

TEST(LockedReads, NewGameAndAfterMoves)
{
    ChessBoard board;
    board.newGame("");
    auto at = [&board](const char* square) { return board.coordinateStringToPos(square, moveFormat); };
    const KeyAndPlies start = keyAndPlies(&board);
    EXPECT_EQ(start.plies, 0);
    EXPECT_EQ(start.key, board.hashKey);
    EXPECT_EQ(sideToMove(&board), Side::white);
    EXPECT_EQ(pieceAt(&board, at("e2")).type, PAWN);
    EXPECT_FALSE(lastRecord(&board).isValid());

    ASSERT_TRUE(board.checkMake(at("e2"), at("e4"), EMPTY));
    ASSERT_TRUE(board.checkMake(at("e7"), at("e5"), EMPTY));
    const KeyAndPlies now = keyAndPlies(&board);
    // Both fields follow the two moves: the key is the board's current one, and plies counts
    // single moves, not pairs.
    EXPECT_EQ(now, (KeyAndPlies{board.hashKey, 2}));
    EXPECT_FALSE(now == start);
    EXPECT_EQ(plyCount(&board), 2);
    EXPECT_EQ(lastRecord(&board).move.from, at("e7"));
    EXPECT_EQ(historyCopy(&board).size(), 2u);
    EXPECT_EQ(sideToMove(&board), Side::white);
    EXPECT_TRUE(pieceAt(&board, at("e2")).isEmpty());
    EXPECT_EQ(pieceAt(&board, at("e4")).side, Side::white);
    EXPECT_EQ(piecesCopy(&board).size(), board.pieces.size());
    // Just below the first index, just past the last and far outside: pieceAt must answer an empty
    // piece for each.
    for (int outside : {-1, static_cast<int>(board.pieces.size()), 100000})
        EXPECT_TRUE(pieceAt(&board, outside).isEmpty()) << outside;

    withBoardLocked(&board, [](ChessBoard& b) { b.gameComment = "kept"; });
    EXPECT_EQ(gameComment(&board), "kept");
}
