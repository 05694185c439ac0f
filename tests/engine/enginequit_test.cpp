// A quit that arrives while the engine's process is still being launched:
// the child, once it exists, is told to quit and killed by the countdown, the
// engine never goes back to starting, and no process is left behind.
#include <algorithm>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "core/base/helpers.h"
#include "enginetesthelper.h"
#include "engine/uci/uciengine.h"
#include "pooltesthelper.h"
#include "common/testdata.h"

using namespace quorvel;
using enginetest::TestGame;
using enginetest::tickUntil;
using pooltest::childPids;

namespace {

Config fakeConfig(const std::string& name, const std::string& mode)
{
    Config c = pooltest::uciConfig(name, "/bin/sh");
    c.initStrings = {enginetest::fakeEnginePath(), mode};
    return c;
}

// Quit at once, after a yield or a little later, to land in every part of the launch.
void pause(int round)
{
    if (round % 3 == 1) std::this_thread::yield();
    if (round % 3 == 2) std::this_thread::sleep_for(std::chrono::microseconds(300 + 100 * (round % 7)));
}

std::vector<PlayerState> statesSeen(const TestGame& game)
{
    std::lock_guard<std::mutex> guard(game.mutex);
    return game.states;
}

// Quits each engine during its launch, many times over.
void quitDuringLaunch(const Config& config, int rounds)
{
    const size_t childrenBefore = childPids().size();
    int caughtLaunching = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TestGame game;
        auto e = std::make_unique<UciEngine>(config);
        e->startupDelay = 0;
        e->quitCountdownStart = 20;
        game.attach(e.get());
        ASSERT_TRUE(e->kickStart());
        pause(round);
        ASSERT_TRUE(e->quit());
        EXPECT_GE(e->getState(), PlayerState::stopping);
        // Stopped at once: nothing could be written, the child was not there yet.
        caughtLaunching += e->getState() == PlayerState::stopped;

        ASSERT_TRUE(tickUntil({e.get()}, [&] { return !e->isLauncherRunning(); }, 3000))
            << "state " << e->getStateName();
        EXPECT_EQ(e->getState(), PlayerState::stopped);
        EXPECT_TRUE(e->isSafeToDelete());
        if (e->getPid() > 0) {
            EXPECT_FALSE(isRunning(e->getPid()));
        }

        // Once told to quit it never starts again, nor is "uci" sent.
        const auto states = statesSeen(game);
        auto firstStop = std::find_if(states.begin(), states.end(),
                                      [](PlayerState s) { return s >= PlayerState::stopping; });
        ASSERT_NE(firstStop, states.end());
        EXPECT_TRUE(std::all_of(firstStop, states.end(), [](PlayerState s) { return s >= PlayerState::stopping; }));
        const auto sent = game.lines(LogType::sent);
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "uci"), 0);
    }
    EXPECT_GT(caughtLaunching, 0);
    EXPECT_EQ(childPids().size(), childrenBefore);
}

}  // namespace

TEST(EngineQuit, QuitDuringLaunchWinsWithStockfish)
{
    QVG_REQUIRE_PROGRAM("stockfish", sf);
    quitDuringLaunch(pooltest::uciConfig("quit-launch-sf", sf), 24);
}

// Deaf to "quit": the countdown's SIGTERM ends it.
TEST(EngineQuit, QuitDuringLaunchWinsWithASilentEngine)
{
    quitDuringLaunch(fakeConfig("quit-launch-silent", "silent"), 24);
}

// Deaf to "quit" and SIGTERM: the countdown ends in SIGKILL.
TEST(EngineQuit, QuitDuringLaunchWinsWithAnEngineIgnoringSigterm)
{
    quitDuringLaunch(fakeConfig("quit-launch-ignoreterm", "ignoreterm"), 24);
}

TEST(EngineQuit, QuitAfterTheLaunchStillQuitsThroughTheEngine)
{
    TestGame game;
    auto e = std::make_unique<UciEngine>(fakeConfig("quit-after-launch", "banner"));
    e->startupDelay = 0;
    game.attach(e.get());
    e->kickStart();
    ASSERT_TRUE(tickUntil({e.get()}, [&] { return e->getState() == PlayerState::ready; }));
    e->quit();
    EXPECT_EQ(e->getState(), PlayerState::stopping);
    ASSERT_TRUE(tickUntil({e.get()}, [&] { return !e->isLauncherRunning(); }, 3000));
    EXPECT_EQ(e->getState(), PlayerState::stopped);
}

TEST(EngineQuit, PoolPlayersReturnedDuringLaunchLeaveNoProcess)
{
    QVG_REQUIRE_PROGRAM("stockfish", sf);
    ASSERT_TRUE(pooltest::addConfig(pooltest::uciConfig("quit-pool-sf", sf)));
    ASSERT_TRUE(pooltest::addConfig(fakeConfig("quit-pool-silent", "silent")));
    const size_t childrenBefore = childPids().size();

    testing::internal::CaptureStdout();
    {
        PlayerMng pool;
        for (int round = 0; round < 40; ++round) {
            auto e = dynamic_cast<Engine*>(pool.createPlayer(round % 2 ? "quit-pool-sf" : "quit-pool-silent"));
            if (!e) {
                ADD_FAILURE() << "no engine made";
                break;
            }
            e->startupDelay = 0;
            EXPECT_TRUE(e->kickStart());
            pause(round);
            EXPECT_TRUE(pool.returnPlayer(e));
        }
        EXPECT_TRUE(pooltest::tickPoolUntil(
            pool, [&] { return pool.playerCount() == 0 && pool.hardPlayerCount() == 0; }, 10000));
        EXPECT_EQ(childPids().size(), childrenBefore);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    // Not one engine was deleted while its child was still on its way.
    EXPECT_EQ(out.find("refused to stop"), std::string::npos) << out;
}
