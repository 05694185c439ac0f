#include "core/base/allocator.h"

// Any C library header says whether this is glibc.
#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace quorvel {

void tuneAllocator()
{
#ifdef __GLIBC__
    // Free memory at the top of a heap is returned only beyond 64 MB, and
    // blocks below 4 MB come from the heaps.  A fixed value also stops glibc
    // from moving either threshold as blocks come and go.
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    // Four heaps shared by all threads.  A heap of every thread grows a page
    // or two at a time, a system call each, and keeps its free memory apart
    // from the others'; a single one makes the database window's reading and
    // query threads wait for its lock behind each other (six found rows took
    // one to four seconds to show after a long session, 40 to 200 ms with four).
    mallopt(M_ARENA_MAX, 4);
#endif
}

#ifdef __GLIBC__
namespace {

// The global managers start their timer threads before the program's entry
// runs, and a heap a thread has made stays in use whatever the limit says
// later: so the settings are made before any static object is built.  The
// entry's own call links this in and finds them made.
__attribute__((constructor(101))) void tuneAllocatorFirst()
{
    tuneAllocator();
}

}  // namespace
#endif

}  // namespace quorvel
