#pragma once
// Memory for the nodes of every tree: blocks of many nodes on huge pages,
// and the places of deleted nodes taken again first, whichever thread frees
// or asks.  A million-node tree read on the tick thread otherwise gets
// fresh memory from that thread's heap, a page fault every 28 nodes, while
// the memory of the tree it replaces sits free in another heap.
#include <cstddef>

namespace dpa::nodepool {

// Room for one node of that size (other sizes go to the C++ heap).
void* take(size_t size);
void give(void* p, size_t size);

}  // namespace dpa::nodepool
