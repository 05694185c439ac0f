// The book-computing engine runner with real Stockfish from the player pool:
// start-up states, mate and centipawn scores, a line without a score, a
// second start giving the first engine back, quitting, destruction, an engine
// given back while its thread is still in a hook, and the option-override hook.
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/testdata.h"
#include "core/board/boardcore.h"
#include "engine/configs/configmng.h"
#include "engine/driver/engine.h"
#include "engine/pool/playermng.h"
#include "engine/toolengines/enginerunner.h"
#include "enginetesthelper.h"
#include "game/base/timecontroller.h"

using namespace quorvel;

namespace {

const char* const stockfishName = "qvgrun-stockfish";
const char* const noScoreName = "qvgrun-noscore";

bool registerEngine(const std::string& name, const std::string& command, const std::vector<std::string>& args)
{
    if (configMng.get(name)) return true;
    auto config = new Config;
    config->name = name;
    config->fullName = name;
    config->protocol = Protocol::uci;
    config->command = command;
    config->initStrings = args;
    config->detailsPending = false;
    return configMng.insert(config, true);
}

// The pool's work done by hand, as a game manager's tick does it.
bool tickUntil(const std::function<bool()>& done, int maxMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        playerMng.tick();
        qvgtest::pauseAfterTick(playerMng);
    }
    return true;
}

struct Answer {
    Move move;
    std::string text;
    int score;
};

class TestRunner : public EngineRunner {
public:
    void engine_changeState(const Player*, PlayerState state) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        states.push_back(state);
    }
    void engine_madeMove(const Move& move, const std::string& text, int score, double, int, int,
                         EngineComputingState) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        answers.push_back({move, text, score});
    }

    bool sawState(PlayerState state) const
    {
        std::lock_guard<std::mutex> guard(mutex);
        return std::find(states.begin(), states.end(), state) != states.end();
    }
    size_t answerCount() const
    {
        std::lock_guard<std::mutex> guard(mutex);
        return answers.size();
    }
    Answer lastAnswer() const
    {
        std::lock_guard<std::mutex> guard(mutex);
        return answers.back();
    }
    // Starts the engine and waits until it is ready (the tool's start signal).
    bool start(const std::string& name, const std::string& fen = std::string())
    {
        engine_kickStart(name, clocks, fen, ChessVariant::standard);
        runState = 1;
        return getEngine() && tickUntil([this] { return sawState(PlayerState::ready); }, 15000);
    }
    // Sets the runner's board to the position and asks for one answer.
    bool evaluate(const std::string& fen)
    {
        const size_t before = answerCount();
        getBoard()->newGame(fen);
        getEngine()->newGame();
        getEngine()->go();
        return tickUntil([&] { return answerCount() > before; }, 15000);
    }

    GameTimeController clocks = depthClocks(6);

    static GameTimeController depthClocks(int depth)
    {
        TimeController tc;
        tc.setup(TimeControlMode::depth, depth, 0, 0, 0);
        GameTimeController c;
        c.createFrom(tc, Side::white);
        c.createFrom(tc, Side::black);
        return c;
    }

    mutable std::mutex mutex;
    std::vector<PlayerState> states;
    std::vector<Answer> answers;
};

// Holds the engine's thread in its stopped notice until let go, and keeps
// whether the wait for the given-back engines had ended by then.
class HeldRunner : public TestRunner {
public:
    void engine_changeState(const Player* player, PlayerState state) override
    {
        TestRunner::engine_changeState(player, state);
        if (state != PlayerState::stopped) return;
        std::unique_lock<std::mutex> lock(holdMutex);
        held = true;
        holdWake.notify_all();
        holdWake.wait_for(lock, std::chrono::seconds(30), [this] { return letGo; });
        awaitEndedFirst = awaitEnded.load();
    }

    std::mutex holdMutex;
    std::condition_variable holdWake;
    bool held = false, letGo = false, awaitEndedFirst = false;
    std::atomic<bool> awaitStarted{false}, awaitEnded{false};
};

class EngineRunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        stockfish = qvgtest::findProgram("stockfish");
        if (stockfish.empty()) GTEST_SKIP() << "program not installed: stockfish";
        ASSERT_TRUE(registerEngine(stockfishName, stockfish, {}));
        ASSERT_TRUE(registerEngine(noScoreName, "/bin/sh", {enginetest::fakeEnginePath(), "json"}));
        poolBefore = playerMng.playerCount();
    }
    void TearDown() override
    {
        if (stockfish.empty()) return;
        // Every engine given back leaves the pool with its process.
        EXPECT_TRUE(tickUntil([&] { return playerMng.playerCount() <= poolBefore; }, 10000)) << playerMng.toString();
    }

    std::string stockfish;
    size_t poolBefore = 0;
};

}  // namespace

TEST_F(EngineRunnerTest, MatesAndCentipawnsReachTheHookWithTheirScores)
{
    TestRunner runner;
    ASSERT_TRUE(runner.start(stockfishName));
    EXPECT_EQ(runner.record.started, 1);
    EXPECT_EQ(runner.record.engineName, stockfishName);

    struct Case {
        const char* fen;
        int score;      // 0: an ordinary score, checked for its range
        const char* move;
    };
    const Case cases[] = {
        // White mates in 3.
        {"r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1", 16777215, nullptr},
        // Black to move is mated next move whatever it plays.
        {"k7/8/1K6/8/8/8/8/7R b - - 0 1", -16777215, "a8b8"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, nullptr},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(runner.evaluate(c.fen)) << c.fen;
        const Answer a = runner.lastAnswer();
        EXPECT_TRUE(a.move.isValid()) << c.fen;
        if (c.move) {
            EXPECT_EQ(a.text, c.move);
        }
        if (c.score) {
            EXPECT_EQ(a.score, c.score) << c.fen;
        } else {
            EXPECT_TRUE(EngineRunner::hasScore(a.score));
            EXPECT_GT(a.score, -300);
            EXPECT_LT(a.score, 300);
        }
    }
    // The engine took its position from the runner's board.
    ASSERT_NE(runner.getEngine()->getBoard(), nullptr);
    EXPECT_EQ(runner.getEngine()->getBoard()->getFen(false, false), runner.getBoard()->getFen(false, false));
    runner.engine_quit();
    EXPECT_EQ(runner.getEngine(), nullptr);
    EXPECT_EQ(runner.getBoard(), nullptr);
}

TEST_F(EngineRunnerTest, AMissingScoreNeverRanksAsARealOne)
{
    // The scripted engine answers with "bestmove d2d4" after an info line without a score.
    TestRunner runner;
    ASSERT_TRUE(runner.start(noScoreName));
    ASSERT_TRUE(runner.evaluate(""));
    const Answer a = runner.lastAnswer();
    EXPECT_EQ(a.text, "d2d4");
    EXPECT_EQ(a.score, EngineRunner::noScore);
    EXPECT_FALSE(EngineRunner::hasScore(a.score));
    // Ranked with real scores it comes last, below a mate against the side to move.
    std::vector<int> scores = {a.score, -runner.mateScore, runner.mateScore, 0, -500};
    std::sort(scores.begin(), scores.end(), std::greater<int>());
    EXPECT_EQ(scores.back(), EngineRunner::noScore);
    runner.engine_quit();
}

TEST(EngineRunnerScore, LinesBecomeScores)
{
    EngineRunner runner;
    struct Case {
        int32_t score;
        bool mating;
        int expected;
    };
    const Case cases[] = {
        {35, false, 35},
        {-120, false, -120},
        {3, true, 16777215},
        {-2, true, -16777215},
        {0, true, -16777215},     // mate 0: the side to move is already mated
        {EngineScore::NoScore, false, EngineRunner::noScore},
        {EngineScore::NoScore, true, EngineRunner::noScore},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runner.scoreOf(c.score, c.mating), c.expected) << c.score << " " << c.mating;
    }
    EXPECT_LT(EngineRunner::noScore, -runner.mateScore);
}

TEST_F(EngineRunnerTest, ASecondStartGivesTheFirstEngineBack)
{
    TestRunner runner;
    ASSERT_TRUE(runner.start(stockfishName));
    Engine* first = runner.getEngine();
    const int firstId = first->getIdNumber();
    ASSERT_TRUE(runner.start(stockfishName));
    EXPECT_NE(runner.getEngine(), first);
    // The first one was told to quit; the pool drops it once its process has gone.
    EXPECT_TRUE(tickUntil([&] { return playerMng.getPlayer(firstId) == nullptr; }, 10000));
    ASSERT_TRUE(runner.evaluate("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"));
    runner.engine_quit();
}

TEST_F(EngineRunnerTest, DestructionQuitsOnlyARunningEngine)
{
    int runningId = 0;
    {
        TestRunner runner;
        ASSERT_TRUE(runner.start(stockfishName));
        runningId = runner.getEngine()->getIdNumber();
    }
    EXPECT_TRUE(tickUntil([&] { return playerMng.getPlayer(runningId) == nullptr; }, 10000));

    Engine* left = nullptr;
    {
        TestRunner runner;
        ASSERT_TRUE(runner.start(stockfishName));
        runner.runState = 0;
        left = runner.getEngine();
    }
    // Still the owner's: alive, no longer pointing at the runner.
    for (int i = 0; i < 50; ++i) playerMng.tick();
    EXPECT_EQ(playerMng.getPlayer(left->getIdNumber()), left);
    EXPECT_EQ(left->getState(), PlayerState::ready);
    EXPECT_FALSE(left->isAttached());
    left->quit();
    EXPECT_TRUE(playerMng.returnPlayer(left));
}

TEST_F(EngineRunnerTest, TheWaitForGivenBackEnginesOutlastsTheirThreadsInAHook)
{
    // A killed engine's launcher tells its end late, maybe after the engine
    // has been given back; the runner must not go away under it.
    HeldRunner runner;
    ASSERT_TRUE(runner.start(stockfishName));
    ASSERT_EQ(::kill(runner.getEngine()->getPid(), SIGKILL), 0);
    {
        std::unique_lock<std::mutex> lock(runner.holdMutex);
        ASSERT_TRUE(runner.holdWake.wait_for(lock, std::chrono::seconds(30), [&] { return runner.held; }));
    }
    runner.engine_quit();
    std::thread waiter([&] {
        runner.awaitStarted = true;
        runner.record.awaitReleasedEngines();
        runner.awaitEnded = true;
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!runner.awaitStarted && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    {
        std::lock_guard<std::mutex> lock(runner.holdMutex);
        runner.letGo = true;
    }
    runner.holdWake.notify_all();
    waiter.join();
    EXPECT_TRUE(runner.awaitEnded);
    EXPECT_FALSE(runner.awaitEndedFirst);
}

TEST_F(EngineRunnerTest, UnknownOrHumanNamesStartNothing)
{
    for (const std::string& name : {std::string("no-such-engine-here"), Human::humanName}) {
        TestRunner runner;
        testing::internal::CaptureStdout();
        runner.engine_kickStart(name, runner.clocks, "", ChessVariant::standard);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, "EngineRunner::engine_kickStart, engineName: " + name + " is NOT an engine!\n");
        EXPECT_EQ(runner.getEngine(), nullptr);
        EXPECT_EQ(runner.getBoard(), nullptr);
        EXPECT_EQ(runner.record.started, 0);
        EXPECT_TRUE(runner.states.empty());
    }
}

TEST_F(EngineRunnerTest, OptionOverridesGoThroughTheHook)
{
    // Stands in for the game manager's override: every Hash the engine offers becomes 2.
    std::mutex mutex;
    std::vector<std::string> offered;
    EngineRunner::optionOverrideHook() = [&](const Engine*, Option& option, bool) {
        std::lock_guard<std::mutex> guard(mutex);
        offered.push_back(option.name);
        if (option.name == "Hash") option.setValue(2);
    };
    TestRunner runner;
    ASSERT_TRUE(runner.start(stockfishName));
    EngineRunner::optionOverrideHook() = nullptr;
    {
        std::lock_guard<std::mutex> guard(mutex);
        EXPECT_NE(std::find(offered.begin(), offered.end(), "Hash"), offered.end());
    }
    EXPECT_EQ(runner.getEngine()->getHashSize(), 2);
    runner.engine_quit();
}
