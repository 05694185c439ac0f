/*
 * Grows, frees and tidies the ID list; capacity alone tells whether its IDs lie inside the object
 * or on the heap.
 */
#include "gamedb/tree/idlist.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace kelbo {

IdList::~IdList()
{
    if (capacity > localSize) delete[] heap;
}

void IdList::push(int32_t id)
{
    if (count == capacity) {
        const uint32_t grown = capacity < 8 ? 8 : capacity + capacity / 2;
        auto* bigger = new int32_t[grown];
        std::memcpy(bigger, data(), count * sizeof(int32_t));
        if (capacity > localSize) delete[] heap;
        // local and heap share storage, so this write overwrites inline IDs and must follow the
        // copy.
        heap = bigger;
        capacity = grown;
    }
    mutableData()[count++] = id;
}

void IdList::sortUnique()
{
    int32_t* first = mutableData();
    std::sort(first, first + count);
    count = static_cast<uint32_t>(std::unique(first, first + count) - first);
}

}  // namespace kelbo
