#pragma once
// The game IDs of one tree edge and one result: a flat list of 32-bit
// integers that keeps up to two IDs inside itself, so the many edges that
// one or two games reach cost no allocation.  Repeats are dropped by
// sortUnique, once, before the list is written.
#include <cstdint>

namespace kelbo {

class IdList {
public:
    IdList() = default;
    ~IdList();
    IdList(const IdList&) = delete;
    IdList& operator=(const IdList&) = delete;

    void push(int32_t id);
    uint32_t size() const { return count; }
    bool empty() const { return count == 0; }
    const int32_t* data() const { return capacity > localSize ? heap : local; }
    // Ascending order without repeats.
    void sortUnique();
    // Bytes held outside the list itself.
    uint64_t heapBytes() const { return capacity > localSize ? uint64_t(capacity) * sizeof(int32_t) : 0; }

private:
    static constexpr uint32_t localSize = 2;
    int32_t* mutableData() { return capacity > localSize ? heap : local; }

    union {
        int32_t local[localSize];
        int32_t* heap;
    };
    uint32_t count = 0;
    uint32_t capacity = localSize;
};

}  // namespace kelbo
