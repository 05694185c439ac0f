/*
 * Hands out memory in fixed size classes, each with its own pool, lock and list of freed places.
 * take rounds a size up to its class and reuses a freed place before cutting a new one from a
 * mapped block. give puts the place back on the list of its class, so it needs the size that take
 * was given. Blocks are not returned to the system.
 */
#include "analysistree/tree/nodepool.h"

#include <atomic>
#include <mutex>

#include <sys/mman.h>

// Under the address checker everything comes from the C++ heap, which it
// watches.
#if defined(__SANITIZE_ADDRESS__)
#define QVG_NODEPOOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QVG_NODEPOOL_OFF 1
#endif
#endif

namespace dpa::nodepool {

#ifndef QVG_NODEPOOL_OFF
namespace {

constexpr size_t grain = alignof(std::max_align_t);
constexpr size_t blockSize = size_t(32) << 20;   // 16 huge pages

class Pool {
public:
    explicit Pool(size_t slot_) : slot(slot_) {}

    void* take()
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (freed) {
            Free* f = freed;
            freed = f->next;
            return f;
        }
        // Both pointers start null, so the first call grows. A remainder smaller than one slot is
        // dropped: 320-byte slots leave 192 bytes of a block unused.
        if (static_cast<size_t>(end - next) < slot && !grow()) return nullptr;
        void* p = next;
        next += slot;
        return p;
    }
    void give(void* p)
    {
        // The link to the next free place is written into the freed memory itself, so the old
        // contents are partly overwritten at once.
        auto* f = static_cast<Free*>(p);
        std::lock_guard<std::mutex> guard(mutex);
        f->next = freed;
        freed = f;
    }

private:
    struct Free {
        Free* next;
    };
    bool grow()
    {
        void* block = mmap(nullptr, blockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED) return false;
#ifdef MADV_HUGEPAGE
        madvise(block, blockSize, MADV_HUGEPAGE);
#endif
        next = static_cast<char*>(block);
        end = next + blockSize;
        return true;
    }

    const size_t slot;
    std::mutex mutex;
    Free* freed = nullptr;
    char* next = nullptr;
    char* end = nullptr;
};

// Size classes: every 16 bytes up to 256 (nodes, index entries, short
// lists), every 64 above (the child lists of inner nodes).
constexpr size_t smallTop = 256, wideGrain = 64;
constexpr size_t classCount = smallTop / grain + (maxSize - smallTop) / wideGrain;

size_t classOf(size_t size)
{
    // With a grain of 16, 40 bytes give class 2, whose places have 48, and 300 bytes give class
    // 16, with 320. classSize has to change together with this.
    if (size <= smallTop) return (size + grain - 1) / grain - 1;
    return smallTop / grain + (size - smallTop + wideGrain - 1) / wideGrain - 1;
}

size_t classSize(size_t k)
{
    if (k < smallTop / grain) return (k + 1) * grain;
    return smallTop + (k - smallTop / grain + 1) * wideGrain;
}

// One pool a size class, made on first use and never destroyed: trees of
// static managers are deleted at exit.
Pool& poolFor(size_t size)
{
    static std::atomic<Pool*> pools[classCount];
    static std::mutex making;
    const size_t k = classOf(size);
    // An existing pool is found without the lock; the second load under the lock keeps two threads
    // from making it twice.
    Pool* p = pools[k].load(std::memory_order_acquire);
    if (p) return *p;
    std::lock_guard<std::mutex> guard(making);
    p = pools[k].load(std::memory_order_relaxed);
    if (!p) {
        p = new Pool(classSize(k));
        pools[k].store(p, std::memory_order_release);
    }
    return *p;
}

}  // namespace
#endif

void* take(size_t size)
{
#ifndef QVG_NODEPOOL_OFF
    if (size > 0 && size <= maxSize) {
        if (void* p = poolFor(size).take()) return p;
        throw std::bad_alloc();
    }
#endif
    return ::operator new(size);
}

void give(void* p, [[maybe_unused]] size_t size)
{
    if (!p) return;
#ifndef QVG_NODEPOOL_OFF
    if (size > 0 && size <= maxSize) {
        poolFor(size).give(p);
        return;
    }
#endif
    ::operator delete(p);
}

}  // namespace dpa::nodepool
