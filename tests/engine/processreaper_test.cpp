// The wait for an engine's child: it ends with the child, and a hard kill
// asked for before or during the wait ends a child that would run on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

#include "engine/process/process.h"
#include "engine/process/processreaper.h"

using quorvel::ProcessReaper;
using TinyProcessLib::Process;

namespace {

// Whether the thread sleeps in the kernel: the reaper's first sleep is its
// poll for the child, after any kill it found asked for.
bool sleeping(pid_t thread)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto end = text.rfind(')');
    return end != std::string::npos && end + 2 < text.size() && text[end + 2] == 'S';
}

// Runs the reaper's wait on a thread of its own; false when it has not
// returned within the bound.
bool waitsOut(ProcessReaper& reaper, Process& process, std::chrono::seconds bound = std::chrono::seconds(20))
{
    auto done = std::async(std::launch::async, [&] { reaper.wait(process); });
    return done.wait_for(bound) == std::future_status::ready;
}

}  // namespace

TEST(ProcessReaper, ReturnsWhenTheChildEnds)
{
    Process process(std::vector<std::string>{"/bin/sh", "-c", "exit 3"});
    ASSERT_GT(process.get_id(), 0);
    ProcessReaper reaper;
    ASSERT_TRUE(waitsOut(reaper, process));
    int status = -1;
    EXPECT_TRUE(process.try_get_exit_status(status));
    EXPECT_EQ(status, 3);
}

TEST(ProcessReaper, NothingToWaitForWithoutAChild)
{
    Process process(std::vector<std::string>{"/nonexistent/program"});
    ProcessReaper reaper;
    EXPECT_TRUE(waitsOut(reaper, process));
}

TEST(ProcessReaper, KillAskedBeforeTheWaitIsCarriedOut)
{
    Process process(std::vector<std::string>{"/bin/sleep", "60"});
    ASSERT_GT(process.get_id(), 0);
    ProcessReaper reaper;
    reaper.expect();
    reaper.killHard();
    ASSERT_TRUE(waitsOut(reaper, process));
    EXPECT_EQ(process.get_exit_status(), SIGKILL);
}

TEST(ProcessReaper, KillFromAnotherThreadEndsTheWait)
{
    // A child that ignores the polite signals.
    Process process(std::vector<std::string>{"/bin/sh", "-c", "trap '' INT TERM; sleep 60"});
    ASSERT_GT(process.get_id(), 0);
    ProcessReaper reaper;
    reaper.expect();
    auto done = std::async(std::launch::async, [&] { reaper.wait(process); });
    reaper.killHard();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(process.get_exit_status(), SIGKILL);
}

TEST(ProcessReaper, KillAskedAfterTheChildWasReapedNeverReachesTheNextOne)
{
    ProcessReaper reaper;
    // An engine that exits at once, and a kill that comes too late for it.
    reaper.expect();
    Process gone(std::vector<std::string>{"/bin/true"});
    ASSERT_GT(gone.get_id(), 0);
    ASSERT_TRUE(waitsOut(reaper, gone));
    reaper.killHard();

    // The next engine ends only when told to.
    reaper.expect();
    Process next(std::vector<std::string>{"/bin/sh", "-c", "read line; exit 3"}, "", nullptr, nullptr, true);
    ASSERT_GT(next.get_id(), 0);
    std::atomic<pid_t> waiter{0};
    auto done = std::async(std::launch::async, [&] {
        waiter = static_cast<pid_t>(::syscall(SYS_gettid));
        reaper.wait(next);
    });
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((waiter == 0 || !sleeping(waiter)) && std::chrono::steady_clock::now() < bound) std::this_thread::yield();
    ASSERT_TRUE(next.write("go\n"));
    ASSERT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(next.get_exit_status(), 3);
}
