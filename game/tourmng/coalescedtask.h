#pragma once
// Runs one piece of work on a thread of its own whenever it is asked for.
// Requests made while the work is waiting or running fold into one more
// run, so the work always sees the newest state and the asker never waits.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace quorvel {

class CoalescedTask {
public:
    explicit CoalescedTask(std::function<void()> work);
    ~CoalescedTask();
    CoalescedTask(const CoalescedTask&) = delete;
    CoalescedTask& operator=(const CoalescedTask&) = delete;

    // Starts the thread on the first request.
    void request();
    // Returns once no run is pending or running.
    void drain();
    // Drops a pending run, waits for a running one and ends the thread;
    // a later request starts it again.
    void stop();
    bool busy();

private:
    void loop(unsigned generation);

    std::function<void()> work;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    bool pending = false;
    bool running = false;
    unsigned generation = 0;   // a thread of an older generation ends
    std::thread thread;
};

}  // namespace quorvel
