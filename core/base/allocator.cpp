#include "core/base/allocator.h"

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
#endif
}

}  // namespace quorvel
