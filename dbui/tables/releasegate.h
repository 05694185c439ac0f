#pragma once
// While the window builds a database to open, table workers keep what they
// let go of (a sorted statement of a million rows is a million blocks to
// free) until the build is done: freed on another core at the same time,
// it slows the build more than the memory is worth for those seconds.
#include <memory>

namespace ReleaseGate {

// The gate is shut while any Hold lives; any thread.
class Hold {
public:
    Hold();
    // The last Hold hands what was kept to the releasing thread.
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
};

bool shut();

// Frees what on a thread of the gate's own, never the caller's: a model's
// full row cache is a few hundred thousand values, some 200 ms to free on
// the window's thread after a long session. While the gate is shut it waits
// for the gate to open. What is kept must be safe to free on any thread.
void keep(std::shared_ptr<void> what);

}  // namespace ReleaseGate
