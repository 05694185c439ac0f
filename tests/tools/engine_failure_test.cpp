// The puzzle generator and the coach with an engine that fails on demand
// (crash, exit 0, hang, closed output after two searches; exit and mute
// from the start): each run
// ends within its bound with a message naming the engine and what it did,
// keeps what it had done, and leaves no engine process behind.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "coach_fixture.h"
#include "common/faultengine.h"
#include "engine/toolengines/enginewatch.h"
#include "puzzle_fixture.h"
#include "tools/puzzle/puzzlegenerator.h"
#include "window/childprocesses.h"

namespace {

// One way to fail: mode is passed to the fault engine and also names the test case, said is the
// text expected right after the engine's name in the message.
struct ToolFault {
    const char* mode;
    const char* said;
};

// The modes end up in googletest case names, so each must be unique and made of letters, digits or
// underscores.
const ToolFault toolFaults[] = {
    {"crash", "crashed (signal 11)"},
    {"exit0", "exited with code 0"},
    {"hang", "stopped answering"},
    {"closeout", "closed its output"},
    {"exit", "exited with code 3"},
    {"mute", "sent no \"uciok\"/\"readyok\""},
};

// Short bounds, so that each case ends in seconds.
class ShortWatch {
public:
    // Changes the shared limits for one test. The member saved is initialised before this body
    // runs, so it holds the values from before the change.
    explicit ShortWatch(const std::string& mode)
    {
        // A start on a loaded machine may be slow: a long bound, but for the
        // cases about the handshake.
        quorvel::EngineWatch::limits().handshakeMs =
            qvgtest::FaultEngine::failsHandshake(mode) ? qvgtest::FaultEngine::handshakeFaultMs : 20000;
        quorvel::EngineWatch::limits().marginMs = 3000;
        quorvel::EngineWatch::limits().untimedSearchMs = 6000;
    }
    // Running in the destructor, this restores the limits even when an ASSERT leaves the test
    // early; otherwise the short bounds would leak into later tests.
    ~ShortWatch() { quorvel::EngineWatch::limits() = saved; }

private:
    quorvel::EngineWatchLimits saved = quorvel::EngineWatch::limits();
};

// Polls for up to 20 seconds, since a process that has been told to quit may need a moment to go;
// only one that stays counts as left behind.
bool noEngineLeft()
{
    return qvgtest::waitFor([] { return windowtest::childProcesses().empty(); }, 20000);
}

}  // namespace

class PuzzleEngineFailure : public ::testing::TestWithParam<ToolFault> {};

TEST_P(PuzzleEngineFailure, TheRunEndsSayingWhatTheEngineDid)
{
    qvgtest::ensureGuiApp();
    if (!qvgtest::FaultEngine::available()) GTEST_SKIP() << "stockfish and python3 are needed";
    const ToolFault c = GetParam();
    // Set before the engine exists, so the handshake already runs under these bounds. Being
    // declared first, it is also destroyed after the engine.
    ShortWatch bounds(c.mode);
    // The 2 is the number of searches answered before the fault; the modes that fail from the
    // start never get that far.
    qvgtest::FaultEngine engine(c.mode, 2);
    qvgtest::TempDir dir;
    const std::string pgn = dir.file("games.pgn");
    {
        // The inner scope closes the stream, so the whole file is on disk before the generator
        // opens it.
        std::ofstream out(pgn);
        // Six games of seven plies each leave work to do once the engine has failed after its
        // second search.
        for (int i = 0; i < 6; ++i)
            out << "[Event \"g" << i << "\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0\n\n";
    }
    PuzzleParam p;
    p.purpose = 1;
    p.pieceMin = 3;
    p.pieceMax = 32;
    p.depthMin = 6;
    p.depthMax = 6;
    p.inputPath = QString::fromStdString(pgn);
    p.outputPath = QString::fromStdString(dir.file("out.epd"));
    p.engineName = QString::fromStdString(engine.name);
    p.concurrency = 1;
    {
        // The scope ends the counter first and then the generator it points to, both before the
        // engines are removed and counted below.
        PuzzleGenerator generator;
        puzzletest::FinishCounter<PuzzleGenerator> finished(&generator);
        // Starting must succeed in every mode, even with an engine that never completes the
        // handshake; the failure is reported by the run itself.
        ASSERT_TRUE(generator.start(p)) << generator.lastError().toStdString();
        // An outer bound for the test: a run that never finishes fails here instead of blocking
        // the suite.
        ASSERT_TRUE(puzzletest::waitUntil([&] { return finished.value() > 0; }, 90000)) << c.mode << ": never ended";
        EXPECT_TRUE(generator.hasFailed());
        const std::string said = generator.engineFailure().toStdString();
        EXPECT_NE(said.find("Engine " + engine.name + " " + c.said), std::string::npos) << said;
    }
    // Comes before the count, so that engines still held by the manager are not taken for
    // leftovers.
    quorvel::analyserMng.removeAllAnalysers(quorvel::Analyser::puzzle);
    EXPECT_TRUE(noEngineLeft()) << windowtest::childProcesses().size() << " engine processes left";
}

INSTANTIATE_TEST_SUITE_P(Faults, PuzzleEngineFailure, ::testing::ValuesIn(toolFaults),
                         [](const ::testing::TestParamInfo<ToolFault>& info) { return std::string(info.param.mode); });

// The fixture already brings the googletest base class, so only the parameter interface is added;
// TestWithParam would bring that base a second time.
class CoachEngineFailure : public coachtest::CoachFixture, public ::testing::WithParamInterface<ToolFault> {};

TEST_P(CoachEngineFailure, AllMovesEndsSayingWhatTheEngineDid)
{
    if (!qvgtest::FaultEngine::available()) GTEST_SKIP() << "stockfish and python3 are needed";
    const ToolFault c = GetParam();
    ShortWatch bounds(c.mode);
    qvgtest::FaultEngine engine(c.mode, 2);
    panel->coachTimeControl().timeController.setup(quorvel::TimeControlMode::movetime, 0, 0.1, 0, 0);
    // Engine and time control are both chosen before coachInit() sets the coach up.
    settings->coach_engine = QString::fromStdString(engine.name);
    panel->coachInit();
    // Sixteen plies, well beyond the two searches the engine answers, so the fault falls in the
    // middle of the run.
    startGame("e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 d2d3 f8c5 c2c3 d7d6 e1g1 e8g8 b1d2 a7a6 a2a4 c8e6");
    panel->reCoach(true);
    // The flag going off says only that the run is over, not why; the message checked next tells
    // that.
    ASSERT_TRUE(qvgtest::waitFor([&] { return !panel->isAllMovesOn(); }, 90000)) << c.mode << ": never ended";
    const std::string said = panel->engineMessage().toStdString();
    EXPECT_NE(said.find("Engine " + engine.name + " " + c.said), std::string::npos) << said;
    panel->updateUI();
    // Unlike the search for a part of the text above, this wants the panel to show exactly the
    // whole message.
    EXPECT_EQ(infoText().toStdString(), said);
    quorvel::analyserMng.removeAllAnalysers(quorvel::Analyser::coach);
    endGame();
    EXPECT_TRUE(noEngineLeft()) << windowtest::childProcesses().size() << " engine processes left";
}

INSTANTIATE_TEST_SUITE_P(Faults, CoachEngineFailure, ::testing::ValuesIn(toolFaults),
                         [](const ::testing::TestParamInfo<ToolFault>& info) { return std::string(info.param.mode); });
