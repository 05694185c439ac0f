// The benchmark engine: command-line words, every output line of a real
// program (standard error too), the stop word per protocol, and the finished
// notice when the program ends or cannot start.
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/toolengines/benchmarkengine.h"
#include "common/testdata.h"

using namespace quorvel;

namespace {

// What the engine reports, in the order it arrived ("<finished>" marks the end).
class Recorder {
public:
    // The callback keeps a pointer to this Recorder, so the Recorder has to outlive the engine.
    // Tests that use one declare it before the engine, which C++ then destroys first.
    BenchmarkEngine::LineFunc lineFunc()
    {
        return [this](const std::string& line) { add(line); };
    }
    BenchmarkEngine::FinishedFunc finishedFunc()
    {
        return [this]() { add(finishedMark); };
    }
    // Gives false when the time runs out. The wait holds the mutex while it evaluates the
    // condition, which is why count can be called there directly.
    bool waitFinished(int ms)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return count(finishedMark) > 0; });
    }
    bool waitLines(size_t n, int ms)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return events.size() >= n; });
    }
    // Hands out a copy made under the lock, so a test can walk through it even if another thread
    // still adds events.
    std::vector<std::string> all() const
    {
        std::lock_guard<std::mutex> guard(mutex);
        return events;
    }
    size_t finishedCount() const
    {
        std::lock_guard<std::mutex> guard(mutex);
        return count(finishedMark);
    }

    // The mark goes into the same list as the lines, so its position shows whether a line arrived
    // after the end.
    static constexpr const char* finishedMark = "<finished>";

private:
    void add(const std::string& text)
    {
        {
            std::lock_guard<std::mutex> guard(mutex);
            events.push_back(text);
        }
        // Notified after the lock is released, so a woken waiter does not run straight into a
        // mutex that is still held.
        cv.notify_all();
    }
    // The caller must already hold the mutex. Locking it here would deadlock waitFinished and
    // finishedCount, since std::mutex is not recursive.
    size_t count(const std::string& text) const
    {
        size_t n = 0;
        for (const auto& e : events) n += e == text;
        return n;
    }

    // Mutable so that the const readers can lock it.
    mutable std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::string> events;
};

bool startsWith(const std::string& s, const std::string& prefix)
{
    // compare clips the length to what s has, so a string shorter than the prefix is simply
    // unequal; nothing throws, even for an empty s.
    return s.compare(0, prefix.size(), prefix) == 0;
}

// The engine is deleted only once its process is gone, as the window does.
bool waitSafeToDelete(const BenchmarkEngine& engine, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Both conditions have to hold in the same pass. The deadline is looked at only after a failed
    // check, so even a wait of 0 ms checks once.
    while (!engine.isSafeToDelete() || engine.isLauncherRunning()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace

TEST(BenchmarkEngine, SplitsTheCommandLineIntoCommandAndArguments)
{
    struct Case {
        std::string line, command;
        std::vector<std::string> arguments;
    };
    // Either kind of quote groups words and is removed, while the other kind inside it stays. A
    // quote in the middle of a word starts a new argument: a"b c"d gives a, then "b c", then d. An
    // unclosed quote runs to the end of the line, and an empty pair of quotes gives no argument at
    // all.
    const std::vector<Case> cases = {
        {"/usr/games/stockfish bench 16 1 13", "/usr/games/stockfish", {"bench", "16", "1", "13"}},
        {"\"/opt/my engines/sf\" bench", "/opt/my engines/sf", {"bench"}},
        {"'/opt/my engines/sf' bench", "/opt/my engines/sf", {"bench"}},
        {"  sf    bench   16  ", "sf", {"bench", "16"}},
        {"sh -c \"echo 'a b'\"", "sh", {"-c", "echo 'a b'"}},
        {"sh -c 'say \"hi\"'", "sh", {"-c", "say \"hi\""}},
        {"a\"b c\"d", "a", {"b c", "d"}},
        {"prog \"unclosed quote", "prog", {"unclosed quote"}},
        {"prog \"\" '' x", "prog", {"x"}},
        {"", "", {}},
        {"   ", "", {}},
    };
    for (const auto& c : cases) {
        // The constructor alone does the splitting. The engine is never started here, so the
        // programs need not exist and the callbacks can be null.
        BenchmarkEngine engine(c.line, "/tmp", Protocol::uci, nullptr, nullptr);
        EXPECT_EQ(engine.getCommand(), c.command) << c.line;
        EXPECT_EQ(engine.getArguments(), c.arguments) << c.line;
        EXPECT_EQ(engine.getWorkingFolder(), "/tmp");
    }
}

TEST(BenchmarkEngine, ReportsEveryLineOfAStockfishBenchThenFinishes)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    Recorder rec;
    // For Stockfish these are 16 MB of hash, one thread and depth 6, shallow enough for the
    // 20-second wait below.
    BenchmarkEngine engine(stockfish + " bench 16 1 6", "/tmp", Protocol::uci, rec.lineFunc(), rec.finishedFunc());
    ASSERT_TRUE(engine.kickStart());
    ASSERT_TRUE(rec.waitFinished(20000));
    // The finished notice does not replace this wait: the engine is destroyed at the end of the
    // scope, and its process has to be gone by then.
    ASSERT_TRUE(waitSafeToDelete(engine, 5000));

    const auto events = rec.all();
    ASSERT_GT(events.size(), 100u);
    // The mark being last proves that neither stream delivered a line after the notice.
    EXPECT_EQ(events.back(), Recorder::finishedMark);
    EXPECT_EQ(rec.finishedCount(), 1u);
    int bestmoves = 0, positions = 0;
    bool nodes = false, total = false;
    for (const auto& e : events) {
        // The comparison adds 1 for a match and 0 otherwise.
        bestmoves += startsWith(e, "bestmove ");
        positions += startsWith(e, "Position: ");
        // The summary comes on standard error.
        nodes = nodes || startsWith(e, "Nodes searched  : ");
        total = total || startsWith(e, "Total time (ms) : ");
    }
    // Lower bounds only, because the list of bench positions differs between Stockfish versions.
    EXPECT_GE(bestmoves, 40);
    EXPECT_GE(positions, 40);
    EXPECT_TRUE(nodes);
    EXPECT_TRUE(total);
    EXPECT_EQ(engine.getState(), PlayerState::stopped);
    // Nothing is written to a program that has ended.
    EXPECT_FALSE(engine.stop());
}

TEST(BenchmarkEngine, StopWordFollowsTheProtocol)
{
    QVG_REQUIRE_PROGRAM("head", head);
    for (auto [protocol, word] : {std::pair<Protocol, std::string>{Protocol::uci, "stop"},
                                  std::pair<Protocol, std::string>{Protocol::wb, "force"}}) {
        Recorder rec;
        // head echoes the first line it reads, then ends.
        BenchmarkEngine engine(head + " -n 1", "", protocol, rec.lineFunc(), rec.finishedFunc());
        ASSERT_TRUE(engine.kickStart());
        // kickStart may return before the engine reaches the starting state, and stop has to be
        // called once it is there. If the state never comes, the loop gives up after five seconds
        // and the checks below decide.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (engine.getState() != PlayerState::starting && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_TRUE(engine.stop());
        ASSERT_TRUE(rec.waitFinished(5000));
        // The word appears here only because head read it from its standard input and printed it
        // again. For uci the whole record is "stop" and the mark.
        EXPECT_EQ(rec.all(), (std::vector<std::string>{word, Recorder::finishedMark}));
        ASSERT_TRUE(waitSafeToDelete(engine, 5000));
    }
}

TEST(BenchmarkEngine, StandardErrorAndAnUnfinishedLastLineAreReported)
{
    QVG_REQUIRE_PROGRAM("sh", sh);
    Recorder rec;
    // The engine removes the outer double quotes and hands the rest to sh as one argument, with
    // its single quotes intact. Each printf leaves its stream without a final newline, so "no end"
    // and "e-tail" can be reported only when the stream closes.
    BenchmarkEngine engine(sh + " -c \"echo 'one two'; echo err >&2; echo three; printf 'no end'; printf 'e-tail' >&2\"",
                           "", Protocol::uci, rec.lineFunc(), rec.finishedFunc());
    ASSERT_TRUE(engine.kickStart());
    ASSERT_TRUE(rec.waitFinished(5000));
    auto events = rec.all();
    // Three lines from standard output, two from standard error, and the mark.
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events.back(), Recorder::finishedMark);
    // The two streams come on one reader, so only the order within each is fixed.
    std::vector<std::string> out, err;
    // Stops before the mark. Writing i + 1 < size rather than i < size - 1 avoids an unsigned wrap
    // on an empty list. An event does not tell its stream, so the known error texts sort them.
    for (size_t i = 0; i + 1 < events.size(); ++i)
        (events[i] == "err" || events[i] == "e-tail" ? err : out).push_back(events[i]);
    EXPECT_EQ(out, (std::vector<std::string>{"one two", "three", "no end"}));
    EXPECT_EQ(err, (std::vector<std::string>{"err", "e-tail"}));
    ASSERT_TRUE(waitSafeToDelete(engine, 5000));
}

// Output is shown as printed: blank lines and indentation stay, a CR before
// the line end goes.
TEST(BenchmarkEngine, BlankLinesAndLeadingBlanksAreKept)
{
    QVG_REQUIRE_PROGRAM("sh", sh);
    Recorder rec;
    // The doubled backslashes reach sh as \n, \r and \t, and its printf turns them into the
    // control characters. That works only because the engine's splitting leaves backslashes alone.
    BenchmarkEngine engine(sh + " -c \"printf 'a\\n\\n  indented\\r\\n\\tb\\n\\n'\"", "", Protocol::uci,
                           rec.lineFunc(), rec.finishedFunc());
    ASSERT_TRUE(engine.kickStart());
    ASSERT_TRUE(rec.waitFinished(5000));
    // The output ends in two newlines: the first ends "\tb", the second ends a blank line. Nothing
    // follows the last newline, so no further empty line is reported.
    EXPECT_EQ(rec.all(), (std::vector<std::string>{"a", "", "  indented", "\tb", "", Recorder::finishedMark}));
    ASSERT_TRUE(waitSafeToDelete(engine, 5000));
}

TEST(BenchmarkEngine, RunsInItsWorkingFolder)
{
    QVG_REQUIRE_PROGRAM("pwd", pwd);
    qvgtest::TempDir dir;
    char real[PATH_MAX];
    // pwd -P prints the path with symbolic links resolved, so the expected folder has to be
    // resolved too; a temporary folder reached through a link would otherwise compare unequal.
    ASSERT_NE(::realpath(dir.path().c_str(), real), nullptr);
    Recorder rec;
    BenchmarkEngine engine(pwd + " -P", dir.path(), Protocol::uci, rec.lineFunc(), rec.finishedFunc());
    ASSERT_TRUE(engine.kickStart());
    ASSERT_TRUE(rec.waitFinished(5000));
    EXPECT_EQ(rec.all(), (std::vector<std::string>{real, Recorder::finishedMark}));
    ASSERT_TRUE(waitSafeToDelete(engine, 5000));
}

TEST(BenchmarkEngine, AProgramThatCannotStartStillFinishes)
{
    // One command names a missing file, the other line gives no command at all.
    for (const std::string line : {"/nonexistent/program bench", ""}) {
        Recorder rec;
        BenchmarkEngine engine(line, "", Protocol::uci, rec.lineFunc(), rec.finishedFunc());
        // The result is left unchecked on purpose of the test: whatever kickStart answers, the
        // finished notice has to come.
        engine.kickStart();
        ASSERT_TRUE(rec.waitFinished(5000)) << line;
        EXPECT_EQ(engine.getState(), PlayerState::stopped);
        // waitFinished is content with one mark or more, so this rules out a second one.
        EXPECT_EQ(rec.finishedCount(), 1u);
        EXPECT_FALSE(engine.stop());
        ASSERT_TRUE(waitSafeToDelete(engine, 5000));
    }
}

// A line longer than the engine reader's limit is cut at it, the rest of
// it dropped; the next line comes whole.
TEST(BenchmarkEngine, ALineOverTheReadersLimitIsCut)
{
    QVG_REQUIRE_PROGRAM("python3", python);
    Recorder rec;
    BenchmarkEngine engine(python + " -c \"import sys; sys.stdout.write('x' * 3000000 + '\\nend\\n')\"", "",
                           Protocol::uci, rec.lineFunc(), rec.finishedFunc());
    ASSERT_TRUE(engine.kickStart());
    ASSERT_TRUE(rec.waitFinished(10000));
    const auto events = rec.all();
    ASSERT_EQ(events.size(), 3u);
    // The limit is 1048576 characters, so of the 3000000 written the last 1951424 are dropped.
    EXPECT_EQ(events[0].size(), size_t(1) << 20);
    // Only x characters remain, so the cut leaves no mark of its own in the line.
    EXPECT_EQ(events[0].find_first_not_of('x'), std::string::npos);
    EXPECT_EQ(events[1], "end");
    ASSERT_TRUE(waitSafeToDelete(engine, 5000));
}
