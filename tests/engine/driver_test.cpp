// The engine process driver against a scripted engine: start-up, output
// lines, stalls, crashes, broken pipes, engines that ignore SIGTERM, and the
// clean-up of many start/stop cycles.
#include <dirent.h>
#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "common/testdata.h"
#include "core/base/helpers.h"
#include "core/report/report.h"
#include "engine/uci/uciengine.h"
#include "enginetesthelper.h"

using namespace quorvel;
using enginetest::TestGame;
using enginetest::tickUntil;

namespace {

// The ELF machine of this very test program.
int hostMachine()
{
    std::ifstream self("/proc/self/exe", std::ios::binary);
    unsigned char head[20] = {};
    self.read(reinterpret_cast<char*>(head), sizeof head);
    return head[18] | head[19] << 8;
}

Config fakeConfig(const std::string& mode)
{
    Config c;
    c.name = "fake-" + mode;
    c.protocol = Protocol::uci;
    c.command = "/bin/sh";
    c.initStrings = {enginetest::fakeEnginePath(), mode};
    return c;
}

std::unique_ptr<UciEngine> startFake(TestGame& game, const std::string& mode)
{
    auto e = std::make_unique<UciEngine>(fakeConfig(mode));
    e->startupDelay = 2;
    game.attach(e.get());
    e->kickStart();
    return e;
}

bool contains(const std::vector<std::string>& lines, const std::string& text)
{
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// Children and zombies of this test process, from /proc.
int countChildren()
{
    int n = 0;
    const int self = ::getpid();
    DIR* dir = ::opendir("/proc");
    if (!dir) return -1;
    while (auto entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
        std::ifstream stat("/proc/" + name + "/stat");
        std::string text;
        std::getline(stat, text);
        const auto close = text.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == self) ++n;
    }
    ::closedir(dir);
    return n;
}

}  // namespace

TEST(EngineDriver, HandshakeOptionsAndEarlyBanner)
{
    TestGame game;
    auto e = startFake(game, "banner");
    // No tick until the banner is read, so the start-up delay is still running.
    // Its error output, written after it, is logged even now.
    ASSERT_TRUE(tickUntil({}, [&] { return contains(game.lines(LogType::error), "banner done\n"); }));
    // The intervals change last in the handshake, after the ping went out.
    ASSERT_TRUE(tickUntil({e.get()}, [&] { return e->getPingInterval() == 3000; }));
    // The banner came before "uci" was written: never parsed nor logged.
    for (const auto& l : game.lines(LogType::received)) EXPECT_EQ(l.find("printed too early"), std::string::npos);
    EXPECT_EQ(e->getConfig().idName, "Fake banner");
    EXPECT_NE(e->getConfig().getOption("Hash"), nullptr);
    EXPECT_NE(e->getConfig().getOption("Style"), nullptr);
    EXPECT_EQ(e->getConfig().getOption("UCI_AnalyseMode"), nullptr);
    const auto warnings = game.lines(LogType::error);
    EXPECT_TRUE(contains(warnings, "Unknown option option name Broken"));
    EXPECT_FALSE(contains(warnings, "Unknown option option name UCI_AnalyseMode type check default false"));
    // All options at their defaults: nothing but the ping follows the handshake.
    EXPECT_EQ(game.lines(LogType::sent), (std::vector<std::string>{"uci", "isready"}));
    EXPECT_EQ(e->getPingInterval(), 3000);
    EXPECT_EQ(e->getStallLimit(), 60000);
}

TEST(EngineDriver, SilentEngineIsPingedThenStalledAndKilled)
{
    TestGame game;
    auto e = startFake(game, "silent");
    ASSERT_TRUE(tickUntil({e.get()}, [&] { return e->getState() == PlayerState::starting; }));
    for (int i = 0; i < 1760 && e->getState() != PlayerState::stopped; ++i) e->tick();
    EXPECT_EQ(e->getState(), PlayerState::stopped);
    EXPECT_TRUE(contains(game.lines(LogType::sent), "isready"));   // the ping after 750 ticks
    EXPECT_TRUE(contains(game.lines(LogType::system), "Error: fake-silent stalled too long or crashed. Stopped!"));
    EXPECT_EQ(e->getStopReason(), "no answer to the handshake");
    // Stalling does not signal; the pool's kill does.
    EXPECT_FALSE(e->isSafeToDelete());
    e->kill();
    EXPECT_TRUE(tickUntil({e.get()}, [&] { return e->isSafeToDelete(); }, 3000));
}

TEST(EngineDriver, LateHandshakeDoesNotBringBackAStalledEngine)
{
    qvgtest::TempDir dir;
    const std::string answer = dir.file("answer");
    TestGame game;
    Config c = fakeConfig("lateuci");
    c.initStrings.push_back(answer);
    UciEngine e(c);
    e.startupDelay = 2;
    game.attach(&e);
    e.kickStart();
    ASSERT_TRUE(tickUntil({&e}, [&] { return e.getState() == PlayerState::starting; }));
    for (int i = 0; i < 1760 && e.getState() != PlayerState::stopped; ++i) e.tick();
    ASSERT_EQ(e.getState(), PlayerState::stopped);

    // The whole handshake comes now: two ids, five options and "uciok".
    const int before = e.getRecognisedLines();
    std::ofstream(answer).close();
    ASSERT_TRUE(tickUntil({&e}, [&] { return e.getRecognisedLines() >= before + 8; }, 10000));
    for (int i = 0; i < 5; ++i) e.tick();
    EXPECT_EQ(e.getState(), PlayerState::stopped);
    e.kill();
    EXPECT_TRUE(tickUntil({&e}, [&] { return e.isSafeToDelete(); }, 3000));
}

TEST(EngineDriver, CrashInTheMiddleOfASearch)
{
    TestGame game;
    auto e = startFake(game, "crash");
    e->newGame();
    e->go();
    ASSERT_TRUE(tickUntil({e.get()}, [&] { return e->isSafeToDelete() && !e->isLauncherRunning(); }, 3000));
    EXPECT_EQ(e->getState(), PlayerState::stopped);
    EXPECT_EQ(game.moveCount(), 0u);
    ASSERT_GE(e->getEngineScoreListSize(), 1u);
    EXPECT_EQ(e->getEngineScore(0).score, 10);
    int newest = 0;
    bool mating = true;
    ASSERT_TRUE(e->getNewestScore(newest, mating));
    EXPECT_EQ(newest, 10);
    EXPECT_FALSE(mating);
    // Nothing is written to a gone engine.
    EXPECT_FALSE(e->write("isready"));
}

// A child that closes its output and runs on can never answer: it is
// stopped, saying why, once the grace an exiting child is reaped in has
// passed; a child that ends has no such reason.
TEST(EngineDriver, ClosedOutputStopsAnEngineThatRunsOn)
{
    const struct {
        const char* mode;
        const char* reason;
    } cases[] = {{"closeout", "closed its output"}, {"crash", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        TestGame game;
        auto e = startFake(game, c.mode);
        e->newGame();
        e->go();
        // Well within the fake engine's 30 s sleep.
        ASSERT_TRUE(tickUntil({e.get()}, [&] { return e->isSafeToDelete() && !e->isLauncherRunning(); }, 15000));
        EXPECT_EQ(e->getState(), PlayerState::stopped);
        EXPECT_EQ(e->getStopReason(), c.reason);
        const bool said = contains(game.lines(LogType::system), std::string("Error: fake-") + c.mode +
                                                                    " closed its output. Stopped!");
        EXPECT_EQ(said, *c.reason != 0);
        EXPECT_EQ(game.moveCount(), 0u);
    }
}

TEST(EngineDriver, GarbageIsLoggedAndSurvived)
{
    TestGame game;
    auto e = startFake(game, "garbage");
    ASSERT_TRUE(tickUntil({e.get()}, [&] { return contains(game.lines(LogType::sent), "isready"); }));
    EXPECT_EQ(e->getConfig().idName, "Fake garbage");
    EXPECT_TRUE(contains(game.lines(LogType::received), "hello from nowhere"));
    EXPECT_TRUE(contains(game.lines(LogType::received), "info depth x score cp"));
    EXPECT_EQ(e->getEngineScoreListSize(), 0u);
    int newest = 0;
    bool mating = false;
    EXPECT_FALSE(e->getNewestScore(newest, mating));
    EXPECT_EQ(e->getState(), PlayerState::ready);
}

TEST(EngineDriver, LongLineFromTheEngine)
{
    TestGame game;
    auto e = startFake(game, "longline");
    ASSERT_TRUE(tickUntil({e.get()}, [&] { return e->getState() == PlayerState::ready; }));
    const std::string full(40000, 'x');
    const auto received = game.lines(LogType::received);
    EXPECT_TRUE(contains(received, full));
    for (const auto& l : received) {
        if (l.size() > 100) {
            EXPECT_EQ(l, full.substr(0, l.size()));   // an incomplete tail is a prefix
        }
    }
}

TEST(EngineDriver, LongLineSplitIntoBufferSizedChunks)
{
    TestGame game;
    UciEngine e(fakeConfig("plain"));
    game.attach(&e);
    e.setState(PlayerState::starting);
    std::string data(40000, 'y');
    data += "\n";
    // An unfinished line is taken once, when its line feed comes.
    e.read_stdout(data.data(), 16384);
    e.read_stdout(data.data() + 16384, 16384);
    EXPECT_TRUE(game.lines(LogType::received).empty());
    e.read_stdout(data.data() + 32768, data.size() - 32768);
    auto received = game.lines(LogType::received);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].size(), 40000u);

    // Halves of a line meet; CR LF and tabs are cleaned.
    const std::string a = "id name Half", b = "\tEngine\r\nid author X\n";
    e.read_stdout(a.data(), a.size());
    e.read_stdout(b.data(), b.size());
    received = game.lines(LogType::received);
    EXPECT_EQ(received[1], "id name Half Engine");
    EXPECT_EQ(e.getConfig().idName, "Half Engine");
    EXPECT_EQ(received[2], "id author X");
}

TEST(EngineDriver, EveryTabOfALineBecomesABlank)
{
    TestGame game;
    UciEngine e(fakeConfig("plain"));
    game.attach(&e);
    e.setState(PlayerState::starting);
    struct Case {
        std::string sent, logged;
    };
    const Case cases[] = {
        {"\tid name A", "id name A"},              // a tab first, trimmed
        {"id name B\t", "id name B"},              // and last
        {"id\tname\t\tC\tD", "id name  C D"},     // between words, two together
        {"id name E", "id name E"},                // none
        {"id\tname F\t\t\t\tG", "id name F    G"},
    };
    std::string data;
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        data += c.sent + "\n";
        expected.push_back(c.logged);
    }
    data += "\t\t\t\n";   // tabs only: an empty line, not logged
    e.read_stdout(data.data(), data.size());
    EXPECT_EQ(game.lines(LogType::received), expected);
    EXPECT_EQ(e.getConfig().idName, "F G");   // the words, one blank apart
}

TEST(EngineDriver, LinesBeyondOneMegabyteAreDroppedWithOneWarning)
{
    TestGame game;
    UciEngine e(fakeConfig("plain"));
    game.attach(&e);
    e.setState(PlayerState::starting);
    // Two 3 MB lines in 16 KB chunks, then a line the engine plays on with.
    std::string data(3 << 20, 'z');
    data += "\n" + std::string(3 << 20, 'w') + "\nid name After Long\n";
    for (size_t at = 0; at < data.size(); at += 16384) {
        e.read_stdout(data.data() + at, std::min<size_t>(16384, data.size() - at));
    }
    EXPECT_EQ(game.lines(LogType::received), (std::vector<std::string>{"id name After Long"}));
    EXPECT_EQ(e.getConfig().idName, "After Long");
    int warnings = 0;
    for (const auto& line : game.lines(LogType::system)) {
        if (line.find("sent a line longer than 1048576 bytes") != std::string::npos) ++warnings;
    }
    EXPECT_EQ(warnings, 1);

    // A line of exactly the bound still counts.
    const std::string edge = "info string " + std::string((1 << 20) - 12, 'k') + "\n";
    e.read_stdout(edge.data(), edge.size());
    EXPECT_EQ(game.lines(LogType::received).size(), 2u);
}

TEST(EngineDriver, CommandsThatCannotRunAreRefusedWithTheirReason)
{
    const std::string folder = ::testing::TempDir() + "/qvg-driver-cmd";
    ::mkdir(folder.c_str(), 0755);
    const std::string plain = folder + "/plain.txt";
    std::ofstream(plain) << "not a program\n";
    // Executable files the system cannot run: each fails at exec.
    auto executable = [&folder](const std::string& name, const std::string& bytes) {
        const std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        ::chmod(path.c_str(), 0755);
        return path;
    };
    const std::string text = executable("text", "uci\nuciok\n");
    const std::string empty = executable("empty", "");
    const std::string noShell = executable("noshell", "#!/no/such/shell\necho uciok\n");
    // An ELF header of a 64-bit executable for AArch64 (machine 183), or for
    // x86-64 (62) when this is an AArch64 machine.
    std::string header(64, '\0');
    header.replace(0, 4, "\x7f" "ELF");
    header[4] = 2;   // 64 bits
    header[5] = 1;   // little-endian
    header[6] = 1;
    header[16] = 2;  // an executable
    header[18] = static_cast<char>(EM_AARCH64 == hostMachine() ? EM_X86_64 : EM_AARCH64);
    const std::string foreign = executable("foreign", header);
    const std::string foreignMachine = std::to_string(static_cast<unsigned char>(header[18]));
    const struct {
        std::string command, why;
    } cases[] = {
        {"", "it has no command"},
        {folder + "/missing", "its command " + folder + "/missing does not exist"},
        {folder, "its command " + folder + " is a folder"},
        {plain, "its command " + plain + " is not an executable file"},
        {text, "its command " + text + " is not a program: it is no ELF executable and has no #! line"},
        {empty, "its command " + empty + " is an empty file"},
        {noShell, "its command " + noShell + " names the interpreter /no/such/shell, which cannot be run"},
        {foreign, "its command " + foreign + " is a program for another machine (ELF machine " + foreignMachine + ")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        TestGame game;
        Config config = fakeConfig("plain");
        config.command = c.command;
        config.workingFolder = "/";
        config.initStrings.clear();
        EXPECT_EQ(config.startProblem(), c.why);
        UciEngine e(config);
        game.attach(&e);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(e.kickStart());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(e.getState(), PlayerState::stopped);
        EXPECT_FALSE(e.isLauncherRunning());
        EXPECT_EQ(e.getStopReason(), "cannot be started: " + c.why);
        EXPECT_EQ(err, "Error: engine fake-plain cannot be started: " + c.why + ".\n");
    }
    EXPECT_EQ(fakeConfig("plain").startProblem(), "");
}

TEST(EngineDriver, ProgramTheSystemRefusesAtExecEndsWithTheReasonNotAsACrash)
{
    // The start of this machine's own program, cut short: it looks like a
    // program until the system tries to run it.
    const std::string path = testing::TempDir() + "/qvg-cut-program";
    {
        std::ifstream in("/bin/true", std::ios::binary);
        std::string head(64, '\0');
        in.read(&head[0], 64);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << head;
    }
    ::chmod(path.c_str(), 0755);
    Config config = fakeConfig("plain");
    config.command = path;
    config.initStrings.clear();
    ASSERT_EQ(config.startProblem(), "");
    TestGame game;
    UciEngine e(config);
    game.attach(&e);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(e.kickStart());
    EXPECT_TRUE(tickUntil({&e}, [&] { return !e.isLauncherRunning(); }, 10000));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(e.getState(), PlayerState::stopped);
    EXPECT_EQ(e.getStopReason(), "cannot start: exec format error");
    EXPECT_EQ(e.getCrashSignal(), 0);
    EXPECT_NE(err.find("Error: engine fake-plain cannot start: exec format error."), std::string::npos) << err;
    ::unlink(path.c_str());
}

TEST(EngineDriver, EngineIgnoringSigtermIsKilledAfterTheCountdown)
{
    TestGame game;
    auto e = startFake(game, "ignoreterm");
    ASSERT_TRUE(tickUntil({e.get()}, [&] { return e->getState() == PlayerState::ready; }));
    const int pid = e->getPid();
    ASSERT_GT(pid, 0);
    e->quit();
    EXPECT_EQ(e->getState(), PlayerState::stopping);
    for (int i = 0; i < 300; ++i) e->tick();
    EXPECT_EQ(e->getState(), PlayerState::stopped);
    // SIGINT and SIGTERM went out (the 6-tick countdown to SIGKILL runs) and,
    // ignored, were discarded as they were sent: the child lives on.
    EXPECT_EQ(e->getQuitCountdown(), 6);
    EXPECT_TRUE(isRunning(pid));
    EXPECT_FALSE(e->isSafeToDelete());
    EXPECT_TRUE(tickUntil({e.get()}, [&] { return !e->isLauncherRunning(); }, 3000));
    EXPECT_TRUE(e->isSafeToDelete());
    EXPECT_FALSE(isRunning(pid));
    // The child was reaped: a kill now sends nothing to whoever has the id next.
    e->kill();
    EXPECT_EQ(e->getQuitCountdown(), -1);
}

TEST(EngineDriver, DestructorBoundsItsWaitForAnEngineIgnoringSigterm)
{
    TestGame game;
    int pid = 0;
    const auto start = std::chrono::steady_clock::now();
    {
        auto e = startFake(game, "ignoreterm");
        ASSERT_TRUE(tickUntil({e.get()}, [&] { return e->getState() == PlayerState::ready; }));
        pid = e->getPid();
        std::mutex reportedMutex;
        std::vector<std::string> reported;
        {
            quorvel::ScopedReportSink sink([&](quorvel::ReportKind kind, const std::string& m) {
                std::lock_guard<std::mutex> lock(reportedMutex);
                if (kind == quorvel::ReportKind::engineError) reported.push_back(m);
            });
            e.reset();
        }
        EXPECT_EQ(reported, (std::vector<std::string>{"Engine fake-ignoreterm did not stop yet, wait for it!",
                                                      "Engine fake-ignoreterm has stopped!"}));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_FALSE(isRunning(pid));
}

TEST(EngineDriver, WriteToClosedPipeFailsAndEndsTheEngine)
{
    TestGame game;
    auto e = startFake(game, "closein");
    ASSERT_TRUE(tickUntil({e.get()}, [&] { return e->getState() == PlayerState::ready; }));
    // It closes its input once it has answered the handshake's "isready", and says so.
    ASSERT_TRUE(tickUntil({e.get()}, [&] { return contains(game.lines(LogType::received), "info string input closed"); }));
    EXPECT_FALSE(e->write("isready"));
    // The engine is gone: it is stopped well before its 5 s sleep ends.
    EXPECT_TRUE(tickUntil({e.get()}, [&] { return !e->isLauncherRunning(); }, 2000));
    EXPECT_EQ(e->getState(), PlayerState::stopped);
    EXPECT_FALSE(e->write("isready"));
}

TEST(EngineDriver, LinesOfOneWriteAreLoggedInOrderBeforeTheirAnswers)
{
    TestGame game;
    auto e = startFake(game, "plain");
    ASSERT_TRUE(tickUntil({e.get()}, [&] { return e->getState() == PlayerState::ready; }));
    ASSERT_TRUE(tickUntil({e.get()}, [&] { return game.lines(LogType::received).size() >= 1 &&
                                                  game.lines(LogType::received).back() == "readyok"; }));
    const size_t before = game.lines(LogType::received).size();
    EXPECT_TRUE(e->write(std::vector<std::string>{"isready", "go depth 1", "isready"}));
    ASSERT_TRUE(tickUntil({e.get()}, [&] { return game.lines(LogType::received).size() >= before + 4; }));
    // The engine read the lines in order: one answer each, as if they came one by one.
    auto received = game.lines(LogType::received);
    received.erase(received.begin(), received.begin() + static_cast<long>(before));
    EXPECT_EQ(received, (std::vector<std::string>{"readyok", "info depth 1 score cp 5 nodes 10 pv e2e4",
                                                  "bestmove e2e4", "readyok"}));
    // Every line of the write is in the log before the first answer to it.
    std::vector<std::string> tail;
    {
        std::lock_guard<std::mutex> guard(game.mutex);
        size_t answers = 0, i = 0;
        for (; i < game.logs.size() && answers < before; ++i) answers += game.logs[i].logType == LogType::received;
        for (; i < game.logs.size(); ++i) {
            if (game.logs[i].logType == LogType::sent || game.logs[i].logType == LogType::received)
                tail.push_back(game.logs[i].line);
        }
    }
    ASSERT_GE(tail.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(tail.begin(), tail.begin() + 4),
              (std::vector<std::string>{"isready", "go depth 1", "isready", "readyok"}));
}

TEST(EngineDriver, SeveralLinesToAClosedPipeFailAndEndTheEngine)
{
    TestGame game;
    auto e = startFake(game, "closein");
    ASSERT_TRUE(tickUntil({e.get()}, [&] { return contains(game.lines(LogType::received), "info string input closed"); }));
    EXPECT_FALSE(e->write(std::vector<std::string>{"position startpos", "go depth 1"}));
    EXPECT_TRUE(tickUntil({e.get()}, [&] { return !e->isLauncherRunning(); }, 2000));
    EXPECT_EQ(e->getState(), PlayerState::stopped);
}

TEST(EngineDriver, QuitOnAGoneEngineStopsAtOnce)
{
    TestGame game;
    UciEngine e(fakeConfig("plain"));
    game.attach(&e);
    e.quit();
    EXPECT_EQ(e.getState(), PlayerState::stopped);
}

TEST(EngineDriver, MissingProgramEndsStopped)
{
    TestGame game;
    Config c = fakeConfig("plain");
    c.command = "no-such-engine-here";
    c.workingFolder = "/";
    UciEngine e(c);
    game.attach(&e);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(e.kickStart());
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(tickUntil({&e}, [&] { return !e.isLauncherRunning(); }, 3000));
    EXPECT_EQ(e.getState(), PlayerState::stopped);
    EXPECT_EQ(e.getStopReason(), "cannot be started: its command /no-such-engine-here does not exist");
}

TEST(EngineDriver, TwoHundredStartStopCyclesLeaveNoProcess)
{
    const int before = countChildren();
    TestGame game;
    std::atomic<int> failures{0};
    // Eight engines at a time keep the test short on a busy machine.
    auto worker = [&](int first) {
        for (int i = first; i < 200; i += 8) {
            auto e = std::make_unique<UciEngine>(fakeConfig("plain"));
            e->startupDelay = 0;
            game.attach(e.get());
            e->kickStart();
            if (i % 4 == 0) {
                // Deleted while it may still be starting: the destructor stops it.
                if (!tickUntil({e.get()}, [&] { return e->getPid() != 0; }, 3000)) ++failures;
                continue;
            }
            if (!tickUntil({e.get()}, [&] { return e->getState() == PlayerState::ready; }, 3000)) ++failures;
            e->quit();
            if (!tickUntil({e.get()}, [&] { return e->isSafeToDelete(); }, 3000)) ++failures;
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) threads.emplace_back(worker, t);
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(countChildren(), before);
}

// A move handed over on a thread of its own holds the engine: the engine
// cannot go while the move is delivered.
TEST(EngineDriver, EngineWaitsForItsMoveThreadBeforeItGoes)
{
    TestGame game;
    auto e = std::make_unique<UciEngine>(fakeConfig("banner"));
    game.attach(e.get());

    std::promise<void> entered, release;
    std::shared_future<void> released = release.get_future().share();
    game.onMove = [&](const enginetest::ReceivedMove&) {
        entered.set_value();
        released.wait();
    };
    ASSERT_TRUE(e->engineMove_thread(Move(12, 28), "e2e4", EngineComputingState::thinking));
    ASSERT_EQ(entered.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);

    std::atomic<bool> gone{false};
    std::thread destroyer([&] {
        e.reset();
        gone = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(gone.load());
    release.set_value();
    destroyer.join();
    EXPECT_TRUE(gone.load());
    EXPECT_EQ(game.moveCount(), 1u);
}
