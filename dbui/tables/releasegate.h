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
    // The last Hold frees what was kept, on its own thread.
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
};

bool shut();

// Frees what while the gate is shut later, when it opens (the models' row
// caches, let go of on the GUI thread before an open starts); at once when
// it is open. What is kept must be safe to free on any thread.
void keep(std::shared_ptr<void> what);

}  // namespace ReleaseGate
