#pragma once
// Memory for the nodes of every tree and their index entries: blocks of
// many places of one size on huge pages, and the places freed taken again
// first, whichever thread frees or asks.  A million-node tree read on the
// tick thread otherwise gets fresh memory from that thread's heap, a page
// fault every few dozen nodes, while the memory of the tree it replaces
// sits free in another heap.
#include <cstddef>
#include <new>

namespace dpa::nodepool {

// Places of up to maxSize bytes come from the pools; larger ones from the
// C++ heap.
constexpr size_t maxSize = 1024;
void* take(size_t size);
void give(void* p, size_t size);

// For containers of a tree: small blocks from the pools, larger ones from
// the C++ heap (take decides by size).
template <class T>
struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&) noexcept {}
    T* allocate(size_t n)
    {
        if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(take(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { give(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const Allocator<U>&) const noexcept { return true; }
    template <class U>
    bool operator!=(const Allocator<U>&) const noexcept { return false; }
};

}  // namespace dpa::nodepool
