#pragma once
// A counter one thread sleeps on until another moves it, or until a time:
// the timer's worker sleeps on it once per period.  Unlike a condition
// variable it takes no mutex back on waking, and with glibc that mutex comes
// back marked as contended, so its next unlock is a system call of its own.
#include <atomic>
#include <chrono>
#include <cstdint>

#if !defined(__linux__)
#include <condition_variable>
#include <mutex>
#endif

class WakeSignal {
public:
    using Clock = std::chrono::steady_clock;

    // Read before deciding to sleep; a move after the read ends the wait.
    uint32_t value() const { return counter.load(std::memory_order_acquire); }
    // Returns when the counter is no longer seen, at due (at once when past),
    // or spuriously: the caller looks at its state again in any case.
    void waitUntil(uint32_t seen, const Clock::time_point& due);
    void wait(uint32_t seen);
    // Moves the counter and wakes every sleeper.
    void notifyAll();

private:
    std::atomic<uint32_t> counter{0};
#if !defined(__linux__)
    std::mutex mutex;
    std::condition_variable cv;
#endif
};
