#pragma once
// Waits for a process's child to end and collects it, on the thread that
// calls wait().  Any other thread may ask meanwhile for SIGKILL to the
// child's group: since only the waiting thread reaps, the id still names our
// child when the signal goes, and can never hit a recycled process.
// A kill asked for between expect() and the wait is carried out when the
// wait begins; one asked for once the wait is over reaches nobody.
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

    // A child is on its way: kills are taken from now on.
    void expect();
    // Blocks until the child of `process` has ended and its status is
    // collected.  Nothing to wait for when the process did not start.
    void wait(TinyProcessLib::Process& process);
    // SIGKILL to the group of the child expected or being waited for.
    void killHard();

private:
    std::mutex mutex;
    bool expecting = false;
    bool killAsked = false;
    int wakeFds[2] = {-1, -1};   // wakes the waiting thread for a kill
};

}  // namespace quorvel
