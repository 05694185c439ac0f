#pragma once
// A window's background job on a thread of its own. Qt's thread pool and
// its futures hand a job over through locks the thread checker cannot see
// into, so there every job looks raced with the window that started it; a
// thread made here and joined orders the job after its start and before the
// wait, for the program and the checker alike.
#include <atomic>
#include <functional>
#include <thread>

class JobThread {
public:
    JobThread() = default;
    JobThread(const JobThread&) = delete;
    JobThread& operator=(const JobThread&) = delete;
    // Waits for the job: it must not outlive what it uses.
    ~JobThread();

    // Runs the job once the one before has ended; `ended` follows on the
    // job's thread when isRunning() is already false (to queue the owner's
    // next step, which may start the next job).
    void start(std::function<void()> job, std::function<void()> ended = nullptr);
    // Blocks until the job has ended.
    void wait();
    bool isRunning() const { return running.load(); }

private:
    std::thread thread;
    std::atomic<bool> running{false};
};
