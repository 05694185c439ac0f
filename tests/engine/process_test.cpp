/*
 * Runs real child processes, mostly short shell scripts, and checks how they start, take input,
 * deliver output, end and get cleaned up. Reader callbacks collect a child's bytes while the test
 * thread polls for its exit status and then compares the two. Many tests compare the output as
 * soon as the status arrives, with no further wait, so they rely on the status coming after the
 * child's last callback. Whatever a callback writes to is declared before the process, so that it
 * is destroyed later.
 */
#include "engine/process/process.h"
#include "engine/process/pooledthread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/testdata.h"

using ProcessConfig = TinyProcessLib::Config;
using TinyProcessLib::Process;
using Clock = std::chrono::steady_clock;
using Args = std::vector<std::string>;

namespace {

// Thread-safe sink for one stream of a child.
class Sink {
public:
    // The callback keeps a bare pointer to this sink, so the sink must outlive the process and
    // stay at its address. One sink may serve both streams of a child, since the appends are made
    // under the lock.
    Process::reader_type reader()
    {
        return [this](const char* bytes, std::size_t n) {
            std::lock_guard<std::mutex> lock(m);
            text.append(bytes, n);
            ++chunks;
            // Text alone cannot show how the bytes were split, so the biggest single delivery is
            // kept for the test of the buffer size.
            if (n > maxChunk) maxChunk = n;
            cv.notify_all();
        };
    }
    // Searches the whole text gathered so far, so it also finds a match that came before the call
    // or was split over two chunks, such as "uci" and then "ok".
    bool waitFor(const std::string& what, int ms)
    {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, std::chrono::milliseconds(ms),
                           [&] { return text.find(what) != std::string::npos; });
    }
    std::string get()
    {
        std::lock_guard<std::mutex> lock(m);
        return text;
    }
    std::size_t chunkCount()
    {
        std::lock_guard<std::mutex> lock(m);
        return chunks;
    }
    std::size_t largestChunk()
    {
        std::lock_guard<std::mutex> lock(m);
        return maxChunk;
    }

private:
    std::mutex m;
    std::condition_variable cv;
    std::string text;
    std::size_t chunks = 0, maxChunk = 0;
};

// The exit status, or nothing when the child is still there after ms.
std::optional<int> waitExit(Process& p, int ms)
{
    // Polls with a steady clock instead of blocking, so a child that hangs costs ms at most. There
    // is no last look after the deadline, so ms must be above 0 to get a status at all.
    auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    int status = 0;
    while (Clock::now() < deadline) {
        if (p.try_get_exit_status(status)) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
}

// Gone, or a zombie waiting for a parent that is not us.
bool processGone(int pid)
{
    // A zombie counts as gone because its descriptors are closed and it runs no more code, even if
    // nobody has collected it yet.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return true;
    std::string line;
    std::getline(stat, line);
    // The command name may itself hold blanks or parentheses, so the last ')' marks its end. In
    // "12 (sh) S 1" that is index 6, and the state letter stands two further on, at index 8.
    auto close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z';
}

bool waitGone(int pid, int ms)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < deadline) {
        if (processGone(pid)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One more look after the deadline, so a process that ended during the last pause is not
    // reported as still there.
    return processGone(pid);
}

int openDescriptors()
{
    // The count includes the entries "." and ".." and the descriptor that opendir itself holds.
    // These extras are the same in each call, so compare two counts and do not read one as the
    // exact number.
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir)) ++count;
        closedir(dir);
    }
    return count;
}

// The shell is given by its full path because a bare program name is not looked up in PATH, as the
// exit status cases show.
Args sh(const std::string& script) { return {"/bin/sh", "-c", script}; }

void writeFile(const std::string& path, const std::string& text, mode_t mode)
{
    // The temporary stream closes at the end of this statement. The file is then complete and no
    // longer open for writing, and Linux refuses to execute a file that is (ETXTBSY).
    std::ofstream(path) << text;
    chmod(path.c_str(), mode);
}

// Gives 0 when the text holds no number. Callers that go on to signal the id check that it is
// above 0 first, because kill with pid 0 would signal the test program's own process group.
int firstNumber(const std::string& text)
{
    std::istringstream in(text);
    int n = 0;
    in >> n;
    return n;
}

// Restores the default SIGPIPE action for one test, so that a write raising
// the signal would end the test program.
class DefaultSigpipe {
public:
    // The action belongs to the whole program, not to one thread, so writes made from reader
    // threads run under the default action too.
    DefaultSigpipe() { old = std::signal(SIGPIPE, SIG_DFL); }
    ~DefaultSigpipe() { std::signal(SIGPIPE, old); }
private:
    void (*old)(int);
};

}  // namespace

TEST(Process, StockfishAnswersUciAndQuits)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    Sink out;
    ProcessConfig config;
    config.read_buffer_size = 16384;
    Process p(Args{stockfish}, "", out.reader(), nullptr, true, config);
    ASSERT_GT(p.get_id(), 0);
    EXPECT_TRUE(p.write("uci\n"));
    EXPECT_TRUE(out.waitFor("uciok", 60000)) << out.get();
    EXPECT_TRUE(p.write(std::string("quit\n")));
    EXPECT_EQ(waitExit(p, 60000), 0);
    // The kernel hands out a child's status once, so this second query has to be answered from a
    // stored value.
    EXPECT_EQ(p.get_exit_status(), 0);  // stays the collected value
}

TEST(Process, ExitStatusIsCodeOrSignalOrStartFailure)
{
    qvgtest::TempDir tmp;
    writeFile(tmp.file("plain.txt"), "#!/bin/sh\nexit 0\n", 0644);
    // Code 5 tells that the file in the working folder really ran, as a failed start gives 1. In
    // the cases below a signal is reported as its bare number, 15 for SIGTERM, and not as the
    // shell's 128 + 15 = 143.
    writeFile(tmp.file("eng"), "#!/bin/sh\nexit 5\n", 0755);
    struct Case {
        const char* name;
        Args args;
        std::string folder;
        int expected;
    } cases[] = {
        {"exit code", sh("exit 3"), "", 3},
        {"ended by SIGTERM", sh("kill -TERM $$"), "", 15},
        {"missing program", {tmp.file("missing")}, "", 1},
        {"not executable", {tmp.file("plain.txt")}, "", 1},
        {"empty argument list", {}, "", 127},
        {"missing working folder", sh("exit 0"), tmp.file("nofolder"), 1},
        {"bare name is not searched", {"sh", "-c", "exit 0"}, tmp.path(), 1},
        {"relative to the working folder", {"./eng"}, tmp.path(), 5},
        {"bare name found in the working folder", {"eng"}, tmp.path(), 5},
    };
    for (const auto& c : cases) {
        Sink out;
        Process p(c.args, c.folder, out.reader(), out.reader(), true);
        // Even a program that cannot be started yields a valid id. The failure shows up later as
        // an exit status, not as an exception or a bad id here.
        ASSERT_GT(p.get_id(), 0) << c.name;
        EXPECT_EQ(waitExit(p, 5000), c.expected) << c.name;
        EXPECT_FALSE(p.write("x\n")) << c.name;  // input closed with the child
    }
}

TEST(Process, OutputArrivesWholeInChunksOfAtMostTheBufferSize)
{
    struct Case {
        const char* name;
        std::string script;
        std::size_t bytes;
        bool onStderr;
    } cases[] = {
        // Fits in the pipe: the child is gone before most of it has been read.
        {"small, child exits at once", "head -c 60000 /dev/zero", 60000, false},
        {"flood", "head -c 3000000 /dev/zero", 3000000, false},
        {"error stream", "head -c 50000 /dev/zero >&2", 50000, true},
    };
    for (const auto& c : cases) {
        Sink out, err;
        ProcessConfig config;
        config.read_buffer_size = 1000;
        Process p(sh(c.script), "", out.reader(), err.reader(), false, config);
        EXPECT_EQ(waitExit(p, 10000), 0) << c.name;
        Sink& got = c.onStderr ? err : out;
        EXPECT_EQ(got.get().size(), c.bytes) << c.name;
        EXPECT_LE(got.largestChunk(), 1000u) << c.name;
        // With at most 1000 bytes a callback, 60000 bytes need at least 60 callbacks and 3000000
        // need at least 3000. Short reads may make it more, hence the lower bound.
        EXPECT_GE(got.chunkCount(), c.bytes / 1000) << c.name;
    }
}

TEST(Process, ClosingStdinGivesTheChildEndOfFile)
{
    Sink out;
    Process p(Args{"/bin/cat"}, "", out.reader(), nullptr, true);
    EXPECT_TRUE(p.write("hello\n"));
    EXPECT_TRUE(out.waitFor("hello\n", 5000));
    p.close_stdin();
    EXPECT_EQ(waitExit(p, 5000), 0);
    EXPECT_FALSE(p.write("late\n"));
    // The child has ended by now, so this output is final and shows that the refused "late" line
    // was not delivered.
    EXPECT_EQ(out.get(), "hello\n");
}

TEST(Process, WritingToAChildThatClosedItsInputFailsWithoutSigpipe)
{
    DefaultSigpipe guard;
    Sink out;
    Process p(sh("exec 0<&-; echo ready; sleep 5"), "", out.reader(), nullptr, true);
    // The script closes its input before it prints "ready". Once that word is here the pipe has no
    // reader left, so the write below meets a broken pipe and not merely an unread one.
    ASSERT_TRUE(out.waitFor("ready", 5000));
    EXPECT_FALSE(p.write("uci\n"));
    EXPECT_FALSE(p.write(std::string(100000, 'x')));
    sigset_t pending;
    // An unblocked SIGPIPE would have ended the test program under the default action. This check
    // finds the other case, a signal that was blocked during the write and left pending.
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE));
    p.kill(true);
    EXPECT_EQ(waitExit(p, 5000), SIGTERM);

    // A child that is already gone but not yet collected.
    Process gone(Args{"/bin/true"}, "", nullptr, nullptr, true);
    // Watches /proc and does not ask for the status, so that the write below meets a child whose
    // status this test has not yet requested.
    ASSERT_TRUE(waitGone(gone.get_id(), 10000));
    EXPECT_FALSE(gone.write("quit\n"));
    EXPECT_EQ(waitExit(gone, 5000), 0);
}

namespace {

bool pipeSignalBlocked()
{
    // With a null new set, pthread_sigmask changes nothing and just reports the calling thread's
    // mask.
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, SIGPIPE) == 1;
}

bool pipeSignalPending()
{
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    return sigismember(&pending, SIGPIPE) == 1;
}

}  // namespace

TEST(Process, BrokenPipeLeavesTheWritersSignalMaskAndPendingSignalsAsTheyWere)
{
    DefaultSigpipe guard;
    Sink out;
    Process p(sh("exec 0<&-; echo ready; sleep 5"), "", out.reader(), nullptr, true);
    ASSERT_TRUE(out.waitFor("ready", 5000));

    // A thread that does not block SIGPIPE: it still does not afterwards.
    EXPECT_FALSE(p.write("uci\n"));
    EXPECT_FALSE(pipeSignalBlocked());

    // Threads that block SIGPIPE themselves, one with a SIGPIPE of its own
    // already pending: the write takes only the signal it raised.
    for (bool alreadyPending : {false, true}) {
        // Each start value is the opposite of what is expected, so a value the thread failed to
        // set makes the test fail.
        bool wrote = true, blocked = false, pending = !alreadyPending;
        // Signal masks belong to a thread, so blocking SIGPIPE in a short-lived one leaves the
        // test thread's mask alone. Joining at once keeps the captured locals valid.
        std::thread([&] {
            sigset_t pipeSet;
            sigemptyset(&pipeSet);
            sigaddset(&pipeSet, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipeSet, nullptr);
            // Standard signals do not queue: a second SIGPIPE merges with the one already pending
            // for this thread. The write therefore has to know what was pending beforehand to
            // leave it in place.
            if (alreadyPending) pthread_kill(pthread_self(), SIGPIPE);
            wrote = p.write("isready\n");
            blocked = pipeSignalBlocked();
            pending = pipeSignalPending();
            struct timespec zero = {0, 0};
            // The zero timeout makes this a poll: it takes a pending SIGPIPE and stops at the
            // first call that finds none and returns -1.
            while (sigtimedwait(&pipeSet, nullptr, &zero) > 0) {}
        }).join();
        EXPECT_FALSE(wrote) << alreadyPending;
        EXPECT_TRUE(blocked) << alreadyPending;
        EXPECT_EQ(pending, alreadyPending);
    }
    p.kill(true);
    EXPECT_EQ(waitExit(p, 5000), SIGTERM);
}

TEST(Process, ReaderThreadsWriteToOtherChildrenWithoutSigpipe)
{
    // The reader of one child writes on to two others, as an engine's reader
    // writes the next "go" to its opponent: one reads, one closed its input.
    DefaultSigpipe guard;
    Sink echoed, closedOut;
    Process echo(sh("while read l; do echo \"got $l\"; done"), "", echoed.reader(), nullptr, true);
    Process closed(sh("exec 0<&-; echo ready; sleep 5"), "", closedOut.reader(), nullptr, true);
    ASSERT_TRUE(closedOut.waitFor("ready", 5000));
    std::mutex m;
    std::vector<bool> results;
    // The pause of 0.1 s is meant to bring "one" and "two" in separate callbacks. Each callback
    // stores two results, the open child first, which gives true, false, true, false.
    Process source(
        sh("echo one; sleep 0.1; echo two"), "",
        [&](const char* bytes, std::size_t n) {
            const std::string text(bytes, n);
            std::lock_guard<std::mutex> lock(m);
            results.push_back(echo.write(text));
            results.push_back(closed.write(text));
        },
        nullptr, false);
    EXPECT_EQ(waitExit(source, 5000), 0);
    ASSERT_TRUE(echoed.waitFor("got two", 5000));
    EXPECT_EQ(echoed.get(), "got one\ngot two\n");
    {
        std::lock_guard<std::mutex> lock(m);
        EXPECT_EQ(results, (std::vector<bool>{true, false, true, false}));
    }
    EXPECT_FALSE(pipeSignalPending());
    echo.close_stdin();
    EXPECT_EQ(waitExit(echo, 5000), 0);
    closed.kill(true);
    EXPECT_EQ(waitExit(closed, 5000), SIGTERM);
}

TEST(Process, WriteToAChildThatNeverReadsIsBounded)
{
    ProcessConfig config;
    config.write_timeout_ms = 200;
    Process p(Args{"/bin/sleep", "30"}, "", nullptr, nullptr, true, config);
    auto start = Clock::now();
    // 1 << 20 is 1048576 bytes, far more than a pipe holds by default on Linux (65536). The write
    // has to block and can end only through the 200 ms limit; the 3 s below leave room for a busy
    // machine.
    EXPECT_FALSE(p.write(std::string(1 << 20, 'x')));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
    p.kill(true);
    EXPECT_EQ(waitExit(p, 5000), SIGTERM);
}

TEST(Process, WithoutOpenStdinWriteThrows)
{
    Process p(Args{"/bin/true"});
    // Writing without open_stdin is a mistake of the caller and throws, whereas a write to a pipe
    // closed later returns false. The text is compared word for word, so rewording the message
    // means changing this test.
    try {
        p.write("x");
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(),
                     "Can't write to an unopened stdin pipe. Please set open_stdin=true when "
                     "constructing the process.");
    }
    EXPECT_EQ(waitExit(p, 5000), 0);
}

TEST(Process, KillRightAfterStartReachesTheChild)
{
    // The signal races with the child's own start-up, so the attempt is repeated. Even rounds pass
    // true and expect SIGTERM, odd rounds pass false and expect SIGINT.
    for (int i = 0; i < 20; ++i) {
        Process p(Args{"/bin/sleep", "30"});
        p.kill(i % 2 == 0);
        EXPECT_EQ(waitExit(p, 5000), i % 2 == 0 ? SIGTERM : SIGINT);
        p.kill(true);  // after collection: nothing is sent, nothing breaks
    }
}

TEST(Process, KillingTheGroupEndsGrandchildren)
{
    Sink out;
    Process p(sh("sleep 30 & echo $!; sleep 30 & wait"), "", out.reader());
    // The newline shows that the number is complete. Without this wait, a partial chunk could turn
    // id 1234 into 12.
    ASSERT_TRUE(out.waitFor("\n", 5000));
    int grandchild = firstNumber(out.get());
    ASSERT_GT(grandchild, 0);
    EXPECT_FALSE(processGone(grandchild));
    p.kill(true);
    EXPECT_EQ(waitExit(p, 5000), SIGTERM);
    // The grandchild is not ours to collect. It may stay a zombie until its new parent reaps it,
    // hence a bounded wait that accepts zombies.
    EXPECT_TRUE(waitGone(grandchild, 3000));
}

TEST(Process, ChildIgnoringSigtermIsKilledAndReapedOnDestruction)
{
    int pid = 0;
    auto start = Clock::now();
    {
        Sink out;
        Process p(sh("trap '' TERM INT; echo ready; while :; do sleep 0.05; done"), "",
                  out.reader());
        pid = p.get_id();
        // "ready" is printed after the trap is set. A signal sent earlier could end the shell
        // before it ignores anything, and the test would no longer reach the destructor with a
        // living child.
        ASSERT_TRUE(out.waitFor("ready", 5000));
        p.kill(true);
        p.kill(false);
        // Still running after both signals, so the end seen below has to come from the destructor.
        EXPECT_FALSE(waitExit(p, 300).has_value());
    }
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    int raw = 0;
    EXPECT_EQ(waitpid(pid, &raw, WNOHANG), -1);  // reaped: no zombie left
    EXPECT_EQ(errno, ECHILD);
    EXPECT_TRUE(processGone(pid));
}

TEST(Process, StatusWaitsForAGrandchildHoldingTheOutput)
{
    Sink out;
    Process p(sh("(sleep 0.3; echo late) & exit 4"), "", out.reader());
    // The shell exits with 4 at once, while its background child keeps the output open for 0.3 s
    // more. A status given right at the exit would leave "late" out of the sink.
    EXPECT_EQ(waitExit(p, 5000), 4);
    EXPECT_EQ(out.get(), "late\n");
}

TEST(Process, LeftoverGrandchildrenDoNotBlockTheStatusForEver)
{
    // One stays in the group and ignores SIGTERM, one has left the group.
    ProcessConfig config;
    config.exit_drain_ms = 200;
    Sink out;
    auto start = Clock::now();
    Process p(sh("(trap '' TERM; exec sleep 30) & echo $!; setsid sleep 30 & echo $!; exit 0"),
              "", out.reader(), nullptr, false, config);
    // Both sleeps hold the output for 30 s, so without the 200 ms drain limit the status would be
    // held up that long. The one in the group ignores SIGTERM, so its end below needs a signal
    // that cannot be ignored.
    EXPECT_EQ(waitExit(p, 5000), 0);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(4));
    std::istringstream pids(out.get());
    int inGroup = 0, escaped = 0;
    pids >> inGroup >> escaped;
    ASSERT_GT(inGroup, 0);
    EXPECT_TRUE(waitGone(inGroup, 3000));
    if (escaped > 0) ::kill(escaped, SIGKILL);  // out of our reach by design
}

TEST(Process, DescriptorsAreNeitherLeakedNorInherited)
{
    QVG_REQUIRE_PROGRAM("ls", ls);
    {
        // The reader shared by all error streams keeps its wake-up pipe for
        // the program's life: open it before counting.
        Process warmUp(sh("exit 0"), "", nullptr, [](const char*, std::size_t) {});
        EXPECT_EQ(waitExit(warmUp, 5000), 0);
    }
    const int before = openDescriptors();
    // Three rounds make a small leak add up. Each round covers three ways to end: a normal exit, a
    // failed start and destruction while the child runs.
    for (int round = 0; round < 3; ++round) {
        {
            Sink out;
            Process p(sh("echo hi; exit 2"), "", out.reader(), out.reader(), true);
            EXPECT_EQ(waitExit(p, 5000), 2);
        }
        {
            Process p(Args{"/nonexistent/program"}, "", [](const char*, std::size_t) {},
                      [](const char*, std::size_t) {}, true);
            EXPECT_EQ(waitExit(p, 5000), 1);
        }
        {
            // Destroyed while running.
            Process p(Args{"/bin/sleep", "30"}, "", [](const char*, std::size_t) {}, nullptr,
                      true);
        }
    }
    EXPECT_EQ(openDescriptors(), before);

    // Descriptors of this program that are not close-on-exec.
    int low = fcntl(0, F_DUPFD, 100);
    // F_DUPFD takes the lowest free descriptor from the given number up and leaves close-on-exec
    // off. It fails when 9000 is beyond the limit of open files, so the checks on this descriptor
    // are skipped when it is negative.
    int high = fcntl(0, F_DUPFD, 9000);
    ASSERT_GE(low, 100);
    for (bool inherit : {false, true}) {
        Sink out;
        ProcessConfig config;
        config.inherit_descriptors = inherit;
        // /proc/self is resolved by ls, so the names it prints are the descriptors open in the
        // child, not in this program.
        Process p(Args{ls, "/proc/self/fd"}, "", out.reader(), nullptr, true, config);
        EXPECT_EQ(waitExit(p, 5000), 0);
        std::istringstream names(out.get());
        std::vector<int> fds;
        for (int fd; names >> fd;) fds.push_back(fd);
        auto has = [&](int fd) { return std::find(fds.begin(), fds.end(), fd) != fds.end(); };
        EXPECT_EQ(has(low), inherit) << out.get();
        if (!inherit) {
            if (high >= 0) {
                EXPECT_FALSE(has(high)) << out.get();
            }
            EXPECT_LE(fds.size(), 4u) << out.get();  // 0, 1, 2 and ls's own
        }
    }
    close(low);
    if (high >= 0) close(high);
}

TEST(Process, ConcurrentStartsKeepTheirPipesApart)
{
    // Each cat ends only if no other child holds its input open.
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &good] {
            for (int i = 0; i < 5; ++i) {
                Sink out;
                Process p(Args{"/bin/cat"}, "", out.reader(), nullptr, true);
                std::string line = "line " + std::to_string(t) + "." + std::to_string(i) + "\n";
                bool wrote = p.write(line);
                p.close_stdin();
                if (wrote && waitExit(p, 5000) == 0 && out.get() == line) ++good;
            }
        });
    }
    for (auto& th : threads) th.join();
    // 8 threads with 5 rounds each make 40.
    EXPECT_EQ(good.load(), 40);
}

TEST(Process, OtherFormsRunCommandsFunctionsAndEnvironments)
{
    qvgtest::TempDir tmp;
    {
        Sink out;
        Process p(std::string("echo \"$QVG_X\"; pwd"), tmp.path(),
                  Process::environment_type{{"QVG_X", "fine"}}, out.reader());
        EXPECT_EQ(waitExit(p, 5000), 0);
        // The temporary path may contain symbolic links. The shell gets no PWD in the environment
        // passed here, so it works out the real path, and the expected value must be the canonical
        // one.
        EXPECT_EQ(out.get(), "fine\n" + std::filesystem::canonical(tmp.path()).string() + "\n");
    }
    {
        Sink out;
        Process p(Args{"/usr/bin/env"}, "", Process::environment_type{{"A", "1"}, {"B", "x y"}},
                  out.reader());
        EXPECT_EQ(waitExit(p, 5000), 0);
        // The exact match shows that the given environment replaces the inherited one and is not
        // added to it.
        EXPECT_EQ(out.get(), "A=1\nB=x y\n");
    }
    {
        Sink out;
        Process p(std::string("exit 9"), "", out.reader());
        EXPECT_EQ(waitExit(p, 5000), 9);
    }
    {
        Sink out;
        // The function runs in the child. It leaves through _exit so that exit handlers and
        // buffers copied from the test program do not run or flush a second time; code 7 would
        // mean that the write failed.
        Process p(std::function<void()>([] {
                      if (::write(1, "fn", 2) == 2) _exit(6);
                      _exit(7);
                  }),
                  out.reader());
        EXPECT_EQ(waitExit(p, 5000), 6);
        EXPECT_EQ(out.get(), "fn");
    }
    {
        Process p(std::function<void()>([] {}));
        EXPECT_EQ(waitExit(p, 5000), 1);  // a function that returns
    }
}

TEST(Process, PipesHeldOutsideTheGroupStopTheReadersWithinTheBound)
{
    // A grandchild that left the group survives the kill and keeps the stream
    // open: the readers are told to stop instead.  It tells its id once it
    // has left, on the stream it holds.
    struct Case {
        const char* name;
        const char* redirect;
        bool idOnStderr;
        bool destroyWithoutCollecting;
    } cases[] = {
        {"output held", "2>/dev/null", false, false},
        {"error held", ">&2", true, false},
        {"both held", "", false, false},
        {"both held, destroyed while running", "", false, true},
    };
    for (const auto& c : cases) {
        ProcessConfig config;
        config.exit_drain_ms = 100;
        Sink out, err;
        int escaped = 0;
        auto start = Clock::now();
        {
            // The single quotes leave $$ to the inner shell, and exec keeps that id for the sleep,
            // so the printed number is the process to kill later. The redirect decides which
            // stream stays held: "2>/dev/null" leaves the output, ">&2" moves both to the error
            // stream.
            const std::string script = std::string("setsid sh -c 'echo $$; exec sleep 30' ") +
                                       c.redirect + " & " +
                                       (c.destroyWithoutCollecting ? "sleep 30" : "exit 0");
            Process p(sh(script), "", out.reader(), err.reader(), false, config);
            Sink& idSink = c.idOnStderr ? err : out;
            ASSERT_TRUE(idSink.waitFor("\n", 5000)) << c.name;
            escaped = firstNumber(idSink.get());
            // In the last case the status is not asked for: the destructor runs while the main
            // child still sleeps, and has to finish within the same 4 s.
            if (!c.destroyWithoutCollecting) {
                EXPECT_EQ(waitExit(p, 5000), 0) << c.name;
            }
        }
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(4)) << c.name;
        ASSERT_GT(escaped, 0) << c.name;
        EXPECT_FALSE(processGone(escaped)) << c.name;  // the stream really was held
        ::kill(escaped, SIGKILL);
    }
}

TEST(Process, BothStreamsFloodedAtOnceArriveWholeAndInOrder)
{
    // Neither stream may wait for the other to be read, and the two callbacks
    // never run at the same time.
    std::string lines, errLines;
    // Builds what seq prints. The plain text alone is 1988895 bytes, far more than a pipe holds,
    // so a child stalls if one of its streams is left unread.
    for (int i = 1; i <= 300000; ++i) {
        lines += std::to_string(i) + "\n";
        errLines += "e" + std::to_string(i) + "\n";
    }
    struct Case {
        const char* name;
        const char* script;
    } cases[] = {
        {"error first", "seq 1 300000 | sed 's/^/e/' >&2; seq 1 300000"},
        {"output first", "seq 1 300000; seq 1 300000 | sed 's/^/e/' >&2"},
        {"both at once", "seq 1 300000 | sed 's/^/e/' >&2 & seq 1 300000; wait"},
    };
    for (const auto& c : cases) {
        std::atomic<int> inside{0};
        std::atomic<bool> overlapped{false};
        std::string out, err;
        auto collect = [&](std::string& into) {
            return [&](const char* bytes, std::size_t n) {
                // fetch_add returns the count before the increment, so anything but 0 means the
                // other callback is inside at this moment. The yield below widens that window, and
                // the plain strings need no lock as long as the callbacks do not overlap.
                if (inside.fetch_add(1) != 0) overlapped = true;
                into.append(bytes, n);
                std::this_thread::yield();
                inside.fetch_sub(1);
            };
        };
        ProcessConfig config;
        config.read_buffer_size = 4096;
        Process p(sh(c.script), "", collect(out), collect(err), false, config);
        EXPECT_EQ(waitExit(p, 20000), 0) << c.name;
        // Compared inside EXPECT_TRUE so that a failure prints the sizes and not megabytes of
        // text.
        EXPECT_TRUE(out == lines) << c.name << ": " << out.size() << " bytes";
        EXPECT_TRUE(err == errLines) << c.name << ": " << err.size() << " bytes";
        EXPECT_FALSE(overlapped) << c.name;
    }
}

TEST(Process, ErrorStreamsOfManyProcessesStayApart)
{
    // All error streams share one reader: each still gets its own bytes, all
    // of them, in order, also when another process's stream stays open.
    Sink quiet;
    // This child keeps its error stream open and idle during the whole test, so the shared reader
    // has to serve the others without waiting for it to end.
    Process holder(sh("echo started >&2; sleep 30"), "", nullptr, quiet.reader());
    ASSERT_TRUE(quiet.waitFor("started", 5000));
    constexpr int kProcesses = 6;
    std::vector<std::string> expected(kProcesses);
    std::vector<std::unique_ptr<Sink>> sinks;
    std::vector<std::unique_ptr<Process>> processes;
    for (int i = 0; i < kProcesses; ++i) {
        for (int line = 1; line <= 20000; ++line)
            expected[i] += std::to_string(i) + ":" + std::to_string(line) + "\n";
        // Each sink is allocated on its own because its callback holds its address, which must not
        // change when the vector grows.
        sinks.push_back(std::make_unique<Sink>());
        const std::string script = "seq 1 20000 | sed 's/^/" + std::to_string(i) + ":/' >&2";
        processes.push_back(std::make_unique<Process>(sh(script), "", nullptr,
                                                      sinks.back()->reader()));
    }
    for (int i = 0; i < kProcesses; ++i) {
        EXPECT_EQ(waitExit(*processes[i], 10000), 0) << i;
        EXPECT_TRUE(sinks[i]->get() == expected[i]) << i << ": " << sinks[i]->get().size();
    }
    holder.kill(true);
    EXPECT_EQ(waitExit(holder, 5000), SIGTERM);
}

TEST(Process, DataLeftInThePipeAfterTheChildEndedIsStillRead)
{
    // The first chunk's callback holds its reader until the child is gone, so
    // the rest waits in a pipe whose writer has hung up.
    for (bool onStderr : {false, true}) {
        std::atomic<int> pid{0};
        std::string got;
        bool sawChildGone = false;
        auto reader = [&](const char* bytes, std::size_t n) {
            // Only the first chunk waits. It takes at most 1000 of the 50000 bytes, and the
            // remainder fits in a default Linux pipe of 65536, so the child can finish without
            // being read.
            if (got.empty()) {
                auto deadline = Clock::now() + std::chrono::seconds(5);
                while (pid.load() <= 0 && Clock::now() < deadline) std::this_thread::yield();
                sawChildGone = waitGone(pid.load(), 5000);
            }
            got.append(bytes, n);
        };
        ProcessConfig config;
        config.read_buffer_size = 1000;
        const Args args = sh(onStderr ? "head -c 50000 /dev/zero >&2" : "head -c 50000 /dev/zero");
        std::unique_ptr<Process> p;
        if (onStderr) {
            p.reset(new Process(args, "", [](const char*, std::size_t) {}, reader, false, config));
        } else {
            p.reset(new Process(args, "", reader, nullptr, false, config));
        }
        // The reader may already be in its first callback when the constructor returns. It spins
        // there until this store gives it an id to watch.
        pid = p->get_id();
        EXPECT_EQ(waitExit(*p, 10000), 0) << onStderr;
        EXPECT_TRUE(sawChildGone) << onStderr;
        EXPECT_EQ(got.size(), 50000u) << onStderr;
    }
}

TEST(Process, OutputIsHandedOnWholeWhenTheReadersFallBehindTheDrainBound)
{
    // A reader that is merely behind (a busy machine) must not lose what the
    // child wrote before its end: the bound only stops waiting for more.
    const std::string text = "one two\nthree\nno end";
    ProcessConfig config;
    config.exit_drain_ms = 0;
    // The text is 20 bytes long, so it takes at least five callbacks of up to 4 bytes. Most of it
    // is still unread when the first callback blocks, and the drain time of 0 has long run out.
    config.read_buffer_size = 4;
    {
        // Its own reader: the first chunk's callback returns only when the
        // reader is told to stop, which breaks the wait with a signal.
        std::string got;
        auto reader = [&](const char* bytes, std::size_t n) {
            const bool first = got.empty();
            got.append(bytes, n);
            if (first) ::poll(nullptr, 0, 10000);
        };
        Process p(sh("printf 'one two\\nthree\\nno end'"), "", reader, nullptr, false, config);
        EXPECT_EQ(waitExit(p, 20000), 0);
        EXPECT_EQ(got, text);
    }
    {
        // The reader shared by all error streams, held by another program's callback.
        std::mutex gateMutex;
        std::condition_variable gateCv;
        bool holding = false, open = false;
        auto holdingReader = [&](const char*, std::size_t) {
            std::unique_lock<std::mutex> lock(gateMutex);
            // Later chunks pass straight through; only the first callback holds the reader.
            if (holding) return;
            holding = true;
            gateCv.notify_all();
            gateCv.wait_for(lock, std::chrono::seconds(20), [&] { return open; });
        };
        Process holder(sh("printf x >&2; exec sleep 30"), "", nullptr, holdingReader, false);
        {
            // The second process must not start before the shared reader is really stuck, or its
            // text would be read in the ordinary way and the test would prove nothing.
            std::unique_lock<std::mutex> lock(gateMutex);
            ASSERT_TRUE(gateCv.wait_for(lock, std::chrono::seconds(10), [&] { return holding; }));
        }
        Sink err;
        Process p(sh("printf 'one two\\nthree\\nno end' >&2"), "", nullptr, err.reader(), false, config);
        // The gate is opened further down, so the status and the whole text have to arrive while
        // the other callback still occupies the shared reader.
        EXPECT_EQ(waitExit(p, 20000), 0);
        EXPECT_EQ(err.get(), text);
        {
            std::lock_guard<std::mutex> lock(gateMutex);
            open = true;
        }
        gateCv.notify_all();
        holder.kill(true);
        EXPECT_EQ(waitExit(holder, 5000), SIGTERM);
    }
}

namespace {

// Whether the thread of this program sleeps in the kernel.
bool threadSleeps(pid_t thread)
{
    // If the thread no longer exists the file cannot be read, the text stays empty and the answer
    // is false.
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto end = text.rfind(')');
    return end != std::string::npos && end + 2 < text.size() && text[end + 2] == 'S';
}

}  // namespace

TEST(Process, ReadersYieldToTheChildWhileReadingAndGiveTheirThreadBackAsItWas)
{
    std::atomic<int> readerPolicy{-1};
    std::atomic<pid_t> readerThread{0};
    auto reader = [&](const char*, std::size_t) {
        readerPolicy = sched_getscheduler(0);
        // /proc/self/task names threads by their kernel id, which pthread_self does not give.
        readerThread = static_cast<pid_t>(syscall(SYS_gettid));
    };
    {
        Process p(sh("echo line"), "", reader, nullptr, false);
        EXPECT_EQ(waitExit(p, 10000), 0);
    }
    // On Linux, SCHED_BATCH marks a thread as busy with computing and puts it at a slight
    // disadvantage when it wakes, which lets the child run on. The start value -1 would show here
    // if the callback had not run.
    EXPECT_EQ(readerPolicy.load(), SCHED_BATCH);
    ASSERT_NE(readerThread.load(), 0);

    // The parked reader thread serves later work, which must run as usual.
    // Parked threads are handed out last parked first, and threads of earlier
    // work may park after the reader: works that keep their threads take them
    // one after the other until the reader's comes, each once the reader
    // sleeps (parked, or about to park).
    std::mutex holdMutex;
    std::condition_variable holdCv;
    bool release = false;
    struct Held {
        std::atomic<int> policy{-1};
        std::atomic<pid_t> thread{0};
    };
    std::vector<std::unique_ptr<Held>> held;
    std::vector<TinyProcessLib::PooledThread> works;
    bool reused = false;
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto inTime = [&bound] { return std::chrono::steady_clock::now() < bound; };
    // Three things end the search: the reader's thread turned up, 200 works were started, or 30 s
    // have passed.
    while (!reused && held.size() < 200 && inTime()) {
        while (!threadSleeps(readerThread) && inTime()) std::this_thread::yield();
        held.push_back(std::make_unique<Held>());
        Held* h = held.back().get();
        // The work stays blocked until the release, so its thread cannot return to the pool and
        // the next work has to get a different one.
        works.emplace_back([h, &holdMutex, &holdCv, &release] {
            h->policy = sched_getscheduler(0);
            h->thread = static_cast<pid_t>(syscall(SYS_gettid));
            std::unique_lock<std::mutex> lock(holdMutex);
            holdCv.wait(lock, [&release] { return release; });
        });
        while (h->thread == 0 && inTime()) std::this_thread::yield();
        reused = h->thread == readerThread;
    }
    {
        // The flag is changed under the mutex, so a work that has just tested it cannot miss the
        // notification. This has to come before the joins, which would otherwise wait for ever.
        std::lock_guard<std::mutex> lock(holdMutex);
        release = true;
    }
    holdCv.notify_all();
    for (auto& work : works) work.join();
    // Checks every work and not just the last, as other threads handed out here may have served as
    // readers in earlier tests.
    for (size_t i = 0; i < held.size(); ++i) EXPECT_EQ(held[i]->policy.load(), SCHED_OTHER) << i;
    EXPECT_TRUE(reused) << "after " << held.size() << " threads";
}

TEST(Process, ProgramsAndThreadsStartedByAReaderGetTheUsualPolicy)
{
    // What a reader's callback starts (the next engine, a thread of the pool)
    // must not inherit the reader's policy.
    Sink child;
    std::unique_ptr<Process> started;
    std::atomic<int> threadPolicy{-1};
    std::atomic<bool> done{false};
    auto reader = [&](const char*, std::size_t) {
        // exchange returns the old value, so just the first chunk starts anything, even if the
        // line comes in pieces.
        if (done.exchange(true)) return;
        // Field 41 of the stat line is the scheduling policy. Cutting at blanks works because the
        // shell's own name contains none, and $$ makes it the policy of the shell that was
        // started.
        started.reset(new Process(sh("cut -d' ' -f41 /proc/$$/stat"), "", child.reader(), nullptr, false));
        TinyProcessLib::PooledThread work([&] { threadPolicy = sched_getscheduler(0); });
        // Joining inside the callback keeps the captured locals valid and stores the policy before
        // the callback returns, so the test can read it once the first child's status is in.
        work.join();
    };
    {
        Process p(sh("echo line"), "", reader, nullptr, false);
        EXPECT_EQ(waitExit(p, 10000), 0);
    }
    ASSERT_TRUE(started);
    EXPECT_EQ(waitExit(*started, 10000), 0);
    EXPECT_EQ(child.get(), std::to_string(SCHED_OTHER) + "\n");
    EXPECT_EQ(threadPolicy.load(), SCHED_OTHER);
}
