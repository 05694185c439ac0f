#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/ticktimer.h"

using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

// Waits (bounded) until pred holds.
template <typename Pred>
bool waitFor(Pred pred, milliseconds limit = 3000ms)
{
    const auto end = steady_clock::now() + limit;
    while (!pred()) {
        if (steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class Worker : public quorvel::Tickable {
public:
    std::atomic<int> works{0};
    std::atomic<bool> inside{false};
    std::mutex m;
    std::condition_variable cv;
    bool release = false;

    void tickWork() override
    {
        ++works;
        inside = true;
        std::unique_lock<std::mutex> lock(m);
        cv.wait_for(lock, 3s, [this] { return release; });
        inside = false;
    }
    void letGo()
    {
        {
            std::lock_guard<std::mutex> lock(m);
            release = true;
        }
        cv.notify_all();
    }
};

}  // namespace

TEST(Tickable, BusyOwnerSkipsTick)
{
    Worker w;
    std::thread first([&w] { w.tick(); });
    ASSERT_TRUE(waitFor([&w] { return w.inside.load(); }));

    // The previous tickWork is still running: these return at once.
    const auto start = steady_clock::now();
    w.tick();
    w.tick();
    EXPECT_LT(steady_clock::now() - start, 500ms);
    EXPECT_EQ(w.works.load(), 1);
    EXPECT_EQ(w.tickCounter.load(), 3);

    w.letGo();
    first.join();
    w.tick();   // not busy any more
    EXPECT_EQ(w.works.load(), 2);
    EXPECT_EQ(w.tickCounter.load(), 4);
}

TEST(TickTimer, OneShotRunsOnceAndFreesItsId)
{
    TickTimer timer;
    std::atomic<int> runs{0};
    const size_t id = timer.add(steady_clock::now(), [&runs](size_t) { ++runs; }, 0us);
    ASSERT_TRUE(waitFor([&runs] { return runs.load() == 1; }));
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(runs.load(), 1);

    std::atomic<int> other{0};
    const size_t next = timer.add(steady_clock::now() + 1h, [&other](size_t) { ++other; }, 0us);
    EXPECT_EQ(next, id);
    EXPECT_TRUE(timer.remove(next));
    EXPECT_FALSE(timer.remove(1));     // equal to the number of events
    EXPECT_FALSE(timer.remove(12345));
}

TEST(TickTimer, LateHandlerCatchesUpOnTheGrid)
{
    TickTimer timer;
    std::mutex m;
    std::vector<steady_clock::time_point> calls;
    // A long period, so a busy machine that holds the worker back for a
    // while moves no run off its slot: only the lower bounds are exact.
    constexpr auto period = 250ms;
    const auto first = steady_clock::now() + 10ms;
    std::atomic<int> count{0};
    timer.add(first, [&](size_t) {
        const int n = ++count;
        {
            std::lock_guard<std::mutex> lock(m);
            calls.push_back(steady_clock::now());
        }
        if (n == 1) std::this_thread::sleep_for(3 * period + period / 2);
    }, duration_cast<microseconds>(period));
    ASSERT_TRUE(waitFor([&count] { return count.load() >= 8; }, 20s));

    std::lock_guard<std::mutex> lock(m);
    // Runs 2-4 were due during the slow first run and follow back to back,
    // not a period apart.
    EXPECT_LT(calls[3] - calls[1], period);
    // Afterwards the runs are on the grid of the first due time.
    for (size_t i = 5; i < 8; ++i) {
        EXPECT_GE(calls[i], first + i * period);
        EXPECT_LT(calls[i], first + i * period + period);
    }
}

TEST(TickTimer, EqualDueTimesRunInAddOrder)
{
    TickTimer timer;
    std::mutex m;
    std::vector<int> order;
    const auto due = steady_clock::now() + 20ms;
    for (int i = 0; i < 4; ++i) {
        timer.add(due, [&, i](size_t) {
            std::lock_guard<std::mutex> lock(m);
            order.push_back(i);
        }, 0us);
    }
    ASSERT_TRUE(waitFor([&] { std::lock_guard<std::mutex> lock(m); return order.size() == 4; }));
    std::lock_guard<std::mutex> lock(m);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

TEST(TickTimer, EarlierEventAddedWhileAsleepRunsFirst)
{
    TickTimer timer;
    std::atomic<int> later{0}, sooner{0};
    timer.add(steady_clock::now() + 1h, [&later](size_t) { ++later; }, 0us);
    // The worker is asleep until the hour is up; the new event wakes it.
    std::this_thread::sleep_for(5ms);
    timer.add(steady_clock::now() + 5ms, [&sooner](size_t) { ++sooner; }, 0us);
    ASSERT_TRUE(waitFor([&sooner] { return sooner.load() == 1; }));
    EXPECT_EQ(later.load(), 0);
}

TEST(TickTimer, RemoveFromInsideHandler)
{
    TickTimer timer;
    std::atomic<int> runs{0};
    std::atomic<bool> removed{false};
    size_t id = 0;
    std::atomic<bool> idSet{false};
    id = timer.add(steady_clock::now(), [&](size_t self) {
        while (!idSet) std::this_thread::yield();
        ++runs;
        removed = timer.remove(self);
        // Growing the event table while this handler runs must not harm it.
        for (int i = 0; i < 64; ++i) timer.add(steady_clock::now() + 1h, [](size_t) {}, 1000us);
    }, 1000us);
    idSet = true;
    ASSERT_TRUE(waitFor([&removed] { return removed.load(); }));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(runs.load(), 1);

    // The id was freed by the worker after the handler returned.
    ASSERT_TRUE(waitFor([&] {
        const size_t next = timer.add(steady_clock::now() + 1h, [](size_t) {}, 0us);
        const bool reused = next == id;
        timer.remove(next);
        return reused;
    }));
}

TEST(TickTimer, DestructorWaitsForRunningHandler)
{
    std::atomic<bool> started{false}, finished{false};
    std::atomic<int> afterwards{0};
    {
        TickTimer timer;
        timer.add(steady_clock::now(), [&](size_t) {
            started = true;
            std::this_thread::sleep_for(50ms);
            finished = true;
        }, 0us);
        timer.add(steady_clock::now() + 30ms, [&](size_t) { ++afterwards; }, 0us);
        ASSERT_TRUE(waitFor([&started] { return started.load(); }));
    }
    EXPECT_TRUE(finished.load());
    EXPECT_EQ(afterwards.load(), 0);
}

TEST(TickTimer, TicksAnOwnerPeriodically)
{
    struct Counter : quorvel::Tickable {
        std::atomic<int> works{0};
        void tickWork() override { ++works; }
    } owner;
    TickTimer timer;
    const size_t id = timer.add(steady_clock::now() + 5ms, [&owner](size_t) { owner.tick(); }, 5000us);
    ASSERT_TRUE(waitFor([&owner] { return owner.works.load() >= 5; }));
    EXPECT_TRUE(timer.remove(id));
    const int seen = owner.works.load();
    std::this_thread::sleep_for(30ms);
    EXPECT_LE(owner.works.load(), seen + 1);
}
