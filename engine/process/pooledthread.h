#pragma once
// A piece of work run on a thread of its own, like std::thread, but on a
// parked thread of a shared pool when one is free.  Every engine start needs
// two such threads for as long as it runs; reusing them spares creating and
// ending a thread each time (mapping its stack, faulting its pages in again,
// unmapping it with a flush of every core's address cache).
#include <functional>
#include <memory>

namespace TinyProcessLib {

class PooledThread {
public:
    PooledThread() noexcept = default;
    // Starts the work at once; throws std::system_error (or std::bad_alloc)
    // when no thread could be had, as std::thread does.
    explicit PooledThread(std::function<void()> work);
    // Leaves running work to go on by itself.
    ~PooledThread() { detach(); }
    PooledThread(PooledThread&& other) noexcept = default;
    PooledThread& operator=(PooledThread&& other) noexcept;
    PooledThread(const PooledThread&) = delete;
    PooledThread& operator=(const PooledThread&) = delete;

    bool joinable() const noexcept { return job != nullptr; }
    // Waits until the work has returned and everything it held is let go.
    void join() noexcept;
    void detach() noexcept { job.reset(); }
    // The signal to the thread while it runs this work; nothing once the
    // work has returned, so the thread's next work never receives it.
    void signal(int sig) noexcept;

    struct Job;

private:
    std::shared_ptr<Job> job;
};

}  // namespace TinyProcessLib
