#pragma once
// Value rules shared by the book and its merge: a weight fits 16 bits, a
// learn count saturates at 32, a top-100 share is a percentage.
#include <algorithm>
#include <cstdint>

namespace quorvel::polyglot {

inline uint16_t clampWeight(int64_t w)
{
    return static_cast<uint16_t>(std::min<int64_t>(65535, std::max<int64_t>(0, w)));
}

inline uint32_t addLearn(uint32_t a, uint32_t b)
{
    const uint64_t s = uint64_t(a) + b;
    return s > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(s);
}

inline int clampTop100(int top100) { return std::min(100, std::max(0, top100)); }

// A move of weight 0 is kept in the book but never played (the format's own
// rule). The entries are heaviest first, so those moves are the tail.
template <typename Entries>
void dropUnplayed(Entries& entries)
{
    while (!entries.empty() && entries.back().weight == 0) entries.pop_back();
}

}  // namespace quorvel::polyglot
