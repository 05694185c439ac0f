#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/board/chessboard.h"
#include "core/board/chessboard960.h"

using namespace quorvel;

namespace {

Move rulesMv(const std::string& text)
{
    return Move(chessCoordinateStringToPos(text.substr(0, 2)), chessCoordinateStringToPos(text.substr(2, 2)),
                text.size() > 4 ? chessCharactorToPieceType(text[4]) : 0);
}

void rulesPlay(BoardCore& board, const std::vector<std::string>& moves)
{
    for (const auto& m : moves) {
        auto move = rulesMv(m);
        ASSERT_TRUE(board.checkMake(move.from, move.dest, move.promotion)) << m;
    }
}

struct RuleCase {
    const char* fen;
    ResultType result;
    ReasonType reason;
};

class RuleTable : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RuleTable, StandardBoard)
{
    const auto& c = GetParam();
    ChessBoard b;
    b.newGame(c.fen);
    auto r = b.rule();
    EXPECT_EQ(r.result, c.result) << c.fen;
    EXPECT_EQ(r.reason, c.reason) << c.fen;
    EXPECT_TRUE(r.comment.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rules, RuleTable,
    ::testing::Values(
        // Mate ends the game even with the half-move counter at the limit.
        RuleCase{"7k/6Q1/6K1/8/8/8/8/8 b - - 100 80", ResultType::win, ReasonType::mate},
        RuleCase{"7k/6Q1/6K1/8/8/8/8/8 b - - 0 80", ResultType::win, ReasonType::mate},
        RuleCase{"8/8/8/8/8/6k1/6q1/7K w - - 3 60", ResultType::loss, ReasonType::mate},
        RuleCase{"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", ResultType::draw, ReasonType::stalemate},
        RuleCase{"7k/5Q2/6K1/8/8/8/8/8 b - - 120 90", ResultType::draw, ReasonType::stalemate},
        RuleCase{"7k/8/6K1/8/8/8/8/R7 w - - 100 80", ResultType::draw, ReasonType::fiftymoves},
        RuleCase{"7k/8/6K1/8/8/8/8/R7 w - - 99 80", ResultType::noresult, ReasonType::noreason},
        // Insufficient material, each side judged on its own.
        RuleCase{"8/8/8/4k3/8/8/8/4K3 w - - 0 1", ResultType::draw, ReasonType::insufficientmaterial},
        RuleCase{"8/8/3n4/4k3/8/8/3N4/4K3 w - - 0 1", ResultType::draw, ReasonType::insufficientmaterial},
        RuleCase{"2B5/8/4B3/8/k7/8/8/4K3 w - - 0 1", ResultType::draw, ReasonType::insufficientmaterial},
        RuleCase{"8/8/3b4/4k3/8/8/4B3/4K3 w - - 0 1", ResultType::draw, ReasonType::insufficientmaterial},
        RuleCase{"8/8/3b4/4k3/8/8/3B4/4K3 w - - 0 1", ResultType::draw, ReasonType::insufficientmaterial},
        RuleCase{"8/8/3n4/4k3/8/8/3B4/4K3 w - - 0 1", ResultType::draw, ReasonType::insufficientmaterial},
        RuleCase{"8/8/8/4k3/8/8/3NN3/4K3 w - - 0 1", ResultType::noresult, ReasonType::noreason},
        RuleCase{"8/8/8/4k3/8/8/3NB3/4K3 w - - 0 1", ResultType::noresult, ReasonType::noreason},
        RuleCase{"8/8/8/4k3/8/8/3BB3/4K3 w - - 0 1", ResultType::noresult, ReasonType::noreason},
        RuleCase{"8/8/8/4k3/8/8/3Q4/4K3 w - - 0 1", ResultType::noresult, ReasonType::noreason},
        RuleCase{"8/8/8/4k3/8/8/3R4/4K3 w - - 0 1", ResultType::noresult, ReasonType::noreason},
        RuleCase{"8/8/8/4k3/8/8/3P4/4K3 w - - 0 1", ResultType::noresult, ReasonType::noreason},
        RuleCase{"", ResultType::noresult, ReasonType::noreason}));

TEST(Rules, FoolsMateIsWonByBlack)
{
    ChessBoard b;
    b.newGame("");
    rulesPlay(b, {"f2f3", "e7e5", "g2g4", "d8h4"});
    auto r = b.rule();
    EXPECT_EQ(r.result, ResultType::loss);
    EXPECT_EQ(r.reason, ReasonType::mate);
}

TEST(Rules, Chess960StalemateAndMate)
{
    ChessBoard960 b;
    b.newGame("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(b.rule().reason, ReasonType::stalemate);
    b.newGame("7k/6Q1/6K1/8/8/8/8/8 b - - 100 80");
    EXPECT_EQ(b.rule().reason, ReasonType::mate);
}

// The piece-by-piece search for a move answers as the whole list does, on
// every position of random games (fixed seeds) of both boards, mates and
// stalemates among them, and on positions where only one odd move is left.
TEST(Rules, CanMoveAnswersAsTheWholeMoveList)
{
    const char* const onlyMoves[] = {
        "k7/8/1Q6/8/8/8/8/1K5R b - - 0 1",           // stalemate
        "8/8/8/8/8/5k2/4p3/4K3 w - - 0 1",           // the king takes the pawn
        "7k/8/8/3pP3/8/8/8/K6R w - d6 0 1",          // en passant among few moves
        "r3k3/8/8/8/8/8/7q/R3K3 w Q - 0 1",          // the king boxed in, castling long
        "4k3/8/8/8/8/8/3p4/4K3 b - - 0 1",           // a promotion
        "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3",   // mate
    };
    for (const char* fen : onlyMoves) {
        ChessBoard b;
        b.newGame(fen);
        EXPECT_EQ(b._canMove(b.side), b.BoardCore::_canMove(b.side)) << fen;
    }

    std::mt19937 random(12345);
    int ended = 0;
    for (int game = 0; game < 60; ++game) {
        std::unique_ptr<BoardCore> b;
        if (game % 3 == 2) {
            b.reset(new ChessBoard960());
            b->newGame(ChessBoard960::index2Fen(game * 7 % 960));
        } else {
            b.reset(new ChessBoard());
            b->newGame("");
        }
        for (int ply = 0; ply < 300; ++ply) {
            const bool canMove = b->_canMove(b->side);
            ASSERT_EQ(canMove, b->BoardCore::_canMove(b->side)) << b->getFen(false, false);
            std::vector<MoveFull> moves;
            b->genLegalOnly(moves, b->side);
            ASSERT_EQ(canMove, !moves.empty()) << b->getFen(false, false);
            if (moves.empty()) {
                ++ended;
                break;
            }
            const MoveFull& m = moves[random() % moves.size()];
            ASSERT_TRUE(b->checkMake(m.from, m.dest, m.promotion));
        }
    }
    EXPECT_GT(ended, 0);
}

const std::vector<std::string> knightDance = {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"};

TEST(Rules, ThreefoldRepetition)
{
    ChessBoard b;
    b.newGame("");
    std::vector<std::string> first(knightDance.begin(), knightDance.begin() + 4);
    rulesPlay(b, first);
    EXPECT_TRUE(b.rule().isNone());   // twice on the board only
    rulesPlay(b, {"g1f3", "g8f6", "f3g1", "f6g8"});
    auto r = b.rule();
    EXPECT_EQ(r.result, ResultType::draw);
    EXPECT_EQ(r.reason, ReasonType::repetition);

    // Below 8 quiet plies no repetition is looked for, whatever the history holds.
    b.quietCnt = 7;
    EXPECT_TRUE(b.rule().isNone());
}

TEST(Rules, RepetitionAfterAPawnMove)
{
    // After a pawn move the count starts again for the new positions.
    ChessBoard b;
    b.newGame("");
    rulesPlay(b, {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"});
    ASSERT_EQ(b.rule().reason, ReasonType::repetition);
    rulesPlay(b, {"e2e3", "b8c6", "f1e2", "c6b8", "e2f1", "b8c6", "f1e2", "c6b8", "e2f1"});
    // The position after e3 (black to move) is on the board for the third time.
    EXPECT_EQ(b.rule().reason, ReasonType::repetition);
    b.takeBack();
    b.takeBack();
    b.takeBack();
    b.takeBack();
    EXPECT_TRUE(b.rule().isNone());
}

TEST(Rules, RepetitionFollowsTheLineOnTheBoard)
{
    // A one-ply side line stored after the first move must not shift the
    // comparison onto positions of the other side to move.
    ChessBoard b;
    b.newGame("");
    rulesPlay(b, {"g1f3", "g8f6"});
    Hist side;   // 1... d5 instead of 1... Nf6
    side.move = MoveFull(rulesMv("d7d5"));
    side.vr.level = 1;
    side.vr.flag = 1;
    ASSERT_TRUE(b.checkMake(side, false));
    Hist back;
    back.move = MoveFull(rulesMv("f3g1"));
    ASSERT_TRUE(b.checkMake(back, false));
    rulesPlay(b, {"f6g8", "g1f3", "g8f6", "f3g1"});
    EXPECT_TRUE(b.rule().isNone());
    rulesPlay(b, {"f6g8"});
    EXPECT_EQ(b.rule().reason, ReasonType::repetition);
}

// Knight moves only: no captures, no pawn moves.
ChessBoard gameWithScores(const std::vector<int>& scores)
{
    ChessBoard b;
    b.newGame("");
    static const char* moves[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (size_t i = 0; i < scores.size(); i++) {
        auto m = rulesMv(moves[i % 4]);
        EXPECT_TRUE(b.checkMake(m.from, m.dest, 0));
        b.histList.back().engineScores.resize(1);
        b.histList.back().engineScores[0].score = scores[i];
    }
    return b;
}

TEST(Rules, AdjudicationDraw)
{
    auto b = gameWithScores({0, 0, 0, 0, 0, 0});
    auto draw = b.adjudicationDraw(false, 0, 5, 10);
    EXPECT_EQ(draw.result, ResultType::draw);
    EXPECT_EQ(draw.reason, ReasonType::adjudication_score);
    EXPECT_TRUE(b.adjudicationDraw(false, 0, 6, 10).isNone());   // one more ply needed
    EXPECT_TRUE(b.adjudicationDraw(false, 7, 5, 10).isNone());   // game too short
    EXPECT_FALSE(b.adjudicationDraw(false, 6, 0, 10).isNone());  // nothing to examine

    b.histList[3].engineScores[0].score = -10;   // equal to the range passes
    EXPECT_FALSE(b.adjudicationDraw(false, 0, 5, 10).isNone());
    b.histList[3].engineScores[0].score = 11;
    EXPECT_TRUE(b.adjudicationDraw(false, 0, 5, 10).isNone());
    b.histList[3].engineScores[0].score = 0;
    // Record 2 is three plies back: the other side's, skipped with oneSide.
    b.histList[2].engineScores[0].score = 11;
    EXPECT_TRUE(b.adjudicationDraw(false, 0, 5, 10).isNone());
    EXPECT_FALSE(b.adjudicationDraw(true, 0, 5, 10).isNone());
    b.histList[2].engineScores[0].score = 0;

    b.histList[4].engineScores[0].mating = true;
    EXPECT_TRUE(b.adjudicationDraw(false, 0, 5, 10).isNone());
    b.histList[4].engineScores[0].mating = false;

    b.histList[2].engineScores.clear();   // a ply without a score
    EXPECT_TRUE(b.adjudicationDraw(false, 0, 5, 10).isNone());
}

TEST(Rules, AdjudicationDrawStopsAtPawnMovesAndCaptures)
{
    ChessBoard b;
    b.newGame("");
    rulesPlay(b, {"b1c3", "d7d5", "c3d5", "g8f6", "d5c3", "f6g8"});
    for (auto& h : b.histList) {
        h.engineScores.resize(1);
        h.engineScores[0].score = 0;
    }
    EXPECT_FALSE(b.adjudicationDraw(false, 0, 3, 10).isNone());
    EXPECT_TRUE(b.adjudicationDraw(false, 0, 4, 10).isNone());   // the capture Nxd5
    EXPECT_FALSE(b.adjudicationDraw(true, 0, 4, 10).isNone());   // ... is the other side's
    EXPECT_TRUE(b.adjudicationDraw(true, 0, 5, 10).isNone());    // the pawn move d5
}

TEST(Rules, AdjudicationScoreResign)
{
    // White made the last ply and reports the loss; Black confirms.
    auto b = gameWithScores({-600, 600, -600, 600, -600});
    EXPECT_EQ(b.side, Side::black);
    auto r = b.adjudicationScoreResign(false, 3, -500);
    EXPECT_EQ(r.result, ResultType::loss);   // "0-1"
    EXPECT_EQ(r.reason, ReasonType::adjudication_score);
    EXPECT_TRUE(b.adjudicationScoreResign(false, 3, 0).isNone());
    EXPECT_TRUE(b.adjudicationScoreResign(false, 3, 100).isNone());
    EXPECT_TRUE(b.adjudicationScoreResign(false, 0, -500).isNone());
    EXPECT_TRUE(b.adjudicationScoreResign(false, 4, -500).isNone());   // history runs out

    b.histList[1].engineScores[0].score = 400;   // the winner does not agree
    EXPECT_TRUE(b.adjudicationScoreResign(false, 3, -500).isNone());
    EXPECT_FALSE(b.adjudicationScoreResign(true, 3, -500).isNone());
    b.histList[1].engineScores[0].score = 600;

    b.histList[2].engineScores[0].mating = true;
    b.histList[2].engineScores[0].score = -4;   // the loser sees itself mated
    EXPECT_FALSE(b.adjudicationScoreResign(false, 3, -500).isNone());
    b.histList[2].engineScores[0].score = 4;    // ... or claims a mate
    EXPECT_TRUE(b.adjudicationScoreResign(false, 3, -500).isNone());

    auto w = gameWithScores({600, -600, 600, -600});
    EXPECT_EQ(w.adjudicationScoreResign(false, 2, -500).result, ResultType::win);   // "1-0"
    w.histList[2].engineScores.clear();
    EXPECT_TRUE(w.adjudicationScoreResign(false, 2, -500).isNone());
}

TEST(Rules, RawMaterialScore)
{
    ChessBoard b;
    b.newGame("");
    EXPECT_EQ(b.getRawMaterialScore(), 0);
    b.newGame("rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_EQ(b.getRawMaterialScore(), -9);
    b.newGame("rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(b.getRawMaterialScore(), 9);
    b.newGame("4k3/8/8/8/8/8/8/R3K2R b - - 0 1");
    EXPECT_EQ(b.getRawMaterialScore(), -10);
}

TEST(Rules, RepetitionResultOfChess)
{
    ChessBoard b;
    auto r = b.ruleRepetition(12);
    EXPECT_EQ(r.result, ResultType::draw);
    EXPECT_EQ(r.reason, ReasonType::repetition);
}

}  // namespace
