/*
 * Hands tasks to one kept thread through pending, guarded by the mutex; changed wakes the worker
 * for a task or the end, and waiters when a task is done.
 */
#include "uikit/jobs/taskworker.h"

#include <utility>

TaskWorker::~TaskWorker()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        quit = true;
    }
    changed.notify_all();
    if (thread.joinable()) thread.join();
}

void TaskWorker::start(std::function<void()> task)
{
    wait();
    {
        std::lock_guard<std::mutex> lock(mutex);
        pending = std::move(task);
        running = true;
        if (!thread.joinable()) thread = std::thread([this] { loop(); });
    }
    changed.notify_all();
}

void TaskWorker::wait()
{
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return !running.load(); });
}

void TaskWorker::loop()
{
    std::unique_lock<std::mutex> lock(mutex);
    while (true) {
        changed.wait(lock, [this] { return quit || pending; });
        // A task asked for before the end still runs.
        if (!pending) return;
        std::function<void()> task = std::move(pending);
        pending = nullptr;
        // Unlocked so that a long task does not hold up callers on the mutex.
        lock.unlock();
        task();
        // Destroys the task's captures before running is cleared, so they are gone when wait()
        // returns.
        task = nullptr;
        lock.lock();
        running = false;
        changed.notify_all();
    }
}
