#pragma once
// Allocator settings of the whole program, set once at start.

namespace quorvel {

// With glibc: the heaps of the engines' reader threads and the tick threads
// grow and shrink with every search; a few shared heaps and fixed thresholds
// keep the freed memory for the next allocation instead of handing it back
// to the system and faulting it in again.  Elsewhere it does nothing.
void tuneAllocator();

}  // namespace quorvel
