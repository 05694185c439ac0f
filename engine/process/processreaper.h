#pragma once
// Waits for a process's child to end and collects it, on the thread that
// calls wait().  Any other thread may ask meanwhile for SIGKILL to the
// child's group: since only the waiting thread reaps, the id still names our
// child when the signal goes, and can never hit a recycled process.
// A kill asked for before the wait begins is carried out when it begins.
#include <mutex>

namespace TinyProcessLib {
class Process;
}

namespace quorvel {

class ProcessReaper {
public:
    ProcessReaper() = default;
    ProcessReaper(const ProcessReaper&) = delete;
    ProcessReaper& operator=(const ProcessReaper&) = delete;

    // Blocks until the child of `process` has ended and its status is
    // collected.  Nothing to wait for when the process did not start.
    void wait(TinyProcessLib::Process& process);
    // SIGKILL to the group of the child being waited for, or of the next one.
    void killHard();

private:
    std::mutex mutex;
    bool killAsked = false;
    int wakeFds[2] = {-1, -1};   // wakes the waiting thread for a kill
};

}  // namespace quorvel
