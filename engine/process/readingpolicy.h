#pragma once
#include <sched.h>

namespace TinyProcessLib {

// While it reads, a thread does not preempt the engine that woke it.  A
// searching engine writes a line every millisecond or two, and a reader that
// runs at once sleeps again after each one; one that waits for a free CPU or
// the engine's time slice takes several lines per wake-up.  The line that ends
// a search is seldom held back: an engine that has moved sleeps and frees its CPU.
class ReadingPolicy {
public:
    ReadingPolicy() noexcept;
    ~ReadingPolicy();
    ReadingPolicy(const ReadingPolicy&) = delete;
    ReadingPolicy& operator=(const ReadingPolicy&) = delete;

    // Whether this thread runs under a reader's policy now.  Threads and
    // programs it starts would inherit it and must be given the usual one.
    static bool active() noexcept;
    // For a thread started by one under a reader's policy.
    static void takeUsual() noexcept;

private:
    int policy = SCHED_OTHER;
    sched_param param{};
    bool changed = false;
};

}  // namespace TinyProcessLib
