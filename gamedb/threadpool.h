#pragma once
// The pool of worker threads on which database jobs run their per-game
// work.  Fixed thread count, unbounded FIFO queue, waiting by polling.
#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace kelbo {

class thread_pool {
public:
    // 0 threads means availableThreads().
    explicit thread_pool(uint32_t threadCount = 0);
    ~thread_pool();
    thread_pool(const thread_pool&) = delete;
    thread_pool& operator=(const thread_pool&) = delete;

    // Queues f(args...) with copies of the arguments; the future becomes
    // true when it returned, or holds what it threw.
    template <typename F, typename... A>
    std::future<bool> submit(F&& f, A&&... args)
    {
        auto promise = std::make_shared<std::promise<bool>>();
        auto task = std::bind(std::forward<F>(f), std::forward<A>(args)...);
        push_task([promise, task]() mutable {
            try {
                task();
                promise->set_value(true);
            } catch (...) {
                try {
                    promise->set_exception(std::current_exception());
                } catch (...) {
                }
            }
        });
        return promise->get_future();
    }

    void push_task(std::function<void()> task);
    // Polls until nothing is queued and nothing runs.
    void wait_for_tasks();
    uint32_t get_thread_count() const { return threadCount; }

    // The cores the calling thread may run on (its affinity mask), else
    // the hardware thread count.
    static uint32_t availableThreads();

    uint32_t sleepDuration = 1000;      // microseconds; 0 yields instead
    std::atomic<uint32_t> tasksTotal{0};

private:
    void worker();
    bool pop_task(std::function<void()>& task);
    void sleep_or_yield() const;

    std::mutex queueMutex;
    std::atomic<bool> running{true};
    std::queue<std::function<void()>> tasks;
    uint32_t threadCount;
    std::vector<std::thread> threads;
};

}  // namespace kelbo
