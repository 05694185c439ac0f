#include "analysistree/tree/nodepool.h"

#include <mutex>
#include <new>
#include <vector>

#include <sys/mman.h>

#include "analysistree/tree/node.h"

// Under the address checker nodes come from the C++ heap, which it watches.
#if defined(__SANITIZE_ADDRESS__)
#define QVG_NODEPOOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QVG_NODEPOOL_OFF 1
#endif
#endif

namespace dpa::nodepool {

namespace {

constexpr size_t slotSize = (sizeof(Node) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                            alignof(std::max_align_t);
constexpr size_t blockSize = size_t(32) << 20;   // 16 huge pages

class Pool {
public:
    void* take()
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (freed) {
            Free* f = freed;
            freed = f->next;
            return f;
        }
        if (next == end && !grow()) return nullptr;
        void* p = next;
        next += slotSize;
        return p;
    }
    void give(void* p)
    {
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
        end = next + blockSize / slotSize * slotSize;
        return true;
    }

    std::mutex mutex;
    Free* freed = nullptr;
    char* next = nullptr;
    char* end = nullptr;
};

// Never destroyed: trees of static managers are deleted at exit.
Pool& pool()
{
    static Pool* p = new Pool;
    return *p;
}

}  // namespace

void* take(size_t size)
{
#ifndef QVG_NODEPOOL_OFF
    if (size == sizeof(Node)) {
        if (void* p = pool().take()) return p;
        throw std::bad_alloc();
    }
#endif
    return ::operator new(size);
}

void give(void* p, size_t size)
{
    if (!p) return;
#ifndef QVG_NODEPOOL_OFF
    if (size == sizeof(Node)) {
        pool().give(p);
        return;
    }
#endif
    ::operator delete(p);
}

}  // namespace dpa::nodepool
