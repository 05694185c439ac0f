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
    // One heap for every thread.  A thread's own heap grows a page or two at a
    // time, a system call each, and keeps its free memory apart from the
    // others'; the per-thread caches in front of the heap take most of the
    // traffic, so threads seldom wait for its lock.
    mallopt(M_ARENA_MAX, 1);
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
