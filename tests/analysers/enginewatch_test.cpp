// The one rule for tools' engines, with a fault engine (a Stockfish relay
// that fails on demand): whatever the engine does, the pool's check finds it
// within its bound, names the engine and what it did, ends the engine's
// process, and a run's guard allows one restart before it ends the run.
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "common/faultengine.h"
#include "engine/analysers/analyser.h"
#include "engine/toolengines/enginewatch.h"
#include "game/mng/analysisgamemng.h"
#include "window/childprocesses.h"

using namespace quorvel;

namespace {

using WatchClock = std::chrono::steady_clock;

bool watchWaitFor(const std::function<bool()>& done, int maxMs)
{
    const auto end = WatchClock::now() + std::chrono::milliseconds(maxMs);
    while (!done()) {
        if (WatchClock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class WatchAnalyser : public Analyser {
public:
    explicit WatchAnalyser(const std::string& name) : Analyser(Analyser::testSuite, name, nullptr) {}
    ~WatchAnalyser() override { prepare2Delete(); }
};

struct FaultCase {
    const char* mode;
    EngineFailure::Kind kind;
    const char* said;
};

class EngineWatchTest : public ::testing::TestWithParam<FaultCase> {
protected:
    void SetUp() override
    {
        if (!qvgtest::FaultEngine::available()) GTEST_SKIP() << "stockfish and python3 are needed";
        saved = EngineWatch::limits();
        // A start on a loaded machine (python and Stockfish) may be slow:
        // only the cases about the handshake get a short bound.
        EngineWatch::limits().handshakeMs = 30000;
        EngineWatch::limits().marginMs = 3000;
    }
    // For the parameterised cases, once their mode is known.
    void boundHandshake(const std::string& mode)
    {
        if (qvgtest::FaultEngine::failsHandshake(mode))
            EngineWatch::limits().handshakeMs = qvgtest::FaultEngine::handshakeFaultMs;
    }
    void TearDown() override
    {
        EngineWatch::limits() = saved;
        analyserMng.removeAllAnalysers(Analyser::testSuite);
    }

    EngineWatchLimits saved;
};

}  // namespace

TEST_P(EngineWatchTest, TheRunEndsAtTheSecondFailureNamingTheEngineAndNoProcessIsLeft)
{
    const FaultCase c = GetParam();
    boundHandshake(c.mode);
    qvgtest::FaultEngine fault(c.mode, 2);
    const std::string& engine = fault.name;
    const AnalyserMng::Factory factory = [](const std::string& n) { return new WatchAnalyser(n); };
    TimeControllerRecord control;
    control.timeController.setup(TimeControlMode::movetime, 0, 0.2, 0, 0.5);

    EngineRunGuard guard;
    int searches = 0;
    // A tool's loop: hand out work, look at the engines on each tick.
    const bool ended = watchWaitFor([&] {
        for (Analyser* a : analyserMng.getAvaiList(Analyser::testSuite, ChessVariant::standard, engine, 1, factory)) {
            a->setTimer(control);
            if (a->compute(std::string("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"))) ++searches;
        }
        for (const EngineFailure& f : analyserMng.checkEngines(Analyser::testSuite)) {
            EXPECT_EQ(static_cast<int>(f.kind), static_cast<int>(c.kind)) << f.message();
            guard.onFailure(f, searches);
        }
        return guard.hasEnded();
    }, 120000);
    ASSERT_TRUE(ended) << c.mode << ": the run did not end";
    EXPECT_EQ(guard.restartCount(), 1);
    EXPECT_NE(guard.message().find("Engine " + engine + " " + c.said), std::string::npos) << guard.message();
    if (!qvgtest::FaultEngine::failsHandshake(c.mode)) {
        EXPECT_GE(searches, 2) << "the searches before the fault were answered";
    }

    analyserMng.removeAllAnalysers(Analyser::testSuite);
    EXPECT_TRUE(watchWaitFor([] { return windowtest::childProcesses().empty(); }, 20000))
        << windowtest::childProcesses().size() << " engine processes left";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, EngineWatchTest,
    ::testing::Values(FaultCase{"crash", EngineFailure::Kind::crashed, "crashed (signal 11)"},
                      FaultCase{"exit0", EngineFailure::Kind::exited, "exited with code 0"},
                      FaultCase{"hang", EngineFailure::Kind::stoppedAnswering, "stopped answering at ply"},
                      FaultCase{"closeout", EngineFailure::Kind::closedOutput, "closed its output at ply"},
                      FaultCase{"mute", EngineFailure::Kind::noHandshake, "sent no \"uciok\"/\"readyok\""},
                      FaultCase{"garbage", EngineFailure::Kind::noHandshake, "sent no"},
                      FaultCase{"noready", EngineFailure::Kind::noHandshake, "sent no \"uciok\"/\"readyok\""}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.mode); });

// An engine a tool gives up on (its own watch saw no answer to "stop") is
// ended with its analyser: neither its process nor its analysis game waits
// for the answer that does not come.
TEST_F(EngineWatchTest, AnEngineGivenUpEndsAtOnceWithItsGame)
{
    qvgtest::FaultEngine fault("hang", 1);
    const AnalyserMng::Factory factory = [](const std::string& n) { return new WatchAnalyser(n); };
    TimeControllerRecord control;
    control.timeController.setup(TimeControlMode::movetime, 0, 0.2, 0, 0.5);
    const int gamesBefore = gameMng.gameList_size();
    Analyser* analyser = nullptr;
    ASSERT_TRUE(watchWaitFor([&] {
        const auto idle = analyserMng.getAvaiList(Analyser::testSuite, ChessVariant::standard, fault.name, 1, factory);
        if (!idle.empty()) analyser = idle.front();
        return analyser != nullptr;
    }, 60000));
    const std::string fen = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
    analyser->setTimer(control);
    ASSERT_TRUE(analyser->compute(fen));
    ASSERT_TRUE(watchWaitFor([&] { return analyser->completed.load() == 1; }, 60000));
    ASSERT_TRUE(analyser->compute(fen));   // the engine hangs from here
    QTest::qWait(500);
    ASSERT_EQ(windowtest::childProcesses().size(), 1u);

    analyserMng.giveUp(analyser);
    // Without the kill the game waits out the engine's detach countdown (20 s)
    // before it ends and goes to the manager's deletion list.
    EXPECT_TRUE(watchWaitFor([] { return windowtest::childProcesses().empty(); }, 10000))
        << windowtest::childProcesses().size() << " engine processes left";
    EXPECT_TRUE(watchWaitFor([&] { return gameMng.gameList_size() == gamesBefore; }, 10000))
        << gameMng.gameList_size() << " games";
}

TEST(EngineFailureText, SaysWhatTheEngineDid)
{
    EngineFailure f;
    f.engineName = "Fish";
    f.kind = EngineFailure::Kind::stoppedAnswering;
    EXPECT_EQ(f.message(12), "Engine Fish stopped answering at ply 12");
    f.kind = EngineFailure::Kind::exited;
    f.code = 0;
    EXPECT_EQ(f.message(), "Engine Fish exited with code 0");
    f.kind = EngineFailure::Kind::cannotStart;
    f.detail = "cannot be started: no such file";
    EXPECT_EQ(f.message(), "Engine Fish cannot be started: no such file");

    EngineRunGuard guard;
    EXPECT_TRUE(guard.onFailure(f));
    EXPECT_FALSE(guard.hasEnded());
    EXPECT_FALSE(guard.onFailure(f));
    EXPECT_TRUE(guard.hasEnded());
    guard.reset();
    EXPECT_TRUE(guard.onFailure(f));
}
