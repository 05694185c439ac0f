// Test positions: reading EPD lines, the judging rule of engine reports,
// the JSON form, the brief texts and the lap counts.
#include <memory>
#include <string>

#include <json/value.h>

#include <gtest/gtest.h>

#include "core/board/boardcore.h"
#include "core/score/enginescore.h"
#include "gamedb/pgnread.h"
#include "gamedb/threadrecord.h"
#include "game/model/game.h"
#include "tools/testsuite/testsuiterecord.h"

using quorvel::Move;

namespace {

// Checks one test position at a time, without a manager or a running engine. suiteFromEpd turns an
// EPD line into a record, suiteLine makes up an engine report, and judge is fed such reports in
// the order an engine would send them. What judge leaves in engineResultMap, by engine and then by
// lap, is what the tests read. The JSON, brief text and lap count tests then work on results
// stored in that form.
const char* const suiteStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// Owns a fresh standard board, which goes away with the helper call that made it.
struct SuiteBoard {
    std::unique_ptr<quorvel::BoardCore> board{quorvel::Game::createBoard(quorvel::ChessVariant::standard)};
};

// The record is built with a board that ends with this call, while the record itself is used long
// after.
TestSuiteRecord suiteFromEpd(const QString& line)
{
    SuiteBoard b;
    kelbo::EPDRecord epd;
    kelbo::PGNRead::processALine_Epd(line, epd);
    return TestSuiteRecord(b.board.get(), epd);
}

// Reads coordinate text such as "e2e4" as well as short text such as "d4", always from the start
// position. Text that gives no move returns illegalMove instead of taking the first entry of an
// empty list.
Move suiteStartMove(const char* text)
{
    SuiteBoard b;
    const auto list = TestSuiteRecord::parseMoveList(b.board.get(), suiteStartFen, {text});
    return list.isEmpty() ? Move::illegalMove : list.first();
}

// Both moves are made before main runs, so they are ready for every test. They rely on
// suiteStartFen, a constant that needs no code to be set up.
const Move suiteE2e4 = suiteStartMove("e2e4");
const Move suiteD2d4 = suiteStartMove("d4");

// Time and nodes follow from the depth, so a report of depth 12 has time 120 and 12000 nodes.
quorvel::EngineScore suiteLine(int depth, int score = 30, bool mating = false)
{
    quorvel::EngineScore line;
    line.depth = depth;
    line.score = score;
    line.mating = mating;
    line.time = depth * 10;
    line.nodes = depth * 1000;
    return line;
}

// Leaves out score, depth, time and nodes, so the brief text can be compared whole.
TestSuiteBriefOptions suitePlainBrief()
{
    TestSuiteBriefOptions o;
    o.computingInfo = false;
    return o;
}

}  // namespace

TEST(SuiteRecord, ReadsEpdOperations)
{
    // The texts and the parsed moves are counted apart because they can differ: with both bm and
    // am given, the avoid text is kept but avoidParsed is 0.
    struct Case {
        const char* line;
        const char* id;
        QStringList best, avoid;
        int bestParsed, avoidParsed;
    } cases[] = {
        // Quoted id with extra quotes inside loses them; bm wins over am.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm e4; am d4; id \"'x.1'\";", "x.1",
         {"e4"}, {"d4"}, 1, 0},
        // A one-character id stays as it is.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - am d4; id \"'\";", "'", {}, {"d4"}, 0, 1},
        // A quoted pv gives the first move as best move.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - pv \"e2e4 e7e5\"; id \"p\";", "p", {"e2e4"}, {}, 1, 0},
        // A bare pv gives nothing.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - pv e4 e5; id \"q\";", "q", {}, {}, 0, 0},
        // An unreadable move keeps its text but no move.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm Zz9 e4; id \"u\";", "u", {"Zz9", "e4"}, {}, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const TestSuiteRecord r = suiteFromEpd(c.line);
        EXPECT_EQ(r.fen.toStdString(), suiteStartFen);
        EXPECT_EQ(r.id, QString(c.id));
        EXPECT_EQ(r.bestMoves, c.best);
        EXPECT_EQ(r.avoidMoves, c.avoid);
        EXPECT_EQ(r.bestMoveList.size(), c.bestParsed);
        EXPECT_EQ(r.avoidMoveList.size(), c.avoidParsed);
    }
    const TestSuiteRecord r = suiteFromEpd("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm e4; id \"a\";");
    ASSERT_EQ(r.bestMoveList.size(), 1);
    EXPECT_EQ(r.bestMoveList.first(), suiteE2e4);
    // Validity looks at the texts, also when no move was read.
    const TestSuiteRecord u = suiteFromEpd("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm Zz9;");
    // u has a best move text but no id, so it passes with true and fails with the default
    // argument.
    EXPECT_TRUE(u.isValid(true));
    EXPECT_FALSE(u.isValid());   // no id
}

TEST(SuiteRecord, PromotionMovesOfEpdLinesAreRead)
{
    // The EPD reader drops the "=" of a promotion; the move must still be
    // the promotion named, else no engine can solve the position.
    const char* const fen = "1n5k/P7/8/8/8/8/8/K7 w - -";
    // The pawn on a7 can step to a8 or take the knight on b8, so both ways of promoting are
    // covered, with "=", without it, and in coordinate form.
    struct Case {
        const char* ops;
        const char* coordinate;
    } cases[] = {
        {"bm axb8=Q+;", "a7b8q"},
        {"bm axb8=N;", "a7b8n"},
        {"bm a8Q;", "a7a8q"},
        {"bm a7a8r;", "a7a8r"},
        {"am a8=B;", "a7a8b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ops);
        const TestSuiteRecord r = suiteFromEpd(QString("%1 %2 id \"p\";").arg(fen, c.ops));
        // The last case names an avoid move and leaves bestMoveList empty, so the move is looked
        // up in the other list.
        const QList<Move>& moves = r.bestMoveList.isEmpty() ? r.avoidMoveList : r.bestMoveList;
        ASSERT_EQ(moves.size(), 1);
        EXPECT_EQ(moves.first().toCoordinateString(quorvel::ChessVariant::standard, quorvel::moveFormat, false),
                  c.coordinate);
    }
    // A promotion to a piece the rules do not allow stays unread.
    EXPECT_TRUE(suiteFromEpd(QString("%1 bm a8=K; id \"k\";").arg(fen)).bestMoveList.isEmpty());
}

TEST(SuiteRecord, ExtraPliesSettleARunOfCorrectReports)
{
    TestSuiteRecord r;
    r.bestMoveList << suiteE2e4;
    TestSuiteJudgeOptions options;
    options.extraPly = 3;
    int stops = 0;
    // Counts how often judge asks for the engine to be stopped; a settled position must ask once.
    auto stop = [&stops] { ++stops; };
    const struct {
        int depth;
        Move move;
        bool computedAfter;
    } reports[] = {{10, suiteE2e4, false}, {11, suiteD2d4, false}, {12, suiteE2e4, false},
                   {13, suiteE2e4, false}, {14, suiteE2e4, false}, {15, suiteE2e4, true}};
    // The report at depth 10 starts a run and the other move at depth 11 breaks it. The run starts
    // again at 12 and must last extraPly more plies, so it settles at 12 + 3 = 15 and not at 13.
    for (const auto& rep : reports) {
        r.judge(0, 0, suiteLine(rep.depth), 1, false, rep.move, options, stop);
        EXPECT_EQ(r.engineResultMap[0].results[0].computed, rep.computedAfter) << rep.depth;
    }
    const auto& res = r.engineResultMap[0].results[0];
    EXPECT_TRUE(res.isCorrect());
    EXPECT_EQ(res.depth, 15);
    // The first correct depth is that of the run that settled the answer, 12, and not the 10 of
    // the broken one.
    EXPECT_EQ(res.firstCorrectDepth, 12);
    EXPECT_EQ(stops, 1);
    // The best move that follows the stop changes nothing.
    r.judge(0, 0, suiteLine(16), 1, true, suiteD2d4, options, stop);
    EXPECT_TRUE(r.engineResultMap[0].results[0].isCorrect());
    EXPECT_EQ(stops, 1);

    // Extra ply 0: the first correct report settles it.
    TestSuiteRecord z;
    z.bestMoveList << suiteE2e4;
    options.extraPly = 0;
    // The run needs 0 more plies, so depth 1 is enough. The counter is shared with the first
    // record, which is why it goes from 1 to 2.
    z.judge(0, 0, suiteLine(1), 1, false, suiteE2e4, options, stop);
    EXPECT_TRUE(z.engineResultMap[0].results[0].isCorrect());
    EXPECT_EQ(stops, 2);
}

TEST(SuiteRecord, InterimReportsTakeTheFirstPvMove)
{
    TestSuiteRecord r;
    r.bestMoveList << suiteE2e4;
    TestSuiteJudgeOptions options;
    options.extraPly = 0;
    auto line = suiteLine(5);
    quorvel::HistBasic h;
    h.move = quorvel::MoveFull(suiteE2e4);
    line.pv.push_back(h);
    // No move is passed, so judge has to take it from the start of the line's pv. The stop
    // callback is null here, and judge must cope with that even when the report settles the
    // answer.
    r.judge(0, 0, line, 1, false, quorvel::MoveFull::illegalMove, options, nullptr);
    EXPECT_TRUE(r.engineResultMap[0].results[0].isCorrect());
    EXPECT_EQ(r.engineResultMap[0].results[0].move, suiteE2e4);
}

TEST(SuiteRecord, AvoidMovesAreJudgedOnTheFinalMoveOnly)
{
    TestSuiteRecord r;
    r.avoidMoveList << suiteD2d4;
    TestSuiteJudgeOptions options;
    options.extraPly = 0;
    // Two interim reports with the avoided move settle nothing, as the engine may still change its
    // mind, but they raise correctCount to 2. The final e2e4 is then correct, and the count is
    // what puts "hit" into the text.
    r.judge(0, 0, suiteLine(5), 1, false, suiteD2d4, options, nullptr);
    r.judge(0, 0, suiteLine(6), 1, false, suiteD2d4, options, nullptr);
    EXPECT_FALSE(r.engineResultMap[0].results[0].computed);
    r.judge(0, 0, suiteLine(7), 1, true, suiteE2e4, options, nullptr);
    const auto& res = r.engineResultMap[0].results[0];
    EXPECT_TRUE(res.isCorrect());
    EXPECT_TRUE(res.avoidmove);
    EXPECT_EQ(res.correctCount, 2);
    EXPECT_EQ(res.getBriefString(suitePlainBrief()), "OK, hit, e2e4");

    TestSuiteRecord bad;
    bad.avoidMoveList << suiteD2d4;
    // A single final report with the avoided move fails at once. No interim report came before it,
    // so the text has no "hit".
    bad.judge(0, 0, suiteLine(7), 1, true, suiteD2d4, options, nullptr);
    EXPECT_TRUE(bad.engineResultMap[0].results[0].isFailed());
    EXPECT_EQ(bad.engineResultMap[0].results[0].getBriefString(suitePlainBrief()), "No, d2d4");
}

TEST(SuiteRecord, MateModeTakesOnlyTheSideToMovesOwnMate)
{
    TestSuiteJudgeOptions options;
    options.bestMoveMode = false;
    options.extraPly = 0;
    const struct {
        int score;
        bool mating;
        bool solved;
    } cases[] = {{3, true, true}, {-3, true, false}, {300, false, false},
                 // A mate distance no game has solves nothing.
                 {2147483647, true, false}, {1000, true, false}};
    // Each score is judged as an interim and then as a final report, so the final one must not
    // turn an unsolved case into a solved one. A mate in 3 solves; -3 is a mate against the side
    // to move, and 300 is an ordinary score.
    for (const auto& c : cases) {
        TestSuiteRecord r;
        r.judge(0, 0, suiteLine(9, c.score, c.mating), 1, false, suiteD2d4, options, nullptr);
        r.judge(0, 0, suiteLine(10, c.score, c.mating), 1, true, suiteD2d4, options, nullptr);
        EXPECT_EQ(r.engineResultMap[0].results[0].isCorrect(), c.solved) << c.score;
    }
}

TEST(SuiteRecord, JsonRoundTripKeepsNodesButNoMove)
{
    TestSuiteRecord r = suiteFromEpd("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm e4 d4; am c4; id \"j\";");
    r.origin = "line";
    TestSuiteJudgeOptions options;
    auto line = suiteLine(12);
    // This number does not fit into 32 bits, whose largest unsigned value is 4294967295, so a
    // narrower type on the way to JSON or back would show.
    line.nodes = 12345678901LL;
    // Engine 2 answers in lap 1 without an answer in lap 0. The list therefore has two entries,
    // and the first one must come back as not computed.
    r.judge(2, 1, line, 1, true, suiteE2e4, options, nullptr);

    TestSuiteRecord back;
    ASSERT_TRUE(back.load(r.saveToJson()));
    EXPECT_EQ(back.id, "j");
    EXPECT_EQ(back.fen, r.fen);
    EXPECT_EQ(back.origin, "line");
    EXPECT_EQ(back.bestMoves, QStringList({"e4", "d4"}));
    EXPECT_EQ(back.avoidMoves, QStringList({"c4"}));
    ASSERT_EQ(back.engineResultMap.count(2), 1u);
    const auto& results = back.engineResultMap[2].results;
    ASSERT_EQ(results.size(), 2u);
    EXPECT_FALSE(results[0].computed);
    EXPECT_EQ(results[1].nodes, 12345678901ULL);
    EXPECT_TRUE(results[1].isCorrect());
    // The engine's move is not part of the JSON. It comes back as the empty move, so the brief
    // text stops after "OK,".
    EXPECT_EQ(results[1].move, Move(0, 0, 0));
    EXPECT_EQ(results[1].getBriefString(suitePlainBrief()), "OK,");
    // Without "testdata" nothing changes.
    Json::Value empty(Json::objectValue);
    EXPECT_FALSE(back.load(empty));
    EXPECT_EQ(back.id, "j");
}

TEST(SuiteRecord, BriefTextsShowComputingInfoFromWhitesView)
{
    TestSuiteEngineResult r;
    r.computed = true;
    r.correct = false;
    r.move = suiteE2e4;
    r.depth = 20;
    r.elapsed = 1500;
    r.nodes = 99;
    // 150 is the score from the engine's own side. With side 0 White's view turns the sign, which
    // is why a minus is expected in the second text.
    r.score = 150;
    r.side = 0;
    TestSuiteBriefOptions o;
    o.computingInfo = true;
    o.pawnUnit = true;
    o.whiteView = false;
    const QString own = r.getBriefString(o);
    o.whiteView = true;
    const QString white = r.getBriefString(o);
    EXPECT_TRUE(own.startsWith("No, e2e4 ")) << own.toStdString();
    // The text ends with depth, elapsed time and nodes, in this order.
    EXPECT_TRUE(own.endsWith("/20 1500 99")) << own.toStdString();
    EXPECT_NE(own, white);
    EXPECT_TRUE(white.contains("-")) << white.toStdString();
    // A result that was never computed has no brief text, whatever the options say.
    EXPECT_TRUE(TestSuiteEngineResult().getBriefString(o).isEmpty());

    TestSuiteEngineAllResults all;
    all.results.resize(3);
    all.results[0].computed = all.results[0].correct = true;
    all.results[1].computed = true;
    // Of the three laps one is correct, one failed and one is open; the open one is not counted,
    // which gives 1/2. An argument of 3 has no entry behind it and gives an empty text.
    EXPECT_EQ(all.getBriefString(2, o), "Correct 1/2; ");
    EXPECT_TRUE(all.getBriefString(3, o).isEmpty());
}

TEST(SuiteRecord, LapCounts)
{
    TestSuiteEngineResult failed, correct, open;
    failed.computed = true;
    correct.computed = correct.correct = true;
    TestSuiteEngineAllResults a;
    // One correct lap clears the failed one when both are looked at, so the counts are 0 failed
    // and 1 correct. Looking at the first lap alone leaves no correct one.
    a.results = {failed, correct};
    EXPECT_EQ(a.getFailedCnt(0, 2), 0);
    EXPECT_EQ(a.getCorrectCnt(0, 2), 1);
    EXPECT_EQ(a.getCorrectCnt(0, 1), 0);
    // An open lap does not clear a failure, so the position counts as failed.
    a.results = {failed, open};
    EXPECT_EQ(a.getFailedCnt(0, 2), 1);
    // A start at 2 or 7 lies past the two entries and has to count 0 instead of reading beyond the
    // list.
    EXPECT_EQ(a.getCorrectCnt(2, 1), 0);
    EXPECT_EQ(a.getFailedCnt(7), 0);
    // Holds although the second lap is still open: one failure and no correct lap are enough.
    EXPECT_TRUE(a.hasAllIncorrectResult());
    EXPECT_FALSE(a.isLastCorrect());
}
