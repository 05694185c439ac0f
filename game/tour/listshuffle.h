#pragma once
// The shuffle of match lists and of a round's players: Fisher-Yates drawing
// from a minimal-standard generator seeded from the clock.
#include <chrono>
#include <random>
#include <utility>
#include <vector>

namespace quorvel {

inline std::minstd_rand clockSeededGenerator()
{
    auto seed = static_cast<unsigned long long>(std::chrono::system_clock::now().time_since_epoch().count()) %
                2147483647ULL;
    if (seed == 0) seed = 1;   // the generator's one forbidden state
    return std::minstd_rand(static_cast<std::minstd_rand::result_type>(seed));
}

template <typename T>
void fisherYatesShuffle(std::vector<T>& items)
{
    if (items.size() < 2) return;
    auto generator = clockSeededGenerator();
    for (size_t i = 0; i + 1 < items.size(); ++i) {
        std::uniform_int_distribution<size_t> pick(i, items.size() - 1);
        const size_t j = pick(generator);
        if (j != i) std::swap(items[i], items[j]);
    }
}

}  // namespace quorvel
