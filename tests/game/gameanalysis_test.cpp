// Analysis mode: real Stockfish analysers made by the player pool walk a game
// forward and backward, write comments and blunder marks, and follow the
// board on the fly; the blunder rule and the board copies are checked on
// their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/board/boardcore.h"
#include "engine/configs/configmng.h"
#include "engine/driver/engine.h"
#include "engine/toolengines/enginewatch.h"
#include "engine/pool/playermng.h"
#include "game/model/game.h"
#include "gametesthelper.h"
#include "common/faultengine.h"
#include "common/testdata.h"
#include "common/tickpace.h"

using namespace quorvel;

namespace {

const char* const engineName = "qvgan-stockfish";
const char* const secondEngineName = "qvgan-stockfish-2";

// 3...Qg5?? hands the queen to the knight; the game goes on for six plies.
const char* const blunderGame = "1. e4 e5 2. Nf3 Nc6 3. Bc4 Qg5 4. Nxg5 Nf6 5. Nc3 Bc5 6. d3 O-O *";
constexpr int blunderGamePlies = 12;
constexpr int blunderPly = 5;

// The blunder game with the user's comments, glyphs and two side lines
// stored between its main-line records.
const char* const annotatedGame =
    "{A friendly game} 1. e4 {King's pawn} e5 $1 2. Nf3 $14 $2 Nc6 (2... d6 {Philidor} 3. d4 $5) (2... Nf6) "
    "3. Bc4 Qg5 $4 {Oops, the queen} 4. Nxg5 $18 Nf6 5. Nc3 Bc5 6. d3 O-O *";

bool registerEngine(const std::string& name, const std::string& program, Protocol protocol)
{
    const std::string path = qvgtest::findProgram(program);
    if (path.empty()) return false;
    if (configMng.get(name)) return true;
    auto config = new Config;
    config->name = name;
    config->fullName = name;
    config->protocol = protocol;
    config->command = path;
    config->detailsPending = false;
    return configMng.insert(config, true);
}

bool registerStockfish(const std::string& name)
{
    return registerEngine(name, "stockfish", Protocol::uci);
}

// The two managers' work done by hand: the pool every tick, the game every 32nd.
bool runUntil(Game* game, const std::function<bool()>& done, int maxMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    for (int i = 1;; ++i) {
        playerMng.tick();
        if (game && i % 32 == 0) game->tick();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return done();
        qvgtest::pauseAfterTick(playerMng);
    }
}

struct Events {
    std::mutex mutex;
    std::vector<GameEvent> list;
    std::vector<MoveFull> moves;

    GameCallback bundle()
    {
        GameCallback cb;
        cb.eventFuncs[11] = [this](const Game*, GameEvent e, const MoveFull& m) {
            std::lock_guard<std::mutex> guard(mutex);
            list.push_back(e);
            moves.push_back(m);
        };
        return cb;
    }
    int count(GameEvent e)
    {
        std::lock_guard<std::mutex> guard(mutex);
        return static_cast<int>(std::count(list.begin(), list.end(), e));
    }
    std::vector<MoveFull> movesOf(GameEvent e)
    {
        std::lock_guard<std::mutex> guard(mutex);
        std::vector<MoveFull> r;
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i] == e) r.push_back(moves[i]);
        }
        return r;
    }
};

class GameAnalysisTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        poolBefore = playerMng.playerCount();
        game.reset(new Game(ChessVariant::standard, GameType::normal, 1, 1, &white, &black,
                            gametest::timeControl(TimeControlMode::infinite, 0), 0, 0, GameConfig(),
                            events.bundle()));
        game->newGame(Game::NewGameType::plain);
    }

    void TearDown() override
    {
        if (game) game->analysis_cleanup();
        game.reset();
        // Every analyser handed back must leave the pool with its process.
        EXPECT_TRUE(runUntil(nullptr, [&] { return playerMng.playerCount() <= poolBefore; }, 10000))
            << playerMng.toString();
    }

    void loadGame(const char* pgn)
    {
        ASSERT_TRUE(Game::parsePGNString(*game->getBoard(), pgn));
    }

    Hist histAt(int i) const { return game->getBoard()->getHistAt(i); }

    // Whole-game analysis until the analysis stops itself.
    void analyse(AnalyseMode mode, bool white_, bool black_, bool forward, int from, int to, int threshold,
                 int depth, const std::vector<std::string>& names)
    {
        analyse(mode, white_, black_, forward, from, to, threshold,
                gametest::timeControl(TimeControlMode::depth, depth), names);
    }
    void analyse(AnalyseMode mode, bool white_, bool black_, bool forward, int from, int to, int threshold,
                 const TimeControllerRecord& timeControl, const std::vector<std::string>& names)
    {
        const int stoppedBefore = events.count(GameEvent::analysisStopped);
        game->analysis_init(mode, white_, black_, forward, from, to, threshold, timeControl, names);
        ASSERT_NE(game->getAnalyser(), nullptr);
        // The analysis ends on the analyser's own thread; once its engine has
        // left the pool that thread is done with the game.
        ASSERT_TRUE(runUntil(game.get(),
                             [&] { return events.count(GameEvent::analysisStopped) > stoppedBefore; }, 60000))
            << Game::gameState2String(game->getState());
        ASSERT_TRUE(runUntil(nullptr, [&] { return playerMng.playerCount() <= poolBefore; }, 10000));
        EXPECT_EQ(game->getGameType(), GameType::normal);
        EXPECT_EQ(game->getState(), GameState::pausing);
        EXPECT_EQ(game->getAnalyser(), nullptr);
        EXPECT_EQ(game->getAnalysisBoard(), nullptr);
    }

    size_t poolBefore = 0;
    Human white{"hm::White"};
    Human black{"hm::Black"};
    Events events;
    std::unique_ptr<Game> game;
};

}  // namespace

TEST_F(GameAnalysisTest, BlunderModeMarksThePlantedBlunderOnly)
{
    if (!registerStockfish(engineName)) GTEST_SKIP() << "stockfish not found";
    loadGame(blunderGame);
    ASSERT_EQ(game->getBoard()->histList.size(), static_cast<size_t>(blunderGamePlies));
    game->getBoard()->gameComment = "Analyser: an older run";

    // White only is asked for, but blunder marks always look at both sides.
    analyse(AnalyseMode::blunders, true, false, true, 0, 100000, 250, 10, {engineName});

    for (int i = 0; i < blunderGamePlies; ++i) {
        EXPECT_FALSE(histAt(i).engineScores.empty()) << "ply " << i;
    }
    EXPECT_EQ(events.count(GameEvent::moveMade), blunderGamePlies - 1);
    EXPECT_EQ(events.count(GameEvent::analysisSetup), 1);

    const Hist blunder = histAt(blunderPly);
    const Hist reply = histAt(blunderPly + 1);
    const EngineScore& best = blunder.engineScores[0];
    const EngineScore& after = reply.engineScores[0];
    ASSERT_FALSE(best.pv.empty());
    const std::string expected = "Blunder " + std::to_string(after.score) + " "
        + best.getPVString(Notation::san, moveFormat, true);
    EXPECT_EQ(blunder.comment, expected);
    EXPECT_GT(after.score, 500);
    for (int i = 0; i < blunderGamePlies; ++i) {
        if (i != blunderPly) {
            EXPECT_EQ(histAt(i).comment.find("Blunder"), std::string::npos) << i << ": " << histAt(i).comment;
        }
    }
    // The old summary is replaced by the new one.
    EXPECT_EQ(game->getBoard()->gameComment.rfind(std::string("Analyser: ") + engineName + "; Timer: ", 0), 0u)
        << game->getBoard()->gameComment;
}

TEST_F(GameAnalysisTest, CommentModeNamesTheEngineWhereItDisagrees)
{
    if (!registerStockfish(engineName)) GTEST_SKIP() << "stockfish not found";
    loadGame(blunderGame);
    game->getBoard()->gameComment = "Casual game";

    analyse(AnalyseMode::comments, true, true, true, 0, 100000, 100, 8, {engineName});

    const std::string prefix = std::string(engineName) + ": ";
    EXPECT_EQ(histAt(blunderPly).comment.rfind(prefix, 0), 0u) << histAt(blunderPly).comment;
    for (int i = 0; i < blunderGamePlies; ++i) {
        const Hist h = histAt(i);
        ASSERT_FALSE(h.engineScores.empty()) << i;
        const auto& pv = h.engineScores[0].pv;
        const bool agrees = !pv.empty() && static_cast<const Move&>(pv[0].move) == static_cast<const Move&>(h.move);
        if (agrees) {
            EXPECT_EQ(h.comment, "") << i;
        } else if (!pv.empty()) {
            // The engine's move in SAN with its evaluation, not a coordinate move alone.
            EXPECT_EQ(h.comment.rfind(prefix, 0), 0u) << i << ": " << h.comment;
            const std::string coordinate = pv[0].move.toCoordinateString(ChessVariant::standard, moveFormat, false);
            EXPECT_EQ(h.comment.find(coordinate), std::string::npos) << i << ": " << h.comment;
            EXPECT_NE(h.comment.find("/" + std::to_string(h.engineScores[0].depth) + " "), std::string::npos)
                << i << ": " << h.comment;
        }
    }
    EXPECT_EQ(game->getBoard()->gameComment.rfind(std::string("Casual game; Analyser: ") + engineName, 0), 0u)
        << game->getBoard()->gameComment;
}

// A move that came with its evaluation keeps it: the analysis writes only
// where the game has none.
TEST_F(GameAnalysisTest, AMovesOwnEvaluationIsKept)
{
    if (!registerStockfish(engineName)) GTEST_SKIP() << "stockfish not found";
    loadGame("1. e4 {+0.31/12 0.500s} e5 2. Nf3 {-0.44/8 0.002s, a note} Nc6 *");
    analyse(AnalyseMode::comments, true, true, true, 0, 100000, 100, 6, {engineName});
    EXPECT_EQ(histAt(0).comment, "+0.31/12 0.500s");
    ASSERT_FALSE(histAt(0).engineScores.empty());
    EXPECT_EQ(histAt(0).engineScores[0].depth, 12);
    EXPECT_EQ(histAt(2).comment, "-0.44/8 0.002s, a note");
    EXPECT_EQ(histAt(2).engineScores[0].depth, 8);
    // The moves without one got the engine's.
    ASSERT_FALSE(histAt(1).engineScores.empty());
    EXPECT_EQ(histAt(1).engineScores[0].depth, 6);

    // Asked to, the analysis replaces them.
    game->analyseReplacesEvaluations = true;
    analyse(AnalyseMode::comments, true, true, true, 0, 100000, 100, 6, {engineName});
    ASSERT_FALSE(histAt(0).engineScores.empty());
    EXPECT_EQ(histAt(0).engineScores[0].depth, 6);
    EXPECT_EQ(histAt(2).engineScores[0].depth, 6);
}

TEST_F(GameAnalysisTest, BackwardWalkStartsBeforeTheLastMove)
{
    if (!registerStockfish(engineName)) GTEST_SKIP() << "stockfish not found";
    loadGame(blunderGame);

    analyse(AnalyseMode::none, true, true, false, 0, 500, 100, 4, {engineName});

    for (int i = 0; i < blunderGamePlies; ++i) {
        EXPECT_FALSE(histAt(i).engineScores.empty()) << i;
        EXPECT_EQ(histAt(i).comment, "") << i;
    }
    // Each walked ply reports the move taken back, the last move first.
    const auto walked = events.movesOf(GameEvent::moveMade);
    ASSERT_EQ(walked.size(), static_cast<size_t>(blunderGamePlies - 1));
    EXPECT_TRUE(static_cast<const Move&>(walked.front()) == static_cast<const Move&>(histAt(10).move));
    EXPECT_TRUE(static_cast<const Move&>(walked.back()) == static_cast<const Move&>(histAt(0).move));
}

TEST_F(GameAnalysisTest, WhiteOnlySkipsBlackPositions)
{
    if (!registerStockfish(engineName)) GTEST_SKIP() << "stockfish not found";
    loadGame(blunderGame);

    analyse(AnalyseMode::none, true, false, true, 1, 100000, 100, 4, {engineName});

    // Starting at ply 1 (black to move) the copy moves on to ply 2.
    EXPECT_TRUE(histAt(0).engineScores.empty());
    EXPECT_TRUE(histAt(1).engineScores.empty());
    for (int i = 2; i < blunderGamePlies; ++i) {
        EXPECT_EQ(histAt(i).engineScores.empty(), i % 2 == 1) << i;
    }
}

TEST_F(GameAnalysisTest, TwoEnginesMarkBlundersByName)
{
    if (!registerStockfish(engineName) || !registerStockfish(secondEngineName)) GTEST_SKIP() << "no stockfish";
    loadGame(blunderGame);

    analyse(AnalyseMode::blunders, true, true, true, 4, 7, 250, 8, {engineName, secondEngineName});

    EXPECT_EQ(histAt(blunderPly).engineScores.size(), 2u);
    const std::string comment = histAt(blunderPly).comment;
    EXPECT_NE(comment.find(std::string("Blunder by ") + engineName + " "), std::string::npos) << comment;
    EXPECT_NE(comment.find(std::string("Blunder by ") + secondEngineName + " "), std::string::npos) << comment;
    EXPECT_NE(game->getBoard()->gameComment.find(std::string(engineName) + ", " + secondEngineName),
              std::string::npos);
}

TEST_F(GameAnalysisTest, TwoEnginesCommentEachWithItsEvaluation)
{
    if (!registerStockfish(engineName) || !registerStockfish(secondEngineName)) GTEST_SKIP() << "no stockfish";
    loadGame(blunderGame);

    analyse(AnalyseMode::comments, true, true, true, 5, 5, 100, 6, {engineName, secondEngineName});

    const Hist h = histAt(blunderPly);
    ASSERT_EQ(h.engineScores.size(), 2u);
    // One piece per engine: its name, its own move where it differs, its evaluation.
    const char* names[2] = {engineName, secondEngineName};
    for (int i = 0; i < 2; ++i) {
        Hist one = h;
        one.engineScores = {h.engineScores[i]};
        const std::string info = one.computingString(commentComputerInfoType, false, false, 2, false);
        ASSERT_FALSE(info.empty());
        const std::string piece = std::string(names[i]) + ": ";
        const size_t at = h.comment.find(piece);
        ASSERT_NE(at, std::string::npos) << h.comment;
        const size_t end = h.comment.find("; ", at);
        const std::string text = h.comment.substr(at, end == std::string::npos ? std::string::npos : end - at);
        EXPECT_EQ(text.substr(text.size() - info.size()), info) << text;
    }
    EXPECT_LT(h.comment.find(std::string(engineName) + ": "), h.comment.find(std::string(secondEngineName) + ": "));
    EXPECT_TRUE(histAt(blunderPly - 1).engineScores.empty());
    EXPECT_TRUE(histAt(blunderPly + 1).engineScores.empty());
}

TEST_F(GameAnalysisTest, OnTheFlyFollowsTheBoard)
{
    if (!registerStockfish(engineName)) GTEST_SKIP() << "stockfish not found";
    game->analysis_onfly_init({engineName}, game->getBoard(), gametest::timeControl(TimeControlMode::depth, 6),
                              GameType::onTheFlyAnalysis, false);
    ASSERT_NE(game->getAnalyser(), nullptr);
    EXPECT_EQ(game->getGameType(), GameType::onTheFlyAnalysis);
    EXPECT_EQ(events.count(GameEvent::analysisSetup), 1);
    ASSERT_TRUE(runUntil(game.get(), [&] { return game->getState() == GameState::playing; }, 20000));

    game->analysis_onfly_go(game->getBoard());
    ASSERT_TRUE(runUntil(game.get(), [&] { return events.count(GameEvent::engineMoveReported) >= 1; }, 20000));
    auto reported = events.movesOf(GameEvent::engineMoveReported);
    EXPECT_EQ(reported.back().piece.side, Side::white);
    EXPECT_EQ(game->getBoard()->histList.size(), 0u);     // reported, never played

    // A move on the board sends the analyser after the new position.
    const int updatesBefore = events.count(GameEvent::analysisBoardUpdated);
    const Move e4 = game->getBoard()->moveFromString_coordinate("e2e4", moveFormat);
    game->moveFromPlayer(false, e4, "e2e4", Side::white, EngineComputingState::thinking, 1, -1, -1);
    EXPECT_EQ(events.count(GameEvent::analysisBoardUpdated), updatesBefore + 1);
    ASSERT_TRUE(runUntil(game.get(), [&] { return events.count(GameEvent::engineMoveReported) >= 2; }, 20000));
    reported = events.movesOf(GameEvent::engineMoveReported);
    EXPECT_EQ(reported.back().piece.side, Side::black);
    EXPECT_EQ(game->getAnalysisBoard()->histList.size(), 1u);

    // A threat search where the side not to move is in check never starts.
    game->analyseOtherSide = true;
    std::unique_ptr<BoardCore> checked(Game::createBoard(ChessVariant::standard));
    checked->newGame("4k3/8/8/8/8/8/8/4R1K1 w - - 0 1");
    game->analysis_onfly_go(checked.get());
    EXPECT_EQ(events.count(GameEvent::analysisBoardUpdated), updatesBefore + 2);
    EXPECT_FALSE(runUntil(game.get(), [&] { return events.count(GameEvent::engineMoveReported) >= 3; }, 500));
    EXPECT_EQ(game->getAnalysisBoard()->histList.size(), 1u);

    game->analysis_stop();
    EXPECT_EQ(game->getGameType(), GameType::normal);
    EXPECT_EQ(events.count(GameEvent::analysisStopped), 1);
}

// The window reads the game's type and analyser, and may stop the game,
// while a whole-game analysis ends itself on its engine's thread (under the
// thread checker an unguarded type or analyser is reported).
TEST_F(GameAnalysisTest, TypeAndAnalyserAreReadWhileTheAnalysisEndsItself)
{
    if (!registerStockfish(engineName)) GTEST_SKIP() << "stockfish not found";
    loadGame(blunderGame);
    game->analysis_init(AnalyseMode::blunders, true, true, true, 0, 100000, 250,
                        gametest::timeControl(TimeControlMode::depth, 1), {engineName});
    ASSERT_TRUE(runUntil(game.get(), [&] {
        const bool analysing = static_cast<int>(game->getGameType()) >= 7;
        const bool withAnalyser = game->getAnalyser() != nullptr;
        game->stop();
        return !analysing && !withAnalyser && events.count(GameEvent::analysisStopped) > 0;
    }, 60000));
    ASSERT_TRUE(runUntil(nullptr, [&] { return playerMng.playerCount() <= poolBefore; }, 10000));
    EXPECT_EQ(game->getGameType(), GameType::normal);
}

TEST_F(GameAnalysisTest, NamesWithoutEngineStartNothing)
{
    game->analysis_init(AnalyseMode::blunders, true, true, true, 0, 10, 0,
                        gametest::timeControl(TimeControlMode::depth, 4), {"qvgan-no-such-engine"});
    EXPECT_EQ(game->getAnalyser(), nullptr);
    EXPECT_EQ(game->getGameType(), GameType::wholeGameAnalysis);
    EXPECT_EQ(game->getState(), GameState::none);
    EXPECT_EQ(game->blunderThreshold, 1);
    EXPECT_EQ(events.count(GameEvent::analysisSetup), 1);
    EXPECT_EQ(game->getBoard()->gameComment, "");

    game->analysis_stop();
    EXPECT_EQ(game->getGameType(), GameType::normal);
    EXPECT_EQ(game->getState(), GameState::pausing);
    EXPECT_EQ(events.count(GameEvent::analysisStopped), 1);
    // Stopping a game that analyses nothing changes nothing.
    game->analysis_stop();
    EXPECT_EQ(events.count(GameEvent::analysisStopped), 1);
}

TEST_F(GameAnalysisTest, ThreatCopiesFlipTheSideToMove)
{
    game->analyseOtherSide = true;
    loadGame("1. e4 *");
    ASSERT_TRUE(game->analysis_clone(game->getBoard()));
    EXPECT_EQ(game->getAnalysisBoard()->side, Side::white);
    EXPECT_EQ(game->getAnalysisBoard()->getFen(false, false),
              "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1");

    // With the side not to move in check there is no threat to look for.
    std::unique_ptr<BoardCore> checked(Game::createBoard(ChessVariant::standard));
    checked->newGame("4k3/8/8/8/8/8/8/4R1K1 w - - 0 1");
    EXPECT_FALSE(game->analysis_clone(checked.get()));
    EXPECT_EQ(game->getAnalysisBoard()->side, Side::white);

    game->analyseOtherSide = false;
    ASSERT_TRUE(game->analysis_clone(checked.get()));
    EXPECT_EQ(game->getAnalysisBoard()->getFen(false, false), "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1");
}

TEST(GameAnalysisBlunder, RuleTable)
{
    Human white("hm::W"), black("hm::B");
    Game game(ChessVariant::standard, GameType::normal, 1, 1, &white, &black,
              gametest::timeControl(TimeControlMode::infinite, 0), 0, 0, GameConfig(), GameCallback());
    game.blunderThreshold = 100;
    const Move played(52, 36, 0);     // e2e4
    const Move other(51, 35, 0);      // d2d4

    auto score = [](int value, bool mating, bool withPv, const Move& first) {
        EngineScore s;
        s.score = value;
        s.mating = mating;
        s.pvText = "d2d4 d7d5";
        if (withPv) {
            HistBasic h;
            h.move = MoveFull(first);
            h.moveString = "d4";
            s.pv.push_back(h);
        }
        return s;
    };
    struct Case {
        const char* name;
        EngineScore s, t;
        std::string comment;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"drop over the threshold", score(20, false, true, other), score(150, false, false, other), "",
         "Blunder 150 d4"},
        {"drop under the threshold", score(20, false, true, other), score(79, false, false, other), "", ""},
        {"drop of exactly the threshold", score(20, false, true, other), score(80, false, false, other), "x",
         "x; Blunder 80 d4"},
        {"best line is the move played", score(20, false, true, played), score(500, false, false, other), "", ""},
        {"no principal variation", score(20, false, false, other), score(500, false, false, other), "", ""},
        {"no score", score(EngineScore::NoScore, false, true, other), score(500, false, false, other), "", ""},
        {"mate missed", score(3, true, true, other), score(-200, false, false, other), "", "Blunder -200 d4"},
        {"a nearer mate is no blunder", score(3, true, true, other), score(-2, true, false, other), "", ""},
        {"walking into mate", score(0, false, true, other), score(1, true, false, other), "", "Blunder M+1 d4"},
    };
    for (const auto& c : cases) {
        Hist earlier, later;
        earlier.move = MoveFull(played);
        earlier.comment = c.comment;
        earlier.engineScores.push_back(c.s);
        later.engineScores.push_back(c.t);
        game.analysis_checkBlunder(&earlier, &later, 0);
        EXPECT_EQ(earlier.comment, c.expected.empty() ? c.comment : c.expected) << c.name;
        // An index without scores on both sides is left alone.
        game.analysis_checkBlunder(&earlier, &later, 1);
    }
}

// An analyser that crashes, exits, stops answering or closes its output midway is started
// again once and goes on where it failed; its second failure ends the
// analysis with a message naming it and the ply, within its bound.
TEST_F(GameAnalysisTest, EngineFailureRestartsOnceThenEndsTheAnalysisWithAMessage)
{
    if (!qvgtest::FaultEngine::available()) GTEST_SKIP() << "no stockfish or python3";
    const EngineWatchLimits before = EngineWatch::limits();
    EngineWatch::limits().handshakeMs = 30000;   // a slow start on a loaded machine is no fault here
    EngineWatch::limits().silentSearchMs = 3000;
    EngineWatch::limits().untimedSearchMs = 6000;
    struct Case { const char* mode; const char* said; };
    const Case cases[] = {{"crash", "crashed"},
                          {"exit0", "exited"},
                          {"hang", "stopped answering"},
                          {"closeout", "closed its output"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        qvgtest::FaultEngine engine(c.mode, 3);
        loadGame(blunderGame);
        const int stoppedBefore = events.count(GameEvent::analysisStopped);
        game->analysis_init(AnalyseMode::blunders, true, true, true, 0, 100000, 250,
                            gametest::timeControl(TimeControlMode::depth, 6), {engine.name});
        ASSERT_NE(game->getAnalyser(), nullptr);
        EXPECT_TRUE(runUntil(game.get(), [&] { return events.count(GameEvent::analysisStopped) > stoppedBefore; },
                             60000));
        const std::string said = game->analysis_failure();
        EXPECT_NE(said.find("Engine " + engine.name + " " + c.said), std::string::npos) << said;
        EXPECT_NE(said.find("at ply"), std::string::npos) << said;
        // Three searches of the first process, three more of the restarted one.
        int scored = 0;
        for (int i = 0; i < blunderGamePlies; ++i) {
            const Hist h = histAt(i);
            scored += std::any_of(h.engineScores.begin(), h.engineScores.end(),
                                  [](const EngineScore& e) { return e.hasScore(); });
        }
        EXPECT_GE(scored, 6) << "the restarted engine went on with the walk";
        EXPECT_EQ(game->getGameType(), GameType::normal);
        EXPECT_TRUE(runUntil(nullptr, [&] { return playerMng.playerCount() <= poolBefore; }, 10000));
    }
    EngineWatch::limits() = before;
}

// Two engines analysing together, one of them failing on demand: the
// failing one is restarted once and its second failure ends the analysis
// naming it, never the sound one that answered and waits beside it.
TEST_F(GameAnalysisTest, AFailingEngineBesideASoundOneEndsTheAnalysisNamingIt)
{
    if (!qvgtest::FaultEngine::available() || !registerStockfish(engineName)) GTEST_SKIP() << "no stockfish or python3";
    const EngineWatchLimits before = EngineWatch::limits();
    EngineWatch::limits().handshakeMs = 30000;
    EngineWatch::limits().silentSearchMs = 3000;
    EngineWatch::limits().untimedSearchMs = 6000;
    struct Case { const char* mode; const char* said; };
    const Case cases[] = {{"crash", "crashed"}, {"hang", "stopped answering"}, {"closeout", "closed its output"}};
    for (const Case& c : cases) {
        const char* mode = c.mode;
        SCOPED_TRACE(mode);
        qvgtest::FaultEngine engine(mode, 3);
        loadGame(blunderGame);
        const int stoppedBefore = events.count(GameEvent::analysisStopped);
        game->analysis_init(AnalyseMode::blunders, true, true, true, 0, 100000, 250,
                            gametest::timeControl(TimeControlMode::depth, 6), {engineName, engine.name});
        ASSERT_NE(game->getAnalyser(), nullptr);
        ASSERT_TRUE(runUntil(game.get(), [&] { return events.count(GameEvent::analysisStopped) > stoppedBefore; },
                             90000)) << mode << ": never ended";
        const std::string said = game->analysis_failure();
        EXPECT_NE(said.find("Engine " + engine.name + " " + c.said), std::string::npos) << said;
        EXPECT_EQ(game->getGameType(), GameType::normal);
        EXPECT_TRUE(runUntil(nullptr, [&] { return playerMng.playerCount() <= poolBefore; }, 10000));
    }
    EngineWatch::limits() = before;
}

// A game with side lines: the walk follows the main line, each evaluation
// lands on the main-line move it belongs to, the engine's moves are legal
// where they are named, and the side lines, comments and glyphs come back
// unchanged through PGN, as pgn-extract reads it.
TEST_F(GameAnalysisTest, SideLinesStayAsTheyWereAndTheMainLineIsAnalysed)
{
    if (!registerStockfish(engineName)) GTEST_SKIP() << "stockfish not found";
    QVG_REQUIRE_PROGRAM("pgn-extract", pgnExtract);
    loadGame(annotatedGame);
    const std::vector<Hist> before = game->getBoard()->histList;
    std::vector<size_t> mainLine;
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i].vr.level == 0) mainLine.push_back(i);
    }
    ASSERT_EQ(mainLine.size(), static_cast<size_t>(blunderGamePlies));
    ASSERT_EQ(before.size(), static_cast<size_t>(blunderGamePlies + 3));

    analyse(AnalyseMode::comments, true, true, true, 0, 100000, 100, 6, {engineName});
    EXPECT_EQ(events.count(GameEvent::moveMade), blunderGamePlies - 1);

    std::unique_ptr<BoardCore> replay(Game::createBoard(ChessVariant::standard));
    replay->newGame("");
    const std::string prefix = std::string(engineName) + ": ";
    for (size_t k = 0; k < mainLine.size(); ++k) {
        SCOPED_TRACE("main-line ply " + std::to_string(k));
        const Hist was = before[mainLine[k]];
        const Hist now = histAt(static_cast<int>(mainLine[k]));
        // Also the moves with the user's comments are evaluated.
        ASSERT_FALSE(now.engineScores.empty());
        EXPECT_TRUE(now.engineScores[0].hasScore()) << now.comment;
        EXPECT_EQ(now.nags, was.nags);
        EXPECT_EQ(now.mes, was.mes);
        // The user's comment leads; what the engine adds follows it.
        EXPECT_EQ(now.comment.rfind(was.comment, 0), 0u) << now.comment;
        // The engine's move is named in SAN, so it is legal in the analysed position.
        const auto& pv = now.engineScores[0].pv;
        if (!pv.empty() && static_cast<const Move&>(pv[0].move) != static_cast<const Move&>(now.move)) {
            EXPECT_TRUE(replay->isLegalMove(pv[0].move.from, pv[0].move.dest, pv[0].move.promotion)) << now.comment;
            const std::string coordinate = pv[0].move.toCoordinateString(ChessVariant::standard, moveFormat, false);
            EXPECT_EQ(now.comment.find(prefix + coordinate), std::string::npos) << now.comment;
        }
        ASSERT_TRUE(replay->checkMake(now.move.from, now.move.dest, now.move.promotion));
    }
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i].vr.level == 0) continue;
        SCOPED_TRACE("side-line record " + std::to_string(i));
        const Hist now = histAt(static_cast<int>(i));
        EXPECT_EQ(now.comment, before[i].comment);
        EXPECT_EQ(now.nags, before[i].nags);
        EXPECT_EQ(now.engineScores.size(), before[i].engineScores.size());
        EXPECT_TRUE(now.vr == before[i].vr);
    }

    // Saved and read back, the side lines and the user's words are there.
    const std::string pgn = game->toPgn(Notation::san, moveFormat, commentComputerInfoType, -1, true);
    std::unique_ptr<BoardCore> reread(Game::createBoard(ChessVariant::standard));
    reread->newGame("");
    ASSERT_TRUE(Game::parsePGNString(*reread, pgn));
    ASSERT_EQ(reread->histList.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_TRUE(static_cast<const Move&>(reread->histList[i].move) == static_cast<const Move&>(before[i].move)) << i;
        EXPECT_TRUE(reread->histList[i].vr == before[i].vr) << i;
        EXPECT_EQ(reread->histList[i].nags, before[i].nags) << i;
        EXPECT_NE(reread->histList[i].comment.find(before[i].comment), std::string::npos) << i;
    }
    const std::string path = ::testing::TempDir() + "qvg-analysed-sidelines.pgn";
    std::ofstream(path) << pgn;
    const std::string command = pgnExtract + " -s -r " + path + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string said;
    char buf[256];
    while (fgets(buf, sizeof buf, pipe)) said += buf;
    EXPECT_EQ(pclose(pipe), 0) << said;
    EXPECT_EQ(said.find("Failed"), std::string::npos) << said;
    EXPECT_EQ(said.find("llegal"), std::string::npos) << said;
    std::remove(path.c_str());
}

// Shown in a side line, the position handed on the fly is that line alone:
// the engine's answer is a legal move there.
TEST_F(GameAnalysisTest, OnTheFlyInASideLineAnalysesThatLine)
{
    if (!registerStockfish(engineName)) GTEST_SKIP() << "stockfish not found";
    loadGame(annotatedGame);
    // The board as shown at 3. d4 of the first side line.
    std::unique_ptr<BoardCore> shown(Game::cloneBoardFrom(game->getBoard()));
    while (shown->histList.size() > 6) shown->takeBack();
    ASSERT_EQ(shown->histList.back().moveString, "d4");
    ASSERT_EQ(shown->side, Side::black);

    game->analysis_onfly_init({engineName}, shown.get(), gametest::timeControl(TimeControlMode::depth, 6),
                              GameType::onTheFlyAnalysis, false);
    ASSERT_NE(game->getAnalyser(), nullptr);
    const BoardCore* copy = game->getAnalysisBoard();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->histList.size(), 5u);   // 1. e4 e5 2. Nf3 d6 3. d4
    // The placement, side, rights and en-passant square of the position shown.
    const std::string copyFen = copy->getFen(false, false), shownFen = shown->getFen(false, false);
    EXPECT_EQ(copyFen.substr(0, copyFen.rfind(' ', copyFen.rfind(' ') - 1)),
              shownFen.substr(0, shownFen.rfind(' ', shownFen.rfind(' ') - 1)));
    ASSERT_TRUE(runUntil(game.get(), [&] { return game->getState() == GameState::playing; }, 20000));
    game->analysis_onfly_go(shown.get());
    ASSERT_TRUE(runUntil(game.get(), [&] { return events.count(GameEvent::engineMoveReported) >= 1; }, 20000));
    const MoveFull answer = events.movesOf(GameEvent::engineMoveReported).back();
    EXPECT_EQ(answer.piece.side, Side::black);
    EXPECT_TRUE(shown->isLegalMove(answer.from, answer.dest, answer.promotion));
    game->analysis_stop();
}

// A WinBoard engine plays its answer on a board of its own: the walk takes
// it back and tells it the game's move, so every position it evaluates is
// the one its evaluation is stored with (its best move is legal there, and
// named in SAN).
TEST_F(GameAnalysisTest, AWinBoardEngineEvaluatesEachPositionOfTheWalk)
{
    struct Case { const char* name; const char* program; };
    const Case cases[] = {{"qvgan-fairymax", "fairymax"}, {"qvgan-gnuchess", "gnuchess"}};
    int ran = 0;
    for (const Case& c : cases) {
        if (!registerEngine(c.name, c.program, Protocol::wb)) continue;
        SCOPED_TRACE(c.name);
        ++ran;
        loadGame(blunderGame);
        for (bool forward : {true, false}) {
            SCOPED_TRACE(forward ? "forward" : "backward");
            game->analyseReplacesEvaluations = true;
            // GNU Chess keeps to a move time, not to a depth.
            analyse(AnalyseMode::comments, true, true, forward, 0, 100000, 100,
                    gametest::timeControl(TimeControlMode::movetime, 0, 0.2), {c.name});
            std::unique_ptr<BoardCore> replay(Game::createBoard(ChessVariant::standard));
            replay->newGame("");
            int checked = 0;
            for (int i = 0; i < blunderGamePlies; ++i) {
                const Hist h = histAt(i);
                if (!h.engineScores.empty() && !h.engineScores[0].pv.empty()) {
                    const MoveFull& best = h.engineScores[0].pv[0].move;
                    EXPECT_TRUE(replay->isLegalMove(best.from, best.dest, best.promotion))
                        << "ply " << i << ": " << h.comment;
                    ++checked;
                }
                ASSERT_TRUE(replay->checkMake(h.move.from, h.move.dest, h.move.promotion));
            }
            // A short search may end before the engine shows a line.
            EXPECT_GE(checked, blunderGamePlies / 2);
        }
    }
    if (!ran) GTEST_SKIP() << "neither fairymax nor gnuchess installed";
}

// The user stops a whole-game analysis from the window while its engine
// answers: at each point of the walk the run ends at once, the evaluations
// stored so far stay, nothing else is touched and the engine goes with its
// process.
TEST_F(GameAnalysisTest, StoppingMidwayKeepsTheWorkDoneAndLeavesNoEngine)
{
    if (!registerStockfish(engineName)) GTEST_SKIP() << "stockfish not found";
    for (int after = 1; after < blunderGamePlies - 1; ++after) {
        SCOPED_TRACE("stopped after " + std::to_string(after) + " walked plies");
        loadGame(annotatedGame);
        const std::vector<Hist> before = game->getBoard()->histList;
        const int walkedBefore = events.count(GameEvent::moveMade);
        const int stoppedBefore = events.count(GameEvent::analysisStopped);
        game->analysis_init(AnalyseMode::comments, true, true, true, 0, 100000, 100,
                            gametest::timeControl(TimeControlMode::depth, 1), {engineName});
        ASSERT_NE(game->getAnalyser(), nullptr);
        ASSERT_TRUE(runUntil(game.get(), [&] {
            return events.count(GameEvent::moveMade) - walkedBefore >= after ||
                   events.count(GameEvent::analysisStopped) > stoppedBefore;
        }, 30000));
        // As the window's stop does, while the engine may be answering.
        game->analysis_stop();
        EXPECT_EQ(game->getGameType(), GameType::normal);
        EXPECT_EQ(game->getAnalyser(), nullptr);
        EXPECT_EQ(game->getAnalysisBoard(), nullptr);
        ASSERT_TRUE(runUntil(nullptr, [&] { return playerMng.playerCount() <= poolBefore; }, 10000))
            << playerMng.toString();

        const std::vector<Hist>& now = game->getBoard()->histList;
        ASSERT_EQ(now.size(), before.size());
        int scored = 0;
        for (size_t i = 0; i < now.size(); ++i) {
            EXPECT_TRUE(static_cast<const Move&>(now[i].move) == static_cast<const Move&>(before[i].move)) << i;
            EXPECT_EQ(now[i].nags, before[i].nags) << i;
            EXPECT_EQ(now[i].comment.rfind(before[i].comment, 0), 0u) << i << ": " << now[i].comment;
            if (now[i].vr.level == 0) scored += !now[i].engineScores.empty();
            else EXPECT_EQ(now[i].comment, before[i].comment) << i;
        }
        EXPECT_GE(scored, std::min(after, blunderGamePlies - 1));
    }
}
