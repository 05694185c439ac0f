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
    // Threads keep glibc's several heaps: with one heap for all, what a long
    // session leaves freed there (a million-row table browsed, sorted and
    // searched: 144,000 free blocks of every size) is searched and sorted
    // again by every later allocation of every thread, under one lock.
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
