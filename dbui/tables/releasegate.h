#pragma once
// While the window builds a database to open, table workers keep what they
// let go of (a sorted statement of a million rows is a million blocks to
// free) until the build is done: freed on another core at the same time,
// it slows the build more than the memory is worth for those seconds.
namespace ReleaseGate {

// The gate is shut while any Hold lives; any thread.
class Hold {
public:
    Hold();
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
};

bool shut();

}  // namespace ReleaseGate
