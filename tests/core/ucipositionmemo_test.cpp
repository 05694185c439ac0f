// The kept UCI position command always equals the one written in full, however
// the board changed since it was last asked for.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/board/chessboard.h"
#include "core/board/chessboard960.h"
#include "core/board/ucipositionmemo.h"

using namespace quorvel;

namespace {

Move memoMv(const std::string& text)
{
    return ChessBoard::chessMoveFromCoordiateString(text);
}

// ASSERT_TRUE needs a function returning void, and on a refused move it leaves only this helper.
// The caller goes on with a shorter line, so its text comparisons then fail as well.
void memoPlay(BoardCore& b, const std::vector<std::string>& moves)
{
    for (const auto& m : moves) {
        const Move move = memoMv(m);
        ASSERT_TRUE(b.checkMake(move.from, move.dest, move.promotion)) << m;
    }
}

struct Step {
    const char* what;
    // Works on the board as the previous step left it, so steps cannot be reordered or dropped
    // without changing the expected texts after them.
    std::function<void(BoardCore&)> change;
    std::string expected;   // the position command without an extra move
};

// Asks the memo after every step, with and without an extra move, and
// compares it with the board's own text.
void runSteps(BoardCore& board, UciPositionMemo& memo, const std::vector<Step>& steps)
{
    for (const auto& step : steps) {
        step.change(board);
        // The fixed text comes first, so an error shared by the memo and the board's own writer is
        // still caught. The second call asks again with nothing changed and must give the same
        // answer.
        EXPECT_EQ(memo.positionOf(board, Move::illegalMove, moveFormat), step.expected) << step.what;
        EXPECT_EQ(memo.positionOf(board, Move::illegalMove, moveFormat),
                  board.getUciPositionString(Move::illegalMove, moveFormat))
            << step.what;
        // The extra move is only written, never played, so it need not fit the position. It must
        // not stick in the memo either, or the next step's plain question would show it.
        const Move extra = memoMv("a2a3");
        EXPECT_EQ(memo.positionOf(board, extra, moveFormat), board.getUciPositionString(extra, moveFormat))
            << step.what;
        // From and dest are the same square, so this is not a valid move, though it differs from
        // illegalMove. The memo has to treat it just as the board does.
        EXPECT_EQ(memo.positionOf(board, Move(4, 4, 0), moveFormat),
                  board.getUciPositionString(Move(4, 4, 0), moveFormat))
            << step.what;
    }
}

}  // namespace

TEST(UciPositionMemo, FollowsEveryChangeOfTheLine)
{
    // The pawn on a7 is there for the two promotion steps. The counters 3 and 50 are not those of
    // a fresh game and must come back unchanged in the text.
    const std::string fen = "4k3/P7/8/8/8/8/8/4K3 w - - 3 50";
    ChessBoard board;
    board.newGame("");
    UciPositionMemo memo;
    // The steps aim at changes that the number of moves alone would not reveal. A memo that only
    // compared counts, or only looked at the last move, would keep a text that is no longer true.
    const std::vector<Step> steps = {
        {"start", [](BoardCore&) {}, "position startpos"},
        {"one move", [](BoardCore& b) { memoPlay(b, {"e2e4"}); }, "position startpos moves e2e4"},
        {"two more", [](BoardCore& b) { memoPlay(b, {"e7e5", "g1f3"}); }, "position startpos moves e2e4 e7e5 g1f3"},
        {"nothing new", [](BoardCore&) {}, "position startpos moves e2e4 e7e5 g1f3"},
        {"taken back", [](BoardCore& b) { b.takeBack(); }, "position startpos moves e2e4 e7e5"},
        {"another move in its place",
         [](BoardCore& b) { memoPlay(b, {"b1c3"}); }, "position startpos moves e2e4 e7e5 b1c3"},
        {"a neighbouring line",
         [](BoardCore& b) {
             // Leaves only e2e4 and then adds two moves, so the line again has three, as before,
             // but differs from the second one on.
             b.takeBack();
             b.takeBack();
             memoPlay(b, {"e7e6", "d2d4"});
         },
         "position startpos moves e2e4 e7e6 d2d4"},
        {"the same count of other moves",
         [](BoardCore& b) {
             // Goes back to the start and plays three other moves: the count is 3 once more, yet
             // no move of the kept text can be reused.
             b.takeBack();
             b.takeBack();
             b.takeBack();
             memoPlay(b, {"d2d4", "d7d5", "c2c4"});
         },
         "position startpos moves d2d4 d7d5 c2c4"},
        {"a new game", [](BoardCore& b) { b.newGame(""); }, "position startpos"},
        {"a new game with the same first move", [](BoardCore& b) { memoPlay(b, {"d2d4"}); },
         "position startpos moves d2d4"},
        {"a start position", [&fen](BoardCore& b) { b.newGame(fen); }, "position fen " + fen},
        {"a promotion", [](BoardCore& b) { memoPlay(b, {"a7a8n"}); }, "position fen " + fen + " moves a7a8n"},
        {"another promotion in its place",
         [](BoardCore& b) {
             // Both promotions go from a7 to a8, so only the piece chosen tells them apart.
             // Comparing squares alone would leave a7a8n in the text.
             b.takeBack();
             memoPlay(b, {"a7a8q"});
         },
         "position fen " + fen + " moves a7a8q"},
        {"back to the standard start", [](BoardCore& b) { b.newGame(""); memoPlay(b, {"d2d4"}); },
         "position startpos moves d2d4"},
    };
    runSteps(board, memo, steps);
}

// A side line replaces a move of the main line, so the command is not simply all moves made so far
// with the new one added at the end.
TEST(UciPositionMemo, SideLinesAreWrittenInFull)
{
    ChessBoard board;
    board.newGame("");
    UciPositionMemo memo;
    const std::vector<Step> steps = {
        {"main line", [](BoardCore& b) { memoPlay(b, {"e2e4", "e7e5"}); }, "position startpos moves e2e4 e7e5"},
        {"a side line",
         [](BoardCore& b) {
             // c7c5 is another answer to e2e4, so e7e5 has to vanish from the text. The last
             // number of the record is 1 on the move that opens a side line and 0 on the one that
             // continues it.
             ASSERT_TRUE(b.checkMake(memoMv("c7c5"), VariationRec{1, 0, 1}, true));
             ASSERT_TRUE(b.checkMake(memoMv("g1f3"), VariationRec{1, 0, 0}, true));
         },
         "position startpos moves e2e4 c7c5 g1f3"},
        {"a second side line", [](BoardCore& b) { ASSERT_TRUE(b.checkMake(memoMv("e7e6"), VariationRec{1, 1, 1}, true)); },
         "position startpos moves e2e4 e7e6"},
        {"a new main line", [](BoardCore& b) { b.newGame(""); memoPlay(b, {"e2e4", "c7c5"}); },
         "position startpos moves e2e4 c7c5"},
    };
    // The last step plays e2e4 c7c5 as a main line, the same moves that began the first side line,
    // and must show no g1f3 left over from it.
    runSteps(board, memo, steps);
}

// One memo asked about different boards, as an engine is after its board was
// replaced: a Chess960 board writes its castling as king takes rook.
TEST(UciPositionMemo, AnotherBoardOrVariant)
{
    // The rooks stand on b1 and g1 and the king on e1, so the castling rights are given by the
    // rooks' files, GB and gb.
    const std::string fen960 = "1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w GBgb - 0 1";
    UciPositionMemo memo;
    ChessBoard first;
    first.newGame("");
    // Clears f1 and g1 so that White can castle next. Asking the memo before and after castling
    // makes it deal with a castling move added to a line it already knows.
    memoPlay(first, {"g1f3", "g8f6", "e2e3", "e7e6", "f1e2", "f8e7"});
    EXPECT_EQ(memo.positionOf(first, Move::illegalMove, moveFormat),
              first.getUciPositionString(Move::illegalMove, moveFormat));
    memoPlay(first, {"e1g1"});
    EXPECT_EQ(memo.positionOf(first, Move::illegalMove, moveFormat),
              "position startpos moves g1f3 g8f6 e2e3 e7e6 f1e2 f8e7 e1g1");

    ChessBoard960 other;
    other.newGame(fen960);
    memoPlay(other, {"a2a3", "a7a6"});
    EXPECT_EQ(memo.positionOf(other, Move::illegalMove, moveFormat),
              other.getUciPositionString(Move::illegalMove, moveFormat));
    // Read by the board itself, not by memoMv, because here e1g1 means the king takes its own rook
    // on g1, whereas on the standard board g1 is the square the king lands on.
    const Move castle = other.moveFromString_coordinate("e1g1", moveFormat);
    ASSERT_TRUE(other.checkMake(castle.from, castle.dest, castle.promotion));
    EXPECT_EQ(memo.positionOf(other, Move::illegalMove, moveFormat),
              other.getUciPositionString(Move::illegalMove, moveFormat));
    // Built from the board's startFen rather than fen960, so the check holds even if the board
    // spells the start position in its own way.
    EXPECT_EQ(memo.positionOf(other, Move::illegalMove, moveFormat),
              "position fen " + other.startFen + " moves a2a3 a7a6 e1g1");

    // A fresh standard board that shares its first move with the first one. Neither the later
    // moves of that game nor the start position of the Chess960 board may show up here.
    ChessBoard second;
    second.newGame("");
    memoPlay(second, {"g1f3"});
    EXPECT_EQ(memo.positionOf(second, Move::illegalMove, moveFormat), "position startpos moves g1f3");
}
