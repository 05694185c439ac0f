/*
 * Spawns /bin/sleep from a process that ignores and blocks SIGINT, SIGTERM and SIGPIPE, and checks
 * that the child starts with neither state. A scoped guard makes the parent deaf before the spawn
 * and restores it afterwards. The child's masks are read from Linux's /proc once its exec is done,
 * and then a kill, forced or not, has to end it.
 */
#include "engine/process/process.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <unistd.h>

#include "common/testdata.h"

using TinyProcessLib::Process;
using Clock = std::chrono::steady_clock;

namespace {

// Polls instead of blocking, so a child that outlives the bound yields nullopt, which equals no
// expected status.
std::optional<int> waitSpawnExit(Process& p, int ms)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    int status = 0;
    while (Clock::now() < deadline) {
        if (p.try_get_exit_status(status)) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
}

// A signal mask line ("SigBlk:", "SigIgn:") of /proc/<pid>/status.
unsigned long long statusMask(int pid, const std::string& key)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.compare(0, key.size(), key) != 0) continue;
        return std::stoull(line.substr(key.size()), nullptr, 16);
    }
    // With no line found all bits are set, so the checks for absent signals fail instead of
    // passing without data.
    return ~0ULL;
}

// Signal n is bit n - 1: SIGTERM, 15, is bit 14, mask 0x4000.
bool hasSignal(unsigned long long mask, int sig) { return (mask >> (sig - 1)) & 1ULL; }

// This program ignores and blocks the stop signals and SIGPIPE while it lives.
class DeafParent {
public:
    // Ignored signals and the blocked mask both survive exec, whereas handlers are reset to
    // default.
    DeafParent()
    {
        sigset_t set;
        sigemptyset(&set);
        for (int i = 0; i < 3; ++i) {
            old[i] = std::signal(kSignals[i], SIG_IGN);
            sigaddset(&set, kSignals[i]);
        }
        pthread_sigmask(SIG_BLOCK, &set, &oldMask);
    }
    ~DeafParent()
    {
        // Unblocking comes first: a signal still pending is discarded while ignored, but would
        // reach the old disposition if that were back already.
        pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
        for (int i = 0; i < 3; ++i) std::signal(kSignals[i], old[i]);
    }

    static constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGPIPE};

private:
    void (*old[3])(int);
    sigset_t oldMask;
};

}  // namespace

TEST(ProcessSpawn, ChildHearsStopSignalsTheParentIgnores)
{
    DeafParent deaf;
    for (bool force : {true, false}) {
        Process p(std::vector<std::string>{"/bin/sleep", "30"});
        const int pid = p.get_id();
        ASSERT_GT(pid, 0);
        // Its own group leader as soon as the start returns.
        EXPECT_EQ(getpgid(pid), pid);
        // /bin/sleep is running, not a child still on its way to exec.
        auto deadline = Clock::now() + std::chrono::seconds(3);
        std::string exe;
        while (Clock::now() < deadline) {
            char buf[256];
            ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), buf,
                                 sizeof buf - 1);
            // readlink writes no terminator, so its returned length bounds the string.
            exe = n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
            if (exe.find("sleep") != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_NE(exe.find("sleep"), std::string::npos) << exe;
        const unsigned long long blocked = statusMask(pid, "SigBlk:");
        const unsigned long long ignored = statusMask(pid, "SigIgn:");
        for (int sig : DeafParent::kSignals) {
            EXPECT_FALSE(hasSignal(blocked, sig)) << sig;
            EXPECT_FALSE(hasSignal(ignored, sig)) << sig;
        }
        p.kill(force);
        // The 5 s bound is far below the 30 s sleep, so only the signal can end the child in time.
        EXPECT_EQ(waitSpawnExit(p, 5000), force ? SIGTERM : SIGINT);
    }
}
