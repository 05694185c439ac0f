#include "core/base/ticktimer.h"

namespace quorvel {

void Tickable::tick()
{
    ++tickCounter;
    std::unique_lock<std::mutex> lock(tickMutex, std::try_to_lock);
    if (!lock.owns_lock()) return;
    tickWork();
}

}  // namespace quorvel

TickTimer::TickTimer()
{
    std::lock_guard<std::mutex> lock(mutex);
    done = false;
    worker = std::thread(&TickTimer::run, this);
}

TickTimer::~TickTimer()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    wake.notifyAll();
    worker.join();
}

size_t TickTimer::add(const Clock::time_point& firstTime, Handler handler,
                      const std::chrono::microseconds& period)
{
    size_t id;
    {
        std::lock_guard<std::mutex> lock(mutex);
        TickEvent ev;
        ev.firstTime = firstTime;
        ev.period = period;
        ev.handler = std::make_shared<Handler>(std::move(handler));
        ev.valid = true;
        if (!freeIds.empty()) {
            id = freeIds.back();
            freeIds.pop_back();
            ev.id = id;
            events[id] = std::move(ev);
        } else {
            id = events.size();
            ev.id = id;
            events.push_back(std::move(ev));
        }
        schedule.emplace(firstTime, id);
    }
    wake.notifyAll();
    return id;
}

bool TickTimer::remove(size_t id)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (id >= events.size()) return false;
        events[id].valid = false;
        for (auto it = schedule.begin(); it != schedule.end(); ++it) {
            if (it->second == id) {
                schedule.erase(it);
                freeIds.push_back(id);
                break;
            }
        }
        // Not scheduled: its handler is running now and the worker frees
        // the id when it returns.
    }
    wake.notifyAll();
    return true;
}

void TickTimer::run()
{
    std::unique_lock<std::mutex> lock(mutex);
    while (!done) {
        // The mutex is let go before the sleep: a condition variable would
        // take it back on waking, and with glibc then unlock it with a system
        // call every period.
        if (schedule.empty()) {
            const uint32_t seen = wake.value();
            lock.unlock();
            wake.wait(seen);
            lock.lock();
            continue;
        }
        auto first = schedule.begin();
        const Clock::time_point due = first->first;
        if (Clock::now() < due) {
            const uint32_t seen = wake.value();
            lock.unlock();
            wake.waitUntil(seen, due);
            lock.lock();
            continue;
        }
        const size_t id = first->second;
        // The entry's node goes back with its next due time: a periodic
        // event allocates nothing per run.
        auto entry = schedule.extract(first);
        std::shared_ptr<Handler> handler = events[id].handler;

        lock.unlock();
        (*handler)(id);
        lock.lock();

        TickEvent& ev = events[id];
        if (ev.valid && ev.period.count() > 0) {
            // Stay on the grid of the first due time, even after a late run.
            entry.key() = due + ev.period;
            schedule.insert(std::move(entry));
        } else {
            ev.valid = false;
            freeIds.push_back(id);
        }
    }
}
