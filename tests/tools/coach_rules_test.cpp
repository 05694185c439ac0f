// The coach's verdict rule on its own, the mover's view of a line after the
// move, and the board's locked writers that take the coach's outcome only
// while the record still holds the coached move.
#include <memory>

#include <gtest/gtest.h>

#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "core/score/enginescore.h"
#include "tools/coach/coachanalyser.h"
#include "tools/coach/coachrules.h"

using quorvel::EngineScore;

namespace {

// Fills in a score at a fixed depth of 8, so cases differ only in value and mate flag. With mate
// set, the value is a signed distance to mate and not an evaluation: 2 means mating, -2 being
// mated, and 0 that the mate is already on the board.
EngineScore coachRulesScore(int score, bool mate)
{
    EngineScore e;
    e.depth = 8;
    e.score = score;
    e.mating = mate;
    return e;
}

// Both scores are from the mover's side, so for two plain scores the loss is simply best minus
// played.
struct CoachRuleCase {
    const char* name;
    int best;
    bool bestMate;
    int played;   // the mover's view
    bool playedMate;
    coachrules::Result want;
};

}  // namespace

TEST(CoachRules, VerdictsFromTheMoversSide)
{
    // The first two rows pin the threshold of 70: 30 - (-40) = 70 is still fine, 30 - (-41) = 71
    // is a blunder. Rows with a mate flag can't be judged by subtraction: going from mate in 2 to
    // a plain 900 looks like a gain in numbers, yet the mate was let go.
    const CoachRuleCase cases[] = {
        {"loss equal to the threshold", 30, false, -40, false, coachrules::fine},
        {"loss one above it", 30, false, -41, false, coachrules::blunder},
        {"a gain", -50, false, 20, false, coachrules::fine},
        {"plain, then the mover mates", 30, false, 3, true, coachrules::fine},
        {"plain, then mate 0: the opponent is mated", 30, false, 0, true, coachrules::fine},
        {"plain, then the mover is mated", 30, false, -2, true, coachrules::blunder},
        {"a mate kept", 2, true, 4, true, coachrules::fine},
        {"a mate kept by mating at once", 1, true, 0, true, coachrules::fine},
        {"a mate let go for a plain score", 2, true, 900, false, coachrules::blunder},
        {"a mate let go into being mated", 2, true, -3, true, coachrules::blunder},
        {"mated anyway, escape to a plain score", -3, true, -500, false, coachrules::fine},
        {"mated anyway, mated sooner", -5, true, -1, true, coachrules::fine},
    };
    // EXPECT rather than ASSERT, so one failing row doesn't hide the rows after it; the streamed
    // name tells which one failed.
    for (const auto& c : cases) {
        EXPECT_EQ(coachrules::verdict(coachRulesScore(c.best, c.bestMate), coachRulesScore(c.played, c.playedMate), 70),
                  c.want)
            << c.name;
    }
    // The threshold is never below 1: a loss of 1 is fine even with 0.
    EXPECT_EQ(coachrules::verdict(coachRulesScore(10, false), coachRulesScore(9, false), 0), coachrules::fine);
    // 10 - 8 = 2 is above the floor of 1, so it is a blunder even though 0 was passed.
    EXPECT_EQ(coachrules::verdict(coachRulesScore(10, false), coachRulesScore(8, false), 0), coachrules::blunder);
}

TEST(CoachRules, LineAfterTheMoveTurnsToTheMover)
{
    std::unique_ptr<quorvel::BoardCore> board(quorvel::createBoard(quorvel::ChessVariant::standard));
    board->newGame("");
    // The record read next exists only if this move was made, hence ASSERT.
    ASSERT_TRUE(board->checkMake(board->coordinateStringToPos("e2", quorvel::moveFormat),
                                 board->coordinateStringToPos("e4", quorvel::moveFormat), 0));
    const quorvel::Hist played = board->getHistAt(0);

    // A line as searched after e2e4: the fen is the position with Black to move, the text starts
    // with Black's reply, and +35 is good for Black.
    EngineScore line = coachRulesScore(35, false);
    line.fen = board->getFen(false, false);
    line.pvTextToRead = "e7e5 g1f3";
    line.pvVariant = quorvel::ChessVariant::standard;
    // Works in place: the played move goes in front of the two moves read from the text, which
    // gives the 3 entries, and the sign turns, so Black's 35 becomes -35 for White.
    CoachAnalyser::changeESForHumanSide(line, played);
    ASSERT_EQ(line.pv.size(), 3u);
    // The cast narrows the comparison to the Move part of both records.
    EXPECT_EQ(static_cast<const quorvel::Move&>(line.pv[0].move), static_cast<const quorvel::Move&>(played.move));
    EXPECT_EQ(line.pv[0].moveString, played.moveString);
    EXPECT_EQ(line.score, -35);
    EXPECT_FALSE(line.mating);

    // A mate distance turns by its sign too: the replying side being mated in 2 is the mover
    // mating in 2. The flag itself must stay set.
    EngineScore mate = coachRulesScore(-2, true);
    CoachAnalyser::changeESForHumanSide(mate, played);
    EXPECT_EQ(mate.score, 2);
    EXPECT_TRUE(mate.mating);
}

TEST(CoachRules, WritersTouchOnlyTheRecordOfTheCoachedMove)
{
    std::unique_ptr<quorvel::BoardCore> board(quorvel::createBoard(quorvel::ChessVariant::standard));
    board->newGame("");
    auto sq = [&](const char* s) { return board->coordinateStringToPos(s, quorvel::moveFormat); };
    ASSERT_TRUE(board->checkMake(sq("e2"), sq("e4"), 0));
    ASSERT_TRUE(board->checkMake(sq("e7"), sq("e5"), 0));
    // A copy taken now, so its move and key still describe e7e5 after the board has moved on.
    const quorvel::Hist second = board->getHistAt(1);
    const quorvel::Move move = second.move;
    const EngineScore best = coachRulesScore(30, false), actual = coachRulesScore(-41, false);

    // The writers count plies from 1 while getHistAt() counts from 0: ply 2 here is the record at
    // index 1. Move and hash key must both match that record.
    EXPECT_TRUE(board->setCoachOutcome(2, move, second.hashKey, coachrules::blunder, &best, &actual));
    quorvel::Hist now = board->getHistAt(1);
    EXPECT_EQ(now.coachVerdict, coachrules::blunder);
    EXPECT_EQ(now.coach.bestScore().score, 30);
    EXPECT_EQ(now.coach.moveScore().score, -41);
    // Hits add up rather than set a flag, so two calls must leave a count of 2.
    EXPECT_TRUE(board->addBookHit(2, move, second.hashKey));
    EXPECT_TRUE(board->addBookHit(2, move, second.hashKey));
    EXPECT_EQ(board->getHistAt(1).bookHitCount, 2);
    // Null scores stay; clearing drops both.
    EXPECT_TRUE(board->setCoachOutcome(2, move, second.hashKey, coachrules::fine));
    EXPECT_EQ(board->getHistAt(1).coach.bestScore().score, 30);
    EXPECT_TRUE(board->clearCoachOutcome(2, move, second.hashKey, coachrules::computing));
    EXPECT_TRUE(board->getHistAt(1).coach.empty());

    // Another key, another move, a ply out of the history: nothing written.
    EXPECT_FALSE(board->setCoachOutcome(2, move, second.hashKey ^ 1, coachrules::blunder));
    // Ply 1 exists but holds e2e4, so the move doesn't match.
    EXPECT_FALSE(board->addBookHit(1, move, second.hashKey));
    // Only two plies were played, so 3 is just past the end and 0 on the next line just before the
    // start.
    EXPECT_FALSE(board->setCoachOutcome(3, move, second.hashKey, coachrules::blunder));
    EXPECT_FALSE(board->addBookHit(0, move, second.hashKey));

    // A take-back and another move in its place.
    board->takeBack();
    // With e7e5 taken back the history has one ply, so ply 2 is out of range.
    EXPECT_FALSE(board->setCoachOutcome(2, move, second.hashKey, coachrules::blunder));
    ASSERT_TRUE(board->checkMake(sq("d7"), sq("d5"), 0));
    // Ply 2 exists again but now holds d7d5. A late result for e7e5 has a valid ply number, and
    // only the comparison with the record keeps it out.
    EXPECT_FALSE(board->setCoachOutcome(2, move, second.hashKey, coachrules::blunder));
    EXPECT_FALSE(board->addBookHit(2, move, second.hashKey));
    // The refused calls must also leave no trace: the new record still has its initial verdict and
    // no hits.
    EXPECT_EQ(board->getHistAt(1).coachVerdict, 0);
    EXPECT_EQ(board->getHistAt(1).bookHitCount, 0);
}
