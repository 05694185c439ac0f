// The wait for an engine's child: it ends with the child, and a hard kill
// asked for before or during the wait ends a child that would run on.
#include <gtest/gtest.h>

#include <csignal>
#include <future>
#include <thread>

#include "engine/process/process.h"
#include "engine/process/processreaper.h"

using quorvel::ProcessReaper;
using TinyProcessLib::Process;

namespace {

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
    auto done = std::async(std::launch::async, [&] { reaper.wait(process); });
    reaper.killHard();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(process.get_exit_status(), SIGKILL);
}
