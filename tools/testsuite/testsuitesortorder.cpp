#include "tools/testsuite/testsuitesortorder.h"

#include <algorithm>
#include <cctype>

std::vector<int> testSuiteSortOrder(const std::vector<TestSuiteSortKey>& keys, int column, bool ascending)
{
    std::vector<std::string> names;
    names.reserve(keys.size());
    for (const auto& k : keys) {
        std::string s = k.name;
        for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        names.push_back(std::move(s));
    }
    std::vector<int> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    // A strict order: names equal after lowering fall back on the index, so
    // "SF" and "sf" are never each less than the other.
    auto less = [&](int a, int b) {
        const size_t x = static_cast<size_t>(ascending ? a : b), y = static_cast<size_t>(ascending ? b : a);
        if (column == 1 && keys[x].correct != keys[y].correct) return keys[x].correct < keys[y].correct;
        if (column >= 1 && keys[x].failed != keys[y].failed) return keys[x].failed < keys[y].failed;
        if (names[x] != names[y]) return names[x] < names[y];
        return x < y;
    };
    std::sort(order.begin(), order.end(), less);
    return order;
}
