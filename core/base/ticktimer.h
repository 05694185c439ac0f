#pragma once
// Periodic work: a timer with a worker thread of its own, and the interface
// of objects it ticks.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/base/wakesignal.h"

namespace quorvel {

class Tickable {
public:
    virtual ~Tickable() = default;

    // Counts the tick, then runs tickWork unless the previous one is still
    // running; a tick that finds it busy is dropped, never queued.
    virtual void tick();
    virtual void tickWork() = 0;

    std::atomic<int32_t> tickCounter{0};
    std::mutex tickMutex;
};

}  // namespace quorvel

class TickTimer {
public:
    using Clock = std::chrono::steady_clock;
    using Handler = std::function<void(size_t)>;

    TickTimer();
    ~TickTimer();
    TickTimer(const TickTimer&) = delete;
    TickTimer& operator=(const TickTimer&) = delete;

    // Registers an event first due at firstTime (at once when in the past);
    // a period of 0 or less runs it once.  Returns its id; freed ids are
    // reused, the most recently freed first.
    size_t add(const Clock::time_point& firstTime, Handler handler,
               const std::chrono::microseconds& period);
    // False for an id never handed out.  Safe to call from the event's own
    // handler: the handler is not called again.
    bool remove(size_t id);

private:
    struct TickEvent {
        size_t id = 0;
        Clock::time_point firstTime;
        std::chrono::microseconds period{0};
        // Shared so the worker's copy stays valid while add() grows the table.
        std::shared_ptr<Handler> handler;
        bool valid = false;
    };

    void run();

    std::mutex mutex;
    // Moved after every change the worker must see; it sleeps on it.
    WakeSignal wake;
    std::thread worker;
    bool done = false;
    std::vector<TickEvent> events;
    std::multimap<Clock::time_point, size_t> schedule;
    std::deque<size_t> freeIds;
};
