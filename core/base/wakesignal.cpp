/*
 * Puts threads to sleep until a counter differs from the value they read earlier. A caller reads
 * value(), checks its own state, then waits with that value; a notifyAll() in between has already
 * moved the counter, so the wait returns at once. Linux sleeps on the counter's word, other
 * systems on a condition variable.
 */
#include "core/base/wakesignal.h"

#if defined(__linux__)
#include <climits>
#include <ctime>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The kernel sleeps on the counter's own word while it still holds seen; an
// absolute time is taken on CLOCK_MONOTONIC, the steady clock's.
void futexWait(std::atomic<uint32_t>& counter, uint32_t seen, const struct timespec* due)
{
    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "the futex is the counter's word");
    ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&counter), FUTEX_WAIT_BITSET_PRIVATE, seen, due, nullptr,
              FUTEX_BITSET_MATCH_ANY);
}

}  // namespace

void WakeSignal::waitUntil(uint32_t seen, const Clock::time_point& due)
{
    const auto sinceEpoch = due.time_since_epoch();
    // Such a time has already passed, and a negative one would give the timespec invalid fields.
    if (sinceEpoch.count() <= 0) return;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
    struct timespec at;
    at.tv_sec = static_cast<time_t>(seconds.count());
    // 1.5 s after the epoch gives tv_sec 1 and tv_nsec 500000000.
    at.tv_nsec = static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch - seconds).count());
    futexWait(counter, seen, &at);
}

void WakeSignal::wait(uint32_t seen)
{
    futexWait(counter, seen, nullptr);
}

void WakeSignal::notifyAll()
{
    counter.fetch_add(1, std::memory_order_release);
    ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&counter), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

#else

void WakeSignal::waitUntil(uint32_t seen, const Clock::time_point& due)
{
    std::unique_lock<std::mutex> lock(mutex);
    cv.wait_until(lock, due, [&] { return value() != seen; });
}

void WakeSignal::wait(uint32_t seen)
{
    std::unique_lock<std::mutex> lock(mutex);
    cv.wait(lock, [&] { return value() != seen; });
}

void WakeSignal::notifyAll()
{
    {
        // Without the mutex the counter could move between a waiter's check and its sleep, and the
        // notify would be missed.
        std::lock_guard<std::mutex> lock(mutex);
        counter.fetch_add(1, std::memory_order_release);
    }
    cv.notify_all();
}

#endif
