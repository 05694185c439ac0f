/*
 * Runs queued tasks on a fixed set of polling threads. push_task appends under queueMutex, and a
 * worker runs the oldest task with the lock released. tasksTotal covers a task from before it is
 * queued until it has returned, and wait_for_tasks polls it for zero.
 */
#include "gamedb/threadpool.h"

#include <sched.h>

#include <chrono>

namespace kelbo {

uint32_t thread_pool::availableThreads()
{
    // A process held to some cores (taskset, a container's cpuset) gains
    // nothing from more workers than those: they only take turns with the
    // one thread they all feed.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) {
        const int count = CPU_COUNT(&allowed);
        if (count > 0) return static_cast<uint32_t>(count);
    }
    unsigned n = std::thread::hardware_concurrency();
    return n ? n : 1;
}

thread_pool::thread_pool(uint32_t count) : threadCount(count ? count : availableThreads())
{
    threads.reserve(threadCount);
    for (uint32_t i = 0; i < threadCount; ++i) threads.emplace_back(&thread_pool::worker, this);
}

thread_pool::~thread_pool()
{
    // Drained first: a worker leaves its loop once running is false, whether or not the queue is
    // empty.
    wait_for_tasks();
    running = false;
    for (auto& t : threads) t.join();
}

void thread_pool::push_task(std::function<void()> task)
{
    // Raised before the task can be popped; otherwise a quick worker could lower the count first
    // and wrap it below 0.
    ++tasksTotal;
    std::lock_guard<std::mutex> lock(queueMutex);
    tasks.push(std::move(task));
}

void thread_pool::wait_for_tasks()
{
    while (tasksTotal.load() != 0) sleep_or_yield();
}

bool thread_pool::pop_task(std::function<void()>& task)
{
    std::lock_guard<std::mutex> lock(queueMutex);
    if (tasks.empty()) return false;
    task = std::move(tasks.front());
    tasks.pop();
    return true;
}

void thread_pool::sleep_or_yield() const
{
    if (sleepDuration) std::this_thread::sleep_for(std::chrono::microseconds(sleepDuration));
    else std::this_thread::yield();
}

void thread_pool::worker()
{
    while (running) {
        std::function<void()> task;
        if (pop_task(task)) {
            task();
            --tasksTotal;
        } else {
            sleep_or_yield();
        }
    }
}

}  // namespace kelbo
