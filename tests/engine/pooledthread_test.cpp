#include "engine/process/pooledthread.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <pthread.h>
#include <unistd.h>

#include <gtest/gtest.h>

using TinyProcessLib::PooledThread;
using Clock = std::chrono::steady_clock;

namespace {

// A count that works wait for, with a bound.
class Latch {
public:
    void arrive()
    {
        std::lock_guard<std::mutex> lock(m);
        ++count;
        cv.notify_all();
    }
    bool waitFor(int n, int ms)
    {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return count >= n; });
    }

private:
    std::mutex m;
    std::condition_variable cv;
    int count = 0;
};

// A signal caught without SA_RESTART, so a blocking read returns EINTR.
int testSignal()
{
    static const int sig = [] {
        const int s = SIGRTMIN + 3;
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = [](int) {};
        sigemptyset(&action.sa_mask);
        sigaction(s, &action, nullptr);
        return s;
    }();
    return sig;
}

// Blocks in reads of the pipe until it yields a byte or ends, counting the interruptions.
void readUntilByte(int fd, std::atomic<int>& interrupted, bool stopOnInterrupt)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, testSignal());
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    char c;
    for (;;) {
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) {
            ++interrupted;
            if (stopOnInterrupt) return;
            continue;
        }
        return;
    }
}

}  // namespace

TEST(PooledThread, JoinReturnsOnceTheWorkAndWhatItHeldAreGone)
{
    auto held = std::make_shared<int>(7);
    std::atomic<bool> finished{false};
    PooledThread t([held, &finished] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        finished = true;
    });
    EXPECT_TRUE(t.joinable());
    t.join();
    EXPECT_FALSE(t.joinable());
    EXPECT_TRUE(finished);
    EXPECT_EQ(held.use_count(), 1);
    t.join();   // an empty handle has nothing to wait for
}

TEST(PooledThread, WorksRunAtOnceEachOnAThreadOfItsOwn)
{
    // More works than threads are kept parked, all waiting for each other:
    // none may wait for another's thread.
    constexpr int count = 80;
    Latch started, release;
    std::mutex idsMutex;
    std::set<pthread_t> ids;
    std::vector<PooledThread> threads;
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([&] {
            {
                std::lock_guard<std::mutex> lock(idsMutex);
                ids.insert(pthread_self());
            }
            started.arrive();
            release.waitFor(1, 10000);
        });
    }
    EXPECT_TRUE(started.waitFor(count, 10000));
    release.arrive();
    for (auto& t : threads) t.join();
    EXPECT_EQ(ids.size(), static_cast<size_t>(count));
}

TEST(PooledThread, AnEndedWorksThreadServesTheNextOne)
{
    std::set<pthread_t> seen;
    bool reused = false;
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!reused && Clock::now() < deadline) {
        pthread_t id{};
        PooledThread t([&id] { id = pthread_self(); });
        t.join();
        reused = !seen.insert(id).second;
        // The worker parks itself just after the work's end is told.
        if (!reused) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(reused);
}

TEST(PooledThread, DetachedWorkRunsToItsEnd)
{
    auto done = std::make_shared<Latch>();
    {
        PooledThread t([done] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            done->arrive();
        });
        t.detach();
        EXPECT_FALSE(t.joinable());
    }
    EXPECT_TRUE(done->waitFor(1, 5000));
}

TEST(PooledThread, SignalsReachTheRunningWorkOnlyNeverTheThreadsNextWork)
{
    int first[2], second[2];
    ASSERT_EQ(::pipe(first), 0);
    ASSERT_EQ(::pipe(second), 0);
    testSignal();

    std::atomic<int> firstInterrupted{0};
    Latch firstRunning;
    PooledThread a([&] {
        firstRunning.arrive();
        readUntilByte(first[0], firstInterrupted, true);
    });
    ASSERT_TRUE(firstRunning.waitFor(1, 5000));
    // A signal landing before the read begins is lost: repeat, with a bound.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (firstInterrupted == 0 && Clock::now() < deadline) {
        a.signal(testSignal());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(firstInterrupted, 1);
    PooledThread ended = std::move(a);   // the handle moves with the work
    EXPECT_FALSE(a.joinable());

    // Its thread, free again, very likely serves the next works: they hear
    // nothing sent to the ended work, which is never joined until the end.
    for (int round = 0; round < 5; ++round) {
        std::atomic<int> interrupted{0};
        Latch running;
        PooledThread b([&] {
            running.arrive();
            readUntilByte(second[0], interrupted, false);
        });
        ASSERT_TRUE(running.waitFor(1, 5000));
        for (int i = 0; i < 5; ++i) {
            ended.signal(testSignal());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_EQ(::write(second[1], "x", 1), 1);
        b.join();
        EXPECT_EQ(interrupted, 0) << "round " << round;
    }
    ended.join();
    for (int fd : {first[0], first[1], second[0], second[1]}) ::close(fd);
}
