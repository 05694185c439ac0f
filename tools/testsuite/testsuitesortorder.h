#pragma once
// The row order of the engine result table, apart from the model so that
// it can be checked with the standard library's debug mode.
#include <string>
#include <vector>

struct TestSuiteSortKey {
    int correct = 0;
    int failed = 0;
    std::string name;
};

// Column 0 sorts by name, 1 by correct count, then failed count, then name,
// 2 by failed count, then name; names compare lower-cased, a proper prefix
// first, equal names by index. Descending reverses every step.
std::vector<int> testSuiteSortOrder(const std::vector<TestSuiteSortKey>& keys, int column, bool ascending);
