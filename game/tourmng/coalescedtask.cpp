/*
 * Runs a work function on a background thread that the first request starts. Requests made before
 * a run begins merge into that run. The mutex guards the flags and the generation, while the work
 * itself runs unlocked.
 */
#include "game/tourmng/coalescedtask.h"

namespace quorvel {

CoalescedTask::CoalescedTask(std::function<void()> work) : work(std::move(work)) {}

CoalescedTask::~CoalescedTask() { stop(); }

void CoalescedTask::request()
{
    std::lock_guard<std::mutex> lock(mutex);
    pending = true;
    if (!thread.joinable()) {
        const unsigned current = generation;
        thread = std::thread([this, current] { loop(current); });
    }
    wake.notify_all();
}

void CoalescedTask::drain()
{
    std::unique_lock<std::mutex> lock(mutex);
    done.wait(lock, [this] { return !pending && !running; });
}

void CoalescedTask::stop()
{
    std::thread ending;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!thread.joinable()) return;
        // The changed number tells the old loop to end, even if a later request sets pending
        // again.
        ++generation;
        pending = false;
        wake.notify_all();
        // Moved out so that the join happens without the mutex, which the loop needs in order to
        // finish.
        ending.swap(thread);
    }
    ending.join();
    std::lock_guard<std::mutex> lock(mutex);
    done.notify_all();
}

bool CoalescedTask::busy()
{
    std::lock_guard<std::mutex> lock(mutex);
    return pending || running;
}

void CoalescedTask::loop(unsigned mine)
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [this, mine] { return pending || generation != mine; });
        if (generation != mine) break;
        // Cleared before the work starts, so a request made during it stays set and brings another
        // run.
        pending = false;
        running = true;
        lock.unlock();
        work();
        lock.lock();
        running = false;
        if (!pending) done.notify_all();
    }
    done.notify_all();
}

}  // namespace quorvel
