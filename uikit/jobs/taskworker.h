#pragma once
// JobThread's kept-thread form, for short tasks that come often (the tree
// panel's query at every move): no task makes a thread. One task at a time,
// as with JobThread; the thread is made at the first task and joined in the
// destructor.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class TaskWorker {
public:
    TaskWorker() = default;
    TaskWorker(const TaskWorker&) = delete;
    TaskWorker& operator=(const TaskWorker&) = delete;
    // Waits for the task: it must not outlive what it uses.
    ~TaskWorker();

    // Runs the task once the one before has ended.
    void start(std::function<void()> task);
    // Blocks until the task has ended.
    void wait();
    bool isRunning() const { return running.load(); }

private:
    void loop();

    std::mutex mutex;
    std::condition_variable changed;
    std::function<void()> pending;
    bool quit = false;
    std::atomic<bool> running{false};
    std::thread thread;
};
