// Engine detection: which files are candidates, the probe of one program
// (real Stockfish and Fairy-Max, scripts that are not engines), whole
// detection runs over a folder with the engines file and the tournament file
// they write, re-probes that keep the user's option values, and the option
// lines a detected engine is then given.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include <json/json.h>
#include <gtest/gtest.h>

#include "core/base/helpers.h"
#include "core/base/jsonsavable.h"
#include "engine/configs/configmng.h"
#include "engine/detect/jsonengine.h"
#include "engine/detect/jsonmaker.h"
#include "engine/uci/uciengine.h"
#include "enginetesthelper.h"
#include "common/filehooks.h"
#include "common/testdata.h"

using namespace quorvel;

namespace {

// The stream is a temporary, so the file is flushed and closed by the end of its statement, before
// the mode is set and before a test runs it: Linux refuses to execute a file that is still open
// for writing. The mode is set by chmod because a stream creates files without execute bits. The
// parent folder must exist already.
void writeFile(const std::string& path, const std::string& text, bool executable)
{
    std::ofstream(path) << text;
    ::chmod(path.c_str(), executable ? 0755 : 0644);
}

// ASSERT_EQ needs a function returning void, and on failure it leaves only this helper: the test
// is marked failed but runs on. A path that already exists makes symlink fail, so each link needs
// a fresh name.
void linkTo(const std::string& target, const std::string& path)
{
    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0) << path;
}

// Polls on the caller's thread, so the predicate may do work itself, as the UCI engine test does
// by ticking its engine in it. The predicate is tried before the clock is read, so a condition
// that already holds succeeds even with a timeout of 0. The wait can overrun the timeout by about
// one step plus the predicate's own time.
template <typename Pred>
bool waitFor(Pred pred, int timeoutMs, int stepMs = 10)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
    }
    return true;
}

// Ticks one probe as the job does, every 20 ms (a WinBoard negotiation also
// waits clock time), until it reports or the time is up.
struct ProbeRun {
    bool called = false;
    // Kept beside the flag so that a test can prove the callback fired once and not again on later
    // ticks.
    int calls = 0;
    // True if the callback got a configuration, false if it got null, which is how a probe says
    // "not an engine". It is also false when nothing was reported, so tests for a rejection assert
    // the called flag first.
    bool engine = false;
    Config result;
    // Stays -1 if the probe never reported. A check such as "fewer ticks than a try" would pass on
    // -1, so it means something only after the test has asserted that a report came.
    int ticks = -1;
};

// Drives a probe to its report on the calling thread. Running out of time is not a failure here:
// the loop just ends with the called flag still false, and the test decides what that means.
ProbeRun runProbe(JsonEngine& probe, int timeoutMs, const std::function<void()>& afterTick = {})
{
    ProbeRun run;
    probe.kickStart([&run](Config* result) {
        ++run.calls;
        run.called = true;
        run.engine = result != nullptr;
        // Copied inside the callback, so the tests do not depend on how long the probe keeps the
        // object behind the pointer.
        if (result) run.result = *result;
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Counting starts at 1, so the recorded value is the number of tickWork calls including the
    // one that reported. With 20 ms between ticks, 100 ticks take about 2 s, or longer on a busy
    // machine.
    for (int tick = 1; std::chrono::steady_clock::now() < end; ++tick) {
        probe.tickWork();
        if (run.called) {
            run.ticks = tick;
            break;
        }
        // Runs only after a tick that brought no report, since a report leaves the loop above. The
        // default argument is an empty function, which is skipped.
        if (afterTick) afterTick();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return run;
}

// Builds what a scan would hand to a probe. The protocol decides how much is tried: none means UCI
// first and then WinBoard, while uci allows the UCI try alone. The name is left empty, which the
// naming test relies on.
Config candidate(const std::string& command, Protocol protocol)
{
    Config config;
    config.command = command;
    config.workingFolder = getFolder(command);
    config.detailsPending = false;
    config.protocol = protocol;
    return config;
}

// Runnable but no engine: it prints one line and exits without reading its input, so a probe of it
// ends as soon as the exit is noticed and not at the end of a try.
const std::string printingScript = "#!/bin/sh\necho hello from a script\n";

// Lists Lc0's statistics options but not LogLiveStats.
const std::string lc0Script =
    "#!/bin/sh\n"
    "while read -r line; do\n"
    "  case \"$line\" in\n"
    "  uci) echo 'id name Lc0Like'; echo 'option name WeightsFile type string default <autodiscover>';\n"
    "       echo 'option name VerboseMoveStats type check default false'; echo uciok ;;\n"
    "  isready) echo readyok ;;\n"
    "  quit) exit 0 ;;\n"
    "  esac\n"
    "done\n";

// GoogleTest allows one stdout capture at a time, so calls must not nest. The work has to wait for
// its detection run before it returns, or lines printed later by the run would miss the captured
// text. An ASSERT inside the work leaves only the lambda, so the capture is still ended.
std::string captureStdoutOf(const std::function<void()>& work)
{
    testing::internal::CaptureStdout();
    work();
    return testing::internal::GetCapturedStdout();
}

// The global list starts empty for every test (a run of all tests shares it).
class Detection : public testing::Test {
protected:
    // The list's file is placed in the test's own folder, so whatever a detection run saves lands
    // there and is not seen by the next test.
    void SetUp() override
    {
        qvgtest::installFileHooks();
        configMng.clear();
        configMng.setJsonPath(dir.file(ConfigMng::defaultFileName));
    }
    // The list is global and outlives the fixture, so neither its entries nor a path into this
    // test's folder may stay behind.
    void TearDown() override
    {
        configMng.clear();
        configMng.setJsonPath("");
    }
    qvgtest::TempDir dir;
};

}  // namespace

// Every file in the first group is executable and has the same contents, so a rejection among them
// can only come from the name or the extension.
TEST(JsonMakerFiles, Candidates)
{
    qvgtest::TempDir dir;
    for (const char* name : { "stockfish", "readme.txt", "README", "engine.exe", "book.bin", ".hidden",
                              "LICENSE", "Makefile.am", "notes.md" }) {
        writeFile(dir.file(name), printingScript, true);
    }
    // The opposite case: a name that would pass, without the execute bit.
    writeFile(dir.file("plain"), "not runnable", false);
    ::mkdir(dir.file("version1.2").c_str(), 0755);
    // The dot is in the folder's name. The extension must be taken from the file name alone, or
    // "2/sf" would count as one and the engine would be lost.
    writeFile(dir.file("version1.2/sf"), printingScript, true);
    ::mkdir(dir.file(".git").c_str(), 0755);
    // Executable and plainly named, so its absence from the listing below shows that the scan does
    // not enter hidden folders. The ".hidden" file is likewise checked through the listing and not
    // in the table.
    writeFile(dir.file(".git/hook"), printingScript, true);

    const struct {
        std::string name;
        bool runnable;
    } cases[] = {
        { "stockfish", true }, { "readme.txt", false }, { "README", false }, { "engine.exe", false },
        { "book.bin", false }, { "LICENSE", false }, { "Makefile.am", false }, { "notes.md", false },
        { "plain", false }, { "version1.2/sf", true }, { "missing", false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JsonMaker::isRunable(dir.file(c.name)), c.runnable) << c.name;
    }

    auto paths = JsonMaker::listExcecutablePaths(dir.path());
    // Folders are read in no particular order, so the paths are sorted before they are compared
    // with a fixed list.
    std::sort(paths.begin(), paths.end());
    const std::string full = getFullPath(dir.path().c_str());
    EXPECT_EQ(paths, (std::vector<std::string>{ full + "/stockfish", full + "/version1.2/sf" }));
    // These sizes pin the skip lists: adding or removing an entry means changing the number here
    // too.
    EXPECT_EQ(JsonMaker::skippedExtensions.size(), 58u);
    EXPECT_EQ(JsonMaker::skippedNames.size(), 3u);
}

TEST(JsonMakerFiles, TournamentTemplateParses)
{
    Json::Value templ;
    ASSERT_TRUE(JsonSavable::loadFromJsonString(JsonMaker::tournamentTemplate, templ, true));
    const char* members[] = { "base", "engine configurations", "inclusive players", "logs", "openings",
                              "endgames", "game adjudication", "override options", "players",
                              "time control" };
    // Together with the membership checks this makes the set exact: ten names are looked up and
    // there are ten members, so none is missing and none is extra.
    EXPECT_EQ(templ.size(), 10u);
    for (const char* member : members) EXPECT_TRUE(templ.isMember(member)) << member;
    EXPECT_EQ(templ["base"]["games per pair"].asInt(), 2);
    EXPECT_TRUE(templ["time control"]["time"].isDouble());
    EXPECT_TRUE(templ["time control"]["moves"].isIntegral());
    EXPECT_EQ(templ["openings"]["books"][2]["type"].asString(), "polyglot");
    EXPECT_EQ(templ["override options"]["options"][1]["name"].asString(), "Syzygy50MoveRule");
}

// Pins the default values that a new tournament file starts from. The merge tests further down
// rely on some of them, such as "games.pgn" and "roundrobin".
TEST(JsonMakerFiles, TournamentTemplateValues)
{
    Json::Value templ;
    ASSERT_TRUE(JsonSavable::loadFromJsonString(JsonMaker::tournamentTemplate, templ, true));
    const struct {
        std::vector<std::string> path;
        Json::Value value;
    } cases[] = {
        { { "base", "concurrency" }, 2 },
        { { "base", "event" }, "Computer event" },
        { { "base", "swap pair sides" }, true },
        { { "base", "ponder" }, false },
        { { "base", "resumable" }, true },
        { { "base", "site" }, "Somewhere on Earth" },
        { { "base", "swiss rounds" }, 6 },
        { { "base", "type" }, "roundrobin" },
        { { "engine configurations", "update" }, false },
        { { "inclusive players", "side" }, "black" },
        { { "logs", "engine", "one file" }, false },
        { { "logs", "engine", "path" }, "logengine.txt" },
        { { "logs", "engine", "show time" }, true },
        { { "logs", "pgn", "path" }, "games.pgn" },
        { { "logs", "pgn", "rich info" }, false },
        { { "logs", "result", "path" }, "logresult.txt" },
        { { "openings", "base", "seed" }, -1 },
        { { "openings", "base", "select type" }, "allnew" },
        { { "endgames", "syzygypath" }, "" },
        { { "game adjudication", "draw if game length over" }, 500 },
        { { "game adjudication", "tablebase max pieces" }, 7 },
        { { "override options", "base", "threads" }, 1 },
        { { "override options", "base", "memory" }, 64 },
        { { "time control", "increment" }, 0.5 },
        { { "time control", "margin" }, 0.8 },
        { { "time control", "mode" }, "standard" },
        { { "time control", "moves" }, 40 },
    };
    for (const auto& c : cases) {
        const Json::Value* value = &templ;
        std::string where;
        for (const auto& key : c.path) {
            // Walks one level down per key, so { "logs", "pgn", "path" } ends at the file name and
            // is reported as "/logs/pgn/path". On a Json::Value that is not const, operator[] adds
            // a null member for a missing key, so a wrong key shows up as a mismatch with null and
            // not as a crash.
            value = &(*value)[key];
            where += "/" + key;
        }
        // Comparing the written form keeps types apart, such as true and 1, and makes a failure
        // print both values.
        EXPECT_EQ(value->toStyledString(), c.value.toStyledString()) << where;
    }
    EXPECT_EQ(templ["players"].size(), 4u);
    EXPECT_EQ(templ["openings"]["books"].size(), 3u);
    EXPECT_EQ(templ["openings"]["books"][2]["top100"].asInt(), 20);
    EXPECT_EQ(templ["override options"]["options"].size(), 3u);
    EXPECT_EQ(templ["override options"]["options"][2]["max"].asInt(), 7);
    EXPECT_TRUE(templ["inclusive players"]["players"].isArray());
}

TEST(JsonEngineProbe, StockfishAnswersAsUciOnTheFirstTry)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    JsonEngine probe(candidate(stockfish, Protocol::none));
    // Checked before the start: a candidate with no protocol is already set to UCI when the probe
    // is built.
    EXPECT_EQ(probe.getProtocol(), Protocol::uci);
    const ProbeRun run = runProbe(probe, 60000);
    ASSERT_TRUE(run.engine);
    EXPECT_EQ(run.calls, 1);
    // Reporting before one try's worth of ticks means that neither an extension nor the WinBoard
    // try was needed.
    EXPECT_LT(run.ticks, probe.tryLength);
    EXPECT_EQ(run.result.protocol, Protocol::uci);
    // With position 0, rfind can match only at the very start, so this is a prefix test that
    // leaves the version open.
    EXPECT_EQ(run.result.idName.rfind("Stockfish", 0), 0u) << run.result.idName;
    EXPECT_EQ(run.result.command, stockfish);
    for (const char* option : { "Hash", "Threads", "Skill Level", "MultiPV" }) {
        EXPECT_NE(run.result.getOption(option), nullptr) << option;
    }
    // The probe adds this option for an engine that lists Lc0's statistics options, as a later
    // test shows; other engines must not get it.
    EXPECT_EQ(run.result.getOption("LogLiveStats"), nullptr);
    EXPECT_TRUE(probe.isFinished());
    for (int i = 0; i < 5; ++i) probe.tickWork();    // a finished probe ignores ticks
    EXPECT_EQ(run.calls, 1);
}

TEST(JsonEngineProbe, FairymaxIsTriedAsUciThenAsWinBoard)
{
    QVG_REQUIRE_PROGRAM("fairymax", fairymax);
    // The try's full budget: on a busy machine Fairy-Max may take seconds to
    // start and say its features, and a shorter try would count that against it.
    JsonEngine probe(candidate(fairymax, Protocol::none));
    // 600 ticks at 20 ms make 12 s for one try. The 120 s given below leave room for the UCI try,
    // the WinBoard try and a slow machine.
    ASSERT_EQ(probe.tryLength, 600);
    const ProbeRun run = runProbe(probe, 120000);
    ASSERT_TRUE(run.engine);
    // Fairy-Max 5.0b crashes on the unknown "uci" on some machines: then the
    // UCI try ends at once and WinBoard is tried next, as for any such engine.
    if (probe.uciCrashSignal() == 0) { EXPECT_GE(run.ticks, probe.tryLength); }
    EXPECT_EQ(run.result.protocol, Protocol::wb);
    EXPECT_EQ(run.result.idName, "Fairy-Max 5.0b");
    EXPECT_NE(run.result.getOption("Resign"), nullptr);      // option names are single words
    EXPECT_NE(run.result.getOption("memory"), nullptr);
    EXPECT_TRUE(run.result.variantSet.count("normal"));

    // Given as UCI it is tried that way only, and is not an engine.  Its
    // start-up may still be running at the end of so short a try (a busy
    // machine), which earns it another: it ends at the end of a try.
    JsonEngine asUci(candidate(fairymax, Protocol::uci));
    // 100 ticks are about 2 s, which keeps this part short: the outcome wanted here is a
    // rejection, and that comes only when a try runs out.
    asUci.tryLength = 100;
    const ProbeRun uci = runProbe(asUci, 60000);
    ASSERT_TRUE(uci.called);
    EXPECT_FALSE(uci.engine);
    if (asUci.uciCrashSignal() != 0) {
        EXPECT_LT(uci.ticks, asUci.tryLength);
    } else {
        // A probe starts with three extensions, so 4 minus those left is the number of tries used.
        // With one extension spent, 2 are left and 4 - 2 = 2 tries ran, so the report must come
        // from tick 200 up to tick 299. Ending in the middle of a try would fall outside that
        // range.
        const int tries = 4 - asUci.extensionsLeft;
        EXPECT_GE(uci.ticks, tries * asUci.tryLength);
        EXPECT_LT(uci.ticks, (tries + 1) * asUci.tryLength);
    }
}

TEST(JsonEngineProbe, ScriptThatExitsIsNotAnEngine)
{
    qvgtest::TempDir dir;
    writeFile(dir.file("hello"), printingScript, true);
    JsonEngine probe(candidate(dir.file("hello"), Protocol::none));
    const ProbeRun run = runProbe(probe, 60000);
    ASSERT_TRUE(run.called);
    EXPECT_FALSE(run.engine);
    EXPECT_LT(run.ticks, probe.tryLength);    // before WinBoard was tried
    EXPECT_EQ(run.calls, 1);

    // A program that cannot be started must still be reported through the callback, with null;
    // otherwise a detection run would wait for it in vain.
    JsonEngine nothing(candidate(dir.file("missing"), Protocol::uci));
    const ProbeRun missing = runProbe(nothing, 60000);
    ASSERT_TRUE(missing.called);
    EXPECT_FALSE(missing.engine);
}

// Engines that take longer than a try to answer: one busy starting up (as
// on a slow or loaded machine) until the test lets it go on, one busy for
// ever, and one that waits quietly and never answers.
const std::string busyThenUciScript =
    "#!/bin/sh\n"
    "while [ ! -e \"$0.go\" ]; do :; done\n"
    "while read -r line; do\n"
    "  case \"$line\" in\n"
    "  uci) echo 'id name Slowpoke'; echo uciok ;;\n"
    "  isready) echo readyok ;;\n"
    "  quit) exit 0 ;;\n"
    "  esac\n"
    "done\n";
// The loop uses only shell built-ins, so the processor time is spent in the probed process itself,
// and nothing is ever printed.
const std::string busyForEverScript = "#!/bin/sh\nwhile :; do :; done\n";
// Blocks in read between lines, so it uses next to no processor time while it takes in what it is
// sent and says nothing.
const std::string quietScript = "#!/bin/sh\nwhile read -r line; do :; done\n";

// An extension is earned by using processor time, not by silence. The first engine spends one of
// its three and then answers, leaving 2; the second burns all three and is rejected with 0 left;
// the quiet one is rejected at the end of its first try with all 3 left.
TEST(JsonEngineProbe, BusyEngineGetsMoreTriesAQuietOneDoesNot)
{
    qvgtest::TempDir dir;
    const struct {
        const char* name;
        const std::string& script;
        bool engine;
        int extensionsLeft;
    } cases[] = {
        { "busythenuci", busyThenUciScript, true, 2 },
        { "busyforever", busyForEverScript, false, 0 },
        { "quiet", quietScript, false, 3 },
    };
    for (const auto& c : cases) {
        const std::string path = dir.file(c.name);
        writeFile(path, c.script, true);
        JsonEngine probe(candidate(path, Protocol::uci));
        // Shortened to about 2 s, since the engine that is busy for ever uses its first try and
        // three extensions: 4 x 100 ticks, at least 8 s.
        probe.tryLength = 100;
        // Let go only once the first try has run out and was extended: an
        // answer before that could not show the extension.
        const ProbeRun run = runProbe(probe, 120000, [&] {
            // The script waits for "$0.go", which is its own path with ".go" added. The file is
            // written again on each later tick, which does no harm because only its existence
            // counts, and the other two scripts never look for it.
            if (probe.extensionsLeft < 3) writeFile(path + ".go", "", false);
        });
        ASSERT_TRUE(run.called) << c.name;
        EXPECT_EQ(run.engine, c.engine) << c.name;
        EXPECT_EQ(probe.extensionsLeft, c.extensionsLeft) << c.name;
        // Holds for all three: the quiet engine is given its whole try before it is rejected, and
        // the others report only after at least one extension.
        EXPECT_GE(run.ticks, probe.tryLength) << c.name;
        if (c.engine) {
            EXPECT_EQ(run.result.idName, "Slowpoke");
        }
    }
}

// A WinBoard engine that dies of a signal on the unknown "uci", as some do.
const std::string crashOnUciScript =
    "#!/bin/sh\n"
    "while read -r line; do\n"
    "  case \"$line\" in\n"
    "  uci) kill -SEGV $$ ;;\n"
    "  protover*) echo 'feature myname=\"CrashOnUci\" ping=1 done=1' ;;\n"
    "  ping*) echo \"pong ${line#ping }\" ;;\n"
    "  quit) exit 0 ;;\n"
    "  esac\n"
    "done\n";

// The script sends the signal to its own shell, so the process dies of it and does not exit
// normally. That difference matters: the script that merely exits is rejected without a WinBoard
// try, while a crash on "uci" moves on to WinBoard at once.
TEST(JsonEngineProbe, EngineThatCrashesOnUciGetsItsWinBoardTry)
{
    qvgtest::TempDir dir;
    writeFile(dir.file("crashy"), crashOnUciScript, true);
    JsonEngine probe(candidate(dir.file("crashy"), Protocol::none));
    const ProbeRun run = runProbe(probe, 60000);
    ASSERT_TRUE(run.engine);
    EXPECT_EQ(run.calls, 1);
    EXPECT_LT(run.ticks, probe.tryLength);    // no wait for the UCI try's end
    EXPECT_EQ(run.result.protocol, Protocol::wb);
    EXPECT_EQ(run.result.idName, "CrashOnUci");

    // Asked for UCI only, the crash ends it.
    JsonEngine asUci(candidate(dir.file("crashy"), Protocol::uci));
    // The same crash, but the candidate names UCI as its protocol, so there is no second protocol
    // to fall back on.
    const ProbeRun uci = runProbe(asUci, 60000);
    ASSERT_TRUE(uci.called);
    EXPECT_FALSE(uci.engine);
    EXPECT_LT(uci.ticks, asUci.tryLength);
}

// Debian's GNU Chess, given by path without arguments: it rejects "uci" as an
// invalid move and keeps using processor time, so its UCI try is extended
// until the stall limit gives it up; having said no word of UCI it still gets
// its WinBoard try, and is found there.
TEST(JsonEngineProbe, GnuChessIsFoundAsWinBoardAfterItsStalledUciTry)
{
    QVG_REQUIRE_PROGRAM("gnuchess", gc);
    JsonEngine probe(candidate(gc, Protocol::none));
    // A UCI try of 600 ticks with three extensions can take 4 x 12 = 48 s before WinBoard gets its
    // turn, hence a longer limit than in the other tests.
    const ProbeRun run = runProbe(probe, 150000);
    // Asserted apart from the next line so that a failure tells "no report in time" from "reported
    // as not an engine".
    ASSERT_TRUE(run.called);
    ASSERT_TRUE(run.engine);
    EXPECT_EQ(run.calls, 1);
    EXPECT_EQ(run.result.protocol, Protocol::wb);
    EXPECT_EQ(run.result.idName, "GNU Chess");
    EXPECT_EQ(run.result.command, gc);
    EXPECT_TRUE(run.result.initStrings.empty());
    EXPECT_TRUE(run.result.variantSet.count("normal"));
}

TEST(JsonEngineProbe, Lc0LikeEngineGetsLogLiveStats)
{
    qvgtest::TempDir dir;
    writeFile(dir.file("lc0like"), lc0Script, true);
    JsonEngine probe(candidate(dir.file("lc0like"), Protocol::uci));
    const ProbeRun run = runProbe(probe, 60000);
    ASSERT_TRUE(run.engine);
    // The script does not list this option, so the one found here was added by the probe, as a
    // check option that is off by default.
    const Option* live = run.result.getOption("LogLiveStats");
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->type, OptionType::check);
    EXPECT_FALSE(live->checkValue);
    EXPECT_FALSE(live->checkDefault);
    EXPECT_EQ(run.result.idName, "Lc0Like");
}

// Six entries carry execute bits, but README, book.bin and notes.txt are dropped by name or
// extension. That leaves the two links and the script, which is where the 3 in the printed counts
// and in the progress comes from.
TEST_F(Detection, FolderWithStockfishFairymaxAndNonEngines)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    QVG_REQUIRE_PROGRAM("fairymax", fairymax);
    const std::string engines = dir.file("engines");
    ::mkdir(engines.c_str(), 0755);
    linkTo(stockfish, engines + "/stockfish");
    ::mkdir((engines + "/fm").c_str(), 0755);
    linkTo(fairymax, engines + "/fm/fairymax");
    writeFile(engines + "/README", "read me\n", true);
    writeFile(engines + "/book.bin", "book", true);
    writeFile(engines + "/notes.txt", "notes\n", true);
    writeFile(engines + "/hello", printingScript, true);

    const std::string tourPath = dir.file("tour.json");
    const std::string enginesPath = dir.file("myengines.json");
    // An existing file to merge into: the concurrency of 6 differs from the template's 2, so it
    // shows whether the user's value survives, and "old" shows that the player list is replaced
    // and not extended.
    writeFile(tourPath, R"({"base": {"concurrency": 6}, "players": ["old"]})", false);

    JsonMaker maker;
    // The build call returns while the run goes on, so what the callbacks share with this thread
    // is atomic or guarded by a mutex.
    std::atomic<bool> finished{false};
    std::vector<std::pair<int, int>> progress;
    std::mutex progressMutex;
    maker.progressFunc = [&](int done, int total) {
        std::lock_guard<std::mutex> guard(progressMutex);
        progress.emplace_back(done, total);
    };
    maker.finishedFunc = [&] { finished = true; };
    maker.tournamentPath = tourPath;
    maker.enginesPath = enginesPath;

    const std::string out = captureStdoutOf([&] {
        maker.build(engines, 3);
        EXPECT_TRUE(maker.isRunning());
        EXPECT_EQ(maker.lastFolder(), engines);
        // Fairy-Max gets its 12 s of UCI before WinBoard is tried; a busy
        // machine stretches the job's ticks.
        EXPECT_TRUE(waitFor([&] { return finished.load(); }, 180000));
    });
    EXPECT_NE(out.find("JsonMaker::build, configVec.size: 3"), std::string::npos) << out;
    EXPECT_NE(out.find(" executable file number: 3, concurrency: 3\n\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  not an engine: " + getFullPath(engines.c_str()) + "/hello"), std::string::npos) << out;
    EXPECT_NE(out.find("OK, an engine detected: Stockfish 15"), std::string::npos) << out;
    EXPECT_NE(out.find("OK, an engine detected: Fairy-Max 5.0b, wb"), std::string::npos) << out;
    EXPECT_NE(out.find("All engines / executable files are checked, finishing! Total engines: 2"),
              std::string::npos) << out;

    ASSERT_EQ(maker.getResults().size(), 2u);
    EXPECT_EQ(maker.getState(), JsonMaker::stateStopped);
    {
        std::lock_guard<std::mutex> guard(progressMutex);
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.back(), std::make_pair(3, 3));
        // Each report must have a higher count than the one before, so a repeated or a backward
        // count fails.
        for (size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i].first, progress[i - 1].first);
    }

    // The list: exactly the two engines, under their own names.
    const auto uci = configMng.configList(ChessVariant::unknown, { ConfigSelection::uci });
    const auto wb = configMng.configList(ChessVariant::unknown, { ConfigSelection::wb });
    ASSERT_EQ(uci.size(), 1u);
    ASSERT_EQ(wb.size(), 1u);
    EXPECT_EQ(configMng.size(), 2u);
    EXPECT_EQ(uci[0]->name.rfind("Stockfish 15", 0), 0u);
    EXPECT_EQ(uci[0]->fullName, uci[0]->name);
    EXPECT_NE(uci[0]->getOption("Hash"), nullptr);
    EXPECT_EQ(wb[0]->name, "Fairy-Max 5.0b");
    EXPECT_NE(wb[0]->getOption("Resign"), nullptr);
    EXPECT_EQ(getFileNameAndExt(wb[0]->command), "fairymax");

    // The engines file went to the engines path.
    EXPECT_EQ(configMng.getJsonPath(), enginesPath);
    Json::Value file;
    ASSERT_TRUE(JsonSavable::loadFromJsonFile(enginesPath, file, true));
    ASSERT_TRUE(file.isArray());
    ASSERT_EQ(file.size(), 2u);
    // Stockfish is usually recognised long before Fairy-Max, which first has to get through its
    // UCI try, so this order is not the order of detection.
    EXPECT_EQ(file[0]["app"]["name"].asString(), "Fairy-Max 5.0b");
    EXPECT_EQ(file[0]["app"]["protocol"].asString(), "wb");
    EXPECT_EQ(file[1]["app"]["protocol"].asString(), "uci");

    // The tournament file keeps its members and names the engines.
    Json::Value tour;
    ASSERT_TRUE(JsonSavable::loadFromJsonFile(tourPath, tour, true));
    EXPECT_EQ(tour["base"]["concurrency"].asInt(), 6);
    EXPECT_FALSE(tour["base"].isMember("event"));      // one level deep: "base" was there
    ASSERT_EQ(tour["players"].size(), 2u);
    EXPECT_EQ(tour["players"][0].asString(), "Fairy-Max 5.0b");
    EXPECT_EQ(tour["players"][1].asString(), uci[0]->name);
    EXPECT_EQ(tour["engine configurations"]["path"].asString(), enginesPath);
    EXPECT_FALSE(tour["engine configurations"]["update"].asBool());
    // The "logs" member was absent and came from the template, where the path is the bare
    // "games.pgn"; in the written file it has become absolute.
    EXPECT_EQ(tour["logs"]["pgn"]["path"].asString(), currentWorkingFolder() + "/games.pgn");
    EXPECT_EQ(tour["time control"]["time"].asDouble(), 6.5);
    // The file as it was before the run is kept under ".bk". Loading it overwrites the parsed
    // tournament, so this check has to stay last.
    EXPECT_TRUE(JsonSavable::loadFromJsonFile(tourPath + ".bk", tour, true));

    // A second scan finds nothing new and starts no run.
    ::unlink((engines + "/hello").c_str());
    bool called = false;
    maker.completionFunc = [&](const std::vector<Config>&) { called = true; };
    // The script was removed because it is in no list and would be probed again. The two engines
    // are already listed under these paths, so no candidate is left: the completion callback is
    // not called and there is nothing to wait for.
    const std::string again = captureStdoutOf([&] { maker.build(engines, 3); });
    EXPECT_NE(again.find("JsonMaker::build, configVec.size: 0"), std::string::npos) << again;
    EXPECT_FALSE(maker.isRunning());
    EXPECT_FALSE(called);
}

// Follows one option value all the way: set by the user, kept through a new probe, saved, loaded
// again and sent to the engine of a game.
TEST_F(Detection, ReprobeKeepsUserValuesAndOptionsReachTheEngine)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    auto* sf = new Config();
    sf->name = sf->fullName = "My Stockfish";
    sf->command = stockfish;
    sf->protocol = Protocol::uci;
    sf->detailsPending = false;
    Option hash(OptionType::spin, "Hash");
    hash.setDefaultValue(16, 1, 33554432);
    // Differs from the default of 16, so finding 32 after the probe proves that the value was kept
    // and not reset.
    hash.setValue(32);
    sf->appendOption(hash);
    ASSERT_TRUE(configMng.insert(sf, true));

    JsonMaker maker;
    std::vector<Config> results;
    std::atomic<bool> done{false};
    // The results are copied before the flag is set: the waiting thread reads them as soon as it
    // sees the flag.
    maker.completionFunc = [&](const std::vector<Config>& r) {
        results = r;
        done = true;
    };
    captureStdoutOf([&] {
        maker.updateConfigs(2);
        EXPECT_TRUE(waitFor([&] { return done.load(); }, 60000));
    });
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(configMng.size(), 1u);
    // The lookup ignores case, while the entry keeps the spelling the user gave it.
    Config* listed = configMng.get("my stockfish");
    ASSERT_EQ(listed, sf);                          // updated in place
    EXPECT_EQ(listed->name, "My Stockfish");
    EXPECT_EQ(listed->getOption("Hash")->spinValue, 32);
    EXPECT_EQ(listed->getOption("Hash")->maxValue, 33554432);
    // Only Hash was put in by hand, so this option shows that the probe filled in the rest.
    ASSERT_NE(listed->getOption("Skill Level"), nullptr);
    EXPECT_TRUE(configMng.isDetectionMode());

    // The user changes two options; a game's engine gets exactly those.
    EXPECT_TRUE(listed->updateOptionValue("Skill Level", 5));
    EXPECT_TRUE(listed->updateOptionValue("Ponder", true));
    configMng.save();
    // Emptying and reloading the list makes the engine below depend on what the file holds. The
    // earlier pointers into the list must not be used after this line.
    configMng.clear();
    ASSERT_TRUE(configMng.loadFromJsonFile(configMng.getJsonPath(), true));
    const Config* loaded = configMng.get("My Stockfish");
    ASSERT_NE(loaded, nullptr);

    enginetest::TestGame game;
    UciEngine engine(*loaded);
    engine.startupDelay = 0;
    game.attach(&engine);
    engine.updateBoard();
    ASSERT_TRUE(engine.kickStart());
    // Ticked as the pool does, every 20 ms, so its stall limit is the real one.
    std::vector<std::string> sent;
    // Options are sent before "isready", so once that line appears the list of setoption lines is
    // complete.
    ASSERT_TRUE(waitFor([&] {
        engine.tick();
        sent = game.lines(LogType::sent);
        return std::find(sent.begin(), sent.end(), "isready") != sent.end();
    }, 20000, 20));
    std::vector<std::string> setoptions;
    for (const auto& line : sent) {
        if (line.rfind("setoption", 0) == 0) setoptions.push_back(line);
    }
    // An exact list: options still at their defaults are not sent. Skill Level was changed before
    // Ponder yet comes after it, so the order is not that of the changes.
    EXPECT_EQ(setoptions, (std::vector<std::string>{ "setoption name Hash value 32",
                                                     "setoption name Ponder value true",
                                                     "setoption name Skill Level value 5" }))
        << ::testing::PrintToString(sent) << ::testing::PrintToString(game.lines(LogType::system));
    engine.quit();
    // Keeps ticking so that the engine can finish quitting before it and the game are destroyed at
    // the end of the test. The result is ignored because the exit is not what is tested here.
    waitFor([&] {
        engine.tick();
        return engine.exited();
    }, 10000, 20);
}

TEST_F(Detection, NamesOfDetectedEngines)
{
    writeFile(dir.file("noname.sh"),
              "#!/bin/sh\n"
              "while read -r line; do\n"
              "  case \"$line\" in\n"
              "  uci) echo 'option name Hash type spin default 16 min 1 max 64'; echo uciok ;;\n"
              "  isready) echo readyok ;;\n"
              "  quit) exit 0 ;;\n"
              "  esac\n"
              "done\n", true);
    writeFile(dir.file("lc0like"), lc0Script, true);

    JsonMaker maker;
    std::vector<Config> results;
    // A counter and not a flag, since the same maker runs twice and each wait must recognise its
    // own run. It is raised after the results are stored, so whoever sees the new count sees the
    // matching results.
    std::atomic<int> runs{0};
    maker.completionFunc = [&](const std::vector<Config>& r) {
        results = r;
        ++runs;
    };
    Config noName = candidate(dir.file("noname.sh"), Protocol::none);
    Config placeholder = candidate(dir.file("lc0like"), Protocol::uci);
    // A name in this form only holds the place: the name the engine reports replaces it, giving
    // "Lc0Like". The first engine reports none and is named after its file.
    placeholder.name = "<<<lc0like>>>";
    captureStdoutOf([&] {
        // The maker borrows the candidate, so it has to outlive the run; the wait that follows
        // makes sure of that.
        maker.build(&noName);
        EXPECT_TRUE(waitFor([&] { return runs.load() == 1; }, 60000));
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].name, "noname.sh");
        EXPECT_EQ(results[0].fullName, "");      // only the list's copy gets one

        maker.build(&placeholder);               // a stopped job starts again
        EXPECT_TRUE(waitFor([&] { return runs.load() == 2; }, 60000));
    });
    ASSERT_EQ(results.size(), 1u);              // a run reports only its own results
    EXPECT_EQ(results[0].name, "Lc0Like");
    ASSERT_NE(configMng.get("noname.sh"), nullptr);
    EXPECT_EQ(configMng.get("noname.sh")->fullName, "noname.sh");
    // Found although the engine calls itself "Lc0Like", since names are looked up without regard
    // to case.
    ASSERT_NE(configMng.get("lc0like"), nullptr);
    EXPECT_NE(configMng.get("lc0like")->getOption("LogLiveStats"), nullptr);
    EXPECT_EQ(noName.name, "");                 // the borrowed candidate is not touched
}

// Both links start the same program and so report the same name. Each is probed and counted in the
// results, but the list and the players hold that name once.
TEST_F(Detection, SameNameTwiceGivesOneEntryAndOnePlayer)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    const std::string folder = dir.file("twins");
    ::mkdir(folder.c_str(), 0755);
    linkTo(stockfish, folder + "/sf-a");
    linkTo(stockfish, folder + "/sf-b");
    const std::string tourPath = dir.file("tour.json");

    JsonMaker maker;
    std::atomic<bool> finished{false};
    maker.finishedFunc = [&] { finished = true; };
    maker.tournamentPath = tourPath;
    captureStdoutOf([&] {
        maker.build(folder, 2);
        EXPECT_TRUE(waitFor([&] { return finished.load(); }, 60000));
    });
    EXPECT_EQ(maker.getResults().size(), 2u);
    EXPECT_EQ(configMng.size(), 1u);
    Json::Value tour;
    ASSERT_TRUE(JsonSavable::loadFromJsonFile(tourPath, tour, true));
    ASSERT_EQ(tour["players"].size(), 1u);
    EXPECT_EQ(tour["players"][0].asString(), configMng.getAt(0)->name);
    // No engines path was set on this maker, so the tournament file names none.
    EXPECT_EQ(tour["engine configurations"]["path"].asString(), "");
    EXPECT_EQ(tour.size(), 10u);                 // every member of the template
}

// The user's own Stockfish, elsewhere, with their values: the engines
// folder's copy of it is listed beside it, never over it.
TEST_F(Detection, AFolderEngineOfAListedNameLeavesTheUsersEngineAlone)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    const std::string folder = dir.file(enginesFolderName);
    ::mkdir(folder.c_str(), 0755);
    linkTo(stockfish, folder + "/stockfish");

    // Learn the name detection gives it, then make that entry the user's own.
    std::string name;
    {
        // A separate folder is used so that the later run still finds the engines folder's own
        // link unlisted.
        const std::string scratch = dir.file("scratch");
        ::mkdir(scratch.c_str(), 0755);
        linkTo(stockfish, scratch + "/sf");
        JsonMaker maker;
        std::atomic<bool> finished{false};
        maker.finishedFunc = [&] { finished = true; };
        captureStdoutOf([&] {
            maker.build(scratch, 1);
            EXPECT_TRUE(waitFor([&] { return finished.load(); }, 60000));
        });
        ASSERT_EQ(configMng.size(), 1u);
        Config* mine = configMng.getAt(0);
        name = mine->name;
        // Pointing the entry at the real program gives it a command different from the link in the
        // engines folder, so the two can be told apart below.
        mine->command = stockfish;
        mine->workingFolder = getFolder(stockfish);
        // A value other than the default marks the entry: if detection wrote over it, the 3 would
        // be gone.
        ASSERT_TRUE(mine->updateOptionValue("Threads", 3));
        ASSERT_TRUE(configMng.save());
    }

    // The first start has to add the folder's engine. The second finds both entries listed already
    // and must change nothing, in particular add no third one.
    for (int start = 0; start < 2; ++start) {
        JsonMaker detector;
        std::atomic<bool> done{false};
        detector.finishedFunc = [&] { done = true; };
        captureStdoutOf([&] {
            // A false return means that no run was started and the finished callback will not
            // come, so waiting for it then would use up the whole timeout.
            if (installFolderEngines(detector, folder)) {
                EXPECT_TRUE(waitFor([&] { return done.load(); }, 60000));
            }
        });
        SCOPED_TRACE("start " + std::to_string(start));
        ASSERT_EQ(configMng.size(), 2u);
        const Config* mine = configMng.get(name);
        ASSERT_NE(mine, nullptr);
        EXPECT_EQ(mine->command, stockfish);
        ASSERT_NE(mine->getOption("Threads"), nullptr);
        EXPECT_EQ(mine->getOption("Threads")->spinValue, 3);
        // The name was taken, so the newcomer gets a number: the user's entry keeps its name and
        // the folder's copy has " (2)" added.
        const Config* bundled = configMng.get(name + " (2)");
        ASSERT_NE(bundled, nullptr);
        EXPECT_EQ(bundled->command, folder + "/stockfish");
        // The copy has the engine's default and not the 3 taken over from the entry whose name it
        // shares.
        EXPECT_EQ(bundled->getOption("Threads")->spinValue, bundled->getOption("Threads")->spinDefault);
    }
}

TEST_F(Detection, ProgressOfManyProbesAndTheIdleLimit)
{
    const std::string folder = dir.file("scripts");
    ::mkdir(folder.c_str(), 0755);
    // Ten scripts with four probes at a time, so probes have to end and make room before the last
    // ones can start.
    for (int i = 0; i < 10; ++i) writeFile(folder + "/s" + std::to_string(i), printingScript, true);

    JsonMaker maker;
    std::mutex mutex;
    std::vector<std::pair<int, int>> progress;
    std::atomic<int> completions{0};
    maker.progressFunc = [&](int done, int total) {
        std::lock_guard<std::mutex> guard(mutex);
        progress.emplace_back(done, total);
    };
    maker.completionFunc = [&](const std::vector<Config>& r) {
        EXPECT_TRUE(r.empty());
        ++completions;
    };
    captureStdoutOf([&] {
        maker.build(folder, 4);
        EXPECT_TRUE(waitFor([&] { return completions.load() == 1; }, 60000));
    });
    {
        std::lock_guard<std::mutex> guard(mutex);
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.back(), std::make_pair(10, 10));
        // The total is known from the start and must not change while the run goes on; only the
        // first number moves.
        for (const auto& p : progress) EXPECT_EQ(p.second, 10);
    }
    EXPECT_TRUE(configMng.empty());

    // No probe can start: the run ends by the idle limit.
    JsonMaker idle;
    // Lowered so that the run gives up soon.
    idle.idleLimit = 30;
    std::atomic<bool> ended{false};
    idle.completionFunc = [&](const std::vector<Config>& r) {
        EXPECT_TRUE(r.empty());
        ended = true;
    };
    const std::string out = captureStdoutOf([&] {
        // With a concurrency of 0 the candidates are found but none may start. The run must still
        // end through the completion callback, with empty results and none counted as done.
        idle.build(folder, 0);
        EXPECT_TRUE(waitFor([&] { return ended.load(); }, 60000));
    });
    EXPECT_NE(out.find("Error: idle too long. Force to quit!"), std::string::npos) << out;
    EXPECT_EQ(idle.getDone(), 0);
}

// Fairy-Max with no protocol given normally stays in its UCI try for about 12 s, so a shutdown
// after 300 ms falls in the middle of a probe.
TEST_F(Detection, ShutdownStopsARunWithoutCallbacks)
{
    QVG_REQUIRE_PROGRAM("fairymax", fairymax);
    // Declared before the maker, which borrows it, and therefore destroyed after it.
    Config one = candidate(fairymax, Protocol::none);
    JsonMaker maker;
    std::atomic<bool> called{false};
    maker.completionFunc = [&](const std::vector<Config>&) { called = true; };
    captureStdoutOf([&] {
        maker.build(&one);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        maker.shutdown();
        // Called twice on purpose: a shutdown of a job that is already stopped must do nothing.
        maker.shutdown();
    });
    EXPECT_EQ(maker.getState(), JsonMaker::stateStopped);
    // Leaves time for a late callback to show itself before the flag is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(called);
    EXPECT_TRUE(configMng.empty());
    EXPECT_EQ(one.command, fairymax);     // borrowed, left to its owner
}

TEST_F(Detection, StartUpAndConsoleDetection)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    const std::string folder = dir.file(enginesFolderName);
    ::mkdir(folder.c_str(), 0755);
    linkTo(stockfish, folder + "/stockfish");

    // A configuration of that folder whose program is gone is dropped.
    auto* gone = new Config();
    gone->name = gone->fullName = "Gone";
    // This file is never created, so the entry stands for an engine that was deleted from the
    // folder.
    gone->command = folder + "/gone";
    gone->protocol = Protocol::uci;
    gone->detailsPending = false;
    ASSERT_TRUE(configMng.insert(gone, true));

    JsonMaker detector;
    std::atomic<bool> done{false};
    detector.finishedFunc = [&] { done = true; };
    const std::string out = captureStdoutOf([&] {
        EXPECT_TRUE(installFolderEngines(detector, folder));
        EXPECT_TRUE(waitFor([&] { return done.load(); }, 60000));
    });
    EXPECT_NE(out.find("remove not existern engine " + folder + "/gone"), std::string::npos) << out;
    EXPECT_FALSE(configMng.isNameExistent("Gone"));
    // One entry although one was there before: the missing program's entry was removed and the
    // link's engine was added.
    ASSERT_EQ(configMng.size(), 1u);
    EXPECT_EQ(configMng.getAt(0)->protocol, Protocol::uci);
    Json::Value saved;
    ASSERT_TRUE(JsonSavable::loadFromJsonFile(configMng.getJsonPath(), saved, true));
    EXPECT_EQ(saved.size(), 1u);
    // A folder that does not exist starts no run, so there is no callback to wait for.
    EXPECT_FALSE(installFolderEngines(detector, dir.file("nothing-here")));

    // The console's run writes both files, then calls back.
    configMng.clear();
    const std::string enginesPath = dir.file("console-engines.json");
    const std::string tourPath = dir.file("console-tour.json");
    std::atomic<bool> finished{false}, written{false};
    captureStdoutOf([&] {
        consoleDetectEngines(folder, 2, enginesPath, tourPath, [&](bool w) {
            // Stored before the finished flag, because the waiting thread goes on as soon as it
            // sees that flag and then reads this one.
            written = w;
            finished = true;
        });
        EXPECT_TRUE(waitFor([&] { return finished.load(); }, 60000));
    });
    EXPECT_TRUE(written);
    consoleDetectShutdown();
    Json::Value engines, tour;
    ASSERT_TRUE(JsonSavable::loadFromJsonFile(enginesPath, engines, true));
    ASSERT_TRUE(JsonSavable::loadFromJsonFile(tourPath, tour, true));
    EXPECT_EQ(engines.size(), 1u);
    ASSERT_EQ(tour["players"].size(), 1u);
    EXPECT_EQ(tour["players"][0].asString().rfind("Stockfish", 0), 0u);
    EXPECT_EQ(tour["engine configurations"]["path"].asString(), enginesPath);
    // There was no tournament file at this path, so a member that detection does not fill in has
    // the template's value.
    EXPECT_EQ(tour["base"]["type"].asString(), "roundrobin");
}
