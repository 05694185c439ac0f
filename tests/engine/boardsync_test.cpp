// A player's board follows the game's by making only the new moves.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/board/boardfactory.h"
#include "engine/player/boardsync.h"

using namespace quorvel;

namespace {

// Sets up a new board at the given position and plays the moves on it in order. An illegal move is
// reported with its text but does not end the helper: ASSERT needs a function returning void, so
// EXPECT is used.
std::unique_ptr<BoardCore> boardWith(ChessVariant variant, const std::string& fen, const std::vector<std::string>& moves)
{
    std::unique_ptr<BoardCore> b(createBoard(variant));
    b->newGame(fen);
    for (const auto& m : moves) {
        const Move move = b->moveFromString_coordinate(m, MoveFormat());
        EXPECT_TRUE(b->checkMake(move.from, move.dest, move.promotion)) << m;
    }
    return b;
}

// Compares the position and the whole history. An ASSERT failing in here leaves only this helper,
// and the calling test goes on.
void expectSame(const BoardCore& a, const BoardCore& b)
{
    EXPECT_EQ(a.getFen(false, false), b.getFen(false, false));
    EXPECT_EQ(a.hashKey, b.hashKey);
    EXPECT_EQ(a.side, b.side);
    EXPECT_EQ(a.quietCnt, b.quietCnt);
    EXPECT_EQ(a.startFen, b.startFen);
    // The piece numbers too, which the database's move codes name.
    for (size_t sq = 0; sq < a.pieces.size() && sq < b.pieces.size(); ++sq) {
        EXPECT_EQ(a.pieces[sq].idx, b.pieces[sq].idx) << sq;
    }
    // Has to be an ASSERT, since the loop below uses one index for both lists.
    ASSERT_EQ(a.histList.size(), b.histList.size());
    for (size_t i = 0; i < a.histList.size(); ++i) {
        // The cast lets the comparison of Move decide; the piece stored with a history move is not
        // part of this check.
        EXPECT_EQ(static_cast<const Move&>(a.histList[i].move), static_cast<const Move&>(b.histList[i].move)) << i;
        EXPECT_EQ(a.histList[i].moveString, b.histList[i].moveString) << i;
        EXPECT_EQ(a.histList[i].comment, b.histList[i].comment) << i;
        // Only the number of scores is compared. A test that cares about their contents looks at
        // them itself.
        EXPECT_EQ(a.histList[i].engineScores.size(), b.histList[i].engineScores.size()) << i;
    }
}

// A Chess960 start with the kings on g1 and g8 between two rooks. HFhf names the castling rooks by
// their files, h and f, for White and then Black.
const char* const Fen960 = "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9";

// The copied line may be a beginning of the game's line, longer than it, equal to it, or branch
// off from it. Each relation asks something different of catchUpBoard.
struct Case {
    const char* name;
    ChessVariant variant;
    const char* fen;
    std::vector<std::string> copied;   // what the player's board held
    std::vector<std::string> game;     // what the game holds now
};

// In "a neighbouring line" the first two moves agree, g1f3 has to go, and b1c3 and g8f6 have to
// come. In "a capture and a castling taken back" three moves agree and the four after them differ.
// There b8c6 is in both lines, but sixth in one and fourth in the other, so a move counts as
// shared only at the same place.
const std::vector<Case> cases = {
    {"two new moves", ChessVariant::standard, "", {"e2e4", "e7e5"}, {"e2e4", "e7e5", "g1f3", "b8c6"}},
    {"nothing new", ChessVariant::standard, "", {"d2d4"}, {"d2d4"}},
    {"castling and en passant", ChessVariant::standard, "",
     {"e2e4", "g8f6", "e4e5"}, {"e2e4", "g8f6", "e4e5", "d7d5", "e5d6", "e7d6", "g1f3", "f8e7", "f1c4", "e8g8", "e1g1"}},
    {"a take-back", ChessVariant::standard, "", {"e2e4", "e7e5", "g1f3"}, {"e2e4", "e7e5"}},
    {"another line", ChessVariant::standard, "", {"e2e4", "e7e5"}, {"d2d4", "d7d5", "c2c4"}},
    {"a neighbouring line", ChessVariant::standard, "", {"e2e4", "e7e5", "g1f3"}, {"e2e4", "e7e5", "b1c3", "g8f6"}},
    {"a capture and a castling taken back", ChessVariant::standard, "",
     {"e2e4", "d7d5", "g1f3", "d5e4", "f1c4", "b8c6", "e1g1"},
     {"e2e4", "d7d5", "g1f3", "b8c6", "e4e5", "f7f5", "e5f6"}},
    {"an en-passant capture taken back", ChessVariant::standard, "",
     {"e2e4", "g8f6", "e4e5", "d7d5", "e5d6"}, {"e2e4", "g8f6", "e4e5", "d7d5", "d2d4", "f6e4"}},
    {"an empty copy", ChessVariant::standard, "", {}, {"e2e4", "c7c5"}},
    {"another start", ChessVariant::standard, "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", {"e2e4"}, {"e2e4", "e8d7"}},
    {"chess960", ChessVariant::chess960, Fen960, {"e1f3"}, {"e1f3", "b7b6", "f3g5", "h7h6"}},
};

}  // namespace

TEST(BoardCatchUp, EndsEqualToTheGameBoard)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto game = boardWith(c.variant, c.fen, c.game);
        // The name is turned into a std::string because comparing two char pointers would compare
        // addresses. For "another start" the copy begins from a different position than the game,
        // so the same first move e2e4 does not make the boards alike.
        BoardCore* copy = boardWith(c.variant, c.name == std::string("another start") ? "" : c.fen, c.copied).release();
        // release gives up ownership because the call may return a different board. Afterwards
        // only the returned pointer may be used, and the test deletes it.
        copy = catchUpBoard(copy, game.get());
        ASSERT_NE(copy, nullptr);
        expectSame(*copy, *game);
        // Both go on alike.
        const Move next = game->moveFromString_coordinate("a7a6", MoveFormat());
        EXPECT_EQ(game->checkMake(next.from, next.dest, next.promotion),
                  copy->checkMake(next.from, next.dest, next.promotion));
        expectSame(*copy, *game);
        delete copy;
    }
}

TEST(BoardCatchUp, TakesWhatTheLastCopiedMoveGainedSince)
{
    auto game = boardWith(ChessVariant::standard, "", {"e2e4", "e7e5"});
    // Cloned before the scores and the comment are added, so the copy has both moves but none of
    // the annotations.
    BoardCore* copy = cloneBoardFrom(game.get());
    // The game attaches the mover's scores and a comment after its move.
    EngineScore score;
    score.depth = 12;
    // The last move the two boards share now differs in its annotations although the move itself
    // is the same. Comparing moves alone would miss this.
    game->histList.back().engineScores.push_back(score);
    game->histList.back().comment = "book";
    const Move m = game->moveFromString_coordinate("g1f3", MoveFormat());
    ASSERT_TRUE(game->checkMake(m.from, m.dest, m.promotion));
    game->histList.back().engineScores.push_back(score);

    copy = catchUpBoard(copy, game.get());
    expectSame(*copy, *game);
    // Entry 1 is e7e5, which the copy already had, so its comment must have been brought up to
    // date. Entry 2 is g1f3, made since, and it has to arrive with its score.
    EXPECT_EQ(copy->histList[1].comment, "book");
    ASSERT_EQ(copy->histList[2].engineScores.size(), 1u);
    EXPECT_EQ(copy->histList[2].engineScores[0].depth, 12);
    delete copy;
}

TEST(BoardCatchUp, AnotherVariantOrNoBoardGetsANewCopy)
{
    auto game = boardWith(ChessVariant::chess960, Fen960, {"e1f3"});
    // A null board is accepted: the call returns a new one, which belongs to the caller.
    BoardCore* copy = catchUpBoard(nullptr, game.get());
    ASSERT_NE(copy, nullptr);
    expectSame(*copy, *game);
    delete copy;

    BoardCore* standard = createBoard(ChessVariant::standard);
    standard->newGame("");
    // The board passed in is of another variant, so its moves cannot be carried on. The result has
    // the variant, start and history of the game.
    standard = catchUpBoard(standard, game.get());
    EXPECT_EQ(standard->variant, ChessVariant::chess960);
    expectSame(*standard, *game);
    delete standard;
}

TEST(BoardCatchUp, ACopyForPlayTakesThePositionWithoutTheAnnotations)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto game = boardWith(c.variant, c.fen, c.game);
        EngineScore score;
        score.depth = 9;
        // Scores and comments go on each move of the game, those the copy already has as well as
        // the new ones.
        score.pvText = "a long principal variation text that does not fit in place";
        for (auto& hist : game->histList) {
            hist.engineScores.push_back(score);
            hist.comment = "a comment long enough to sit on the heap";
        }
        BoardCore* copy = boardWith(c.variant, c.name == std::string("another start") ? "" : c.fen, c.copied).release();
        copy = catchUpBoard(copy, game.get(), RecordCopy::play);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getFen(false, false), game->getFen(false, false));
        EXPECT_EQ(copy->hashKey, game->hashKey);
        EXPECT_EQ(copy->side, game->side);
        EXPECT_EQ(copy->quietCnt, game->quietCnt);
        // Guards the indexing below and also the loop at the end, which takes moves back on both
        // boards while looking only at the copy's list.
        ASSERT_EQ(copy->histList.size(), game->histList.size());
        for (size_t i = 0; i < game->histList.size(); ++i) {
            const Hist& a = copy->histList[i];
            const Hist& b = game->histList[i];
            EXPECT_EQ(static_cast<const Move&>(a.move), static_cast<const Move&>(b.move)) << i;
            // A copy for play gives up annotations, not the data of the move. The moving piece,
            // the capture and the stored counters and keys have to match for each entry.
            EXPECT_EQ(a.move.piece, b.move.piece) << i;
            EXPECT_EQ(a.moveString, b.moveString) << i;
            EXPECT_EQ(a.hashKey, b.hashKey) << i;
            EXPECT_EQ(a.quietCnt, b.quietCnt) << i;
            EXPECT_EQ(a.cap, b.cap) << i;
            EXPECT_EQ(a.vr, b.vr) << i;
        }
        // The same "position" line, and taking every move back leads to the same start.
        EXPECT_EQ(copy->getUciPositionString(Move::illegalMove, MoveFormat()),
                  game->getUciPositionString(Move::illegalMove, MoveFormat()));
        while (!copy->histList.empty()) {
            // Both boards step back together and are compared after each step, so a wrong entry
            // shows up at the move where it does its harm and not just at the start position.
            copy->takeBack();
            game->takeBack();
            EXPECT_EQ(copy->getFen(false, false), game->getFen(false, false));
        }
        delete copy;
    }
}

TEST(BoardCatchUp, ACopyForPlayDropsTheScoresTheLastCopiedMoveGained)
{
    auto game = boardWith(ChessVariant::standard, "", {"e2e4", "e7e5"});
    // The copy is taken while the game has no scores. The later ones sit on e7e5, which both
    // boards share, and on g1f3, which only the game has.
    BoardCore* copy = cloneBoardFrom(game.get());
    EngineScore score;
    score.depth = 12;
    game->histList.back().engineScores.push_back(score);
    const Move m = game->moveFromString_coordinate("g1f3", MoveFormat());
    ASSERT_TRUE(game->checkMake(m.from, m.dest, m.promotion));
    game->histList.back().engineScores.push_back(score);

    // Brings g1f3 over but neither of the two scores. The plain catch-up, without
    // RecordCopy::play, would take them both.
    copy = catchUpBoard(copy, game.get(), RecordCopy::play);
    ASSERT_EQ(copy->histList.size(), 3u);
    for (const auto& hist : copy->histList) EXPECT_TRUE(hist.engineScores.empty());
    EXPECT_EQ(copy->histList[2].moveString, game->histList[2].moveString);
    delete copy;
}
