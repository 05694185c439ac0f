#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "core/base/wakesignal.h"

using namespace std::chrono_literals;

namespace {

// Waits (bounded) until flag is set.
bool waitForFlag(const std::atomic<bool>& flag)
{
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!flag.load()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

}  // namespace

// A sleeper that read the counter before a move never sleeps through it,
// whether the move comes before its sleep or during it.
TEST(WakeSignal, AMoveEndsTheWaitOfWhoeverSawTheOldValue)
{
    struct Case {
        const char* what;
        bool untilLater;   // waitUntil with a far time, or wait without one
        bool moveFirst;    // the move comes before the sleeper goes to sleep
    };
    const Case cases[] = {
        {"wait, moved before", false, true},
        {"wait, moved while asleep", false, false},
        {"waitUntil, moved before", true, true},
        {"waitUntil, moved while asleep", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WakeSignal signal;
        const uint32_t seen = signal.value();
        if (c.moveFirst) signal.notifyAll();
        std::atomic<bool> asleep{false}, woken{false};
        std::thread sleeper([&] {
            asleep = true;
            // Spurious returns are allowed: only a move ends the loop.
            while (signal.value() == seen) {
                if (c.untilLater) {
                    signal.waitUntil(seen, WakeSignal::Clock::now() + 1h);
                } else {
                    signal.wait(seen);
                }
            }
            woken = true;
        });
        ASSERT_TRUE(waitForFlag(asleep));
        if (!c.moveFirst) {
            std::this_thread::sleep_for(5ms);
            signal.notifyAll();
        }
        const bool ok = waitForFlag(woken);
        if (!ok) signal.notifyAll();   // lets the thread end before failing
        sleeper.join();
        EXPECT_TRUE(ok);
        EXPECT_NE(signal.value(), seen);
    }
}

TEST(WakeSignal, APastTimeReturnsAtOnce)
{
    WakeSignal signal;
    const auto start = WakeSignal::Clock::now();
    signal.waitUntil(signal.value(), start - 1s);
    signal.waitUntil(signal.value(), WakeSignal::Clock::time_point());
    EXPECT_LT(WakeSignal::Clock::now() - start, 5s);
}
