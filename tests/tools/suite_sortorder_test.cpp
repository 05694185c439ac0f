// The engine result table's row order; also built with the standard
// library's debug mode, which checks that the comparison is a strict order.
#include <gtest/gtest.h>

#include "tools/testsuite/testsuitesortorder.h"

// Sorts keys through testSuiteSortOrder, which returns row indexes instead of moving rows, and
// checks them by column and direction. The first test compares with orders written out by hand;
// the second walks neighbouring rows of 200 heavily tied keys. The index is the last tie-breaker
// in both, so descending is the exact reverse of ascending.
TEST(SuiteSortOrder, NamesEqualAfterLoweringSortByIndex)
{
    // Rows 0, 1, 2 and 5 differ only in letter case, so the index alone separates them: column 0
    // ascending gives 6 (a), 3 (s), then 0, 1, 2, 5, then 4 (SFX).
    const std::vector<TestSuiteSortKey> keys = {{1, 0, "sf"}, {1, 0, "SF"}, {1, 0, "Sf"}, {2, 0, "s"},
                                                {0, 3, "SFX"}, {1, 0, "sF"}, {0, 0, "a"}};
    struct Case {
        int column;
        bool ascending;
        std::vector<int> order;
    } cases[] = {
        {0, true, {6, 3, 0, 1, 2, 5, 4}},
        {0, false, {4, 5, 2, 1, 0, 3, 6}},
        // By correct count, then failed count, then name.
        {1, true, {6, 4, 0, 1, 2, 5, 3}},
        {1, false, {3, 5, 2, 1, 0, 4, 6}},
        {2, true, {6, 3, 0, 1, 2, 5, 4}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(testSuiteSortOrder(keys, c.column, c.ascending), c.order) << c.column << " " << c.ascending;
    }
    EXPECT_TRUE(testSuiteSortOrder({}, 1, true).empty());
}

TEST(SuiteSortOrder, ManyEqualNamesKeepAStrictOrder)
{
    std::vector<TestSuiteSortKey> keys;
    for (int i = 0; i < 200; ++i) keys.push_back({i % 3, i % 2, i % 2 ? "SF" : "sf"});
    for (int column : {0, 1, 2}) {
        for (bool ascending : {true, false}) {
            const auto order = testSuiteSortOrder(keys, column, ascending);
            ASSERT_EQ(order.size(), keys.size());
            for (size_t i = 1; i < order.size(); ++i) {
                const auto& a = keys[static_cast<size_t>(order[i - 1])];
                const auto& b = keys[static_cast<size_t>(order[i])];
                if (column == 1 && a.correct != b.correct) {
                    EXPECT_EQ(a.correct < b.correct, ascending);
                } else if (column >= 1 && a.failed != b.failed) {
                    // Column 1 gets here when the correct counts tie; column 2 starts here.
                    EXPECT_EQ(a.failed < b.failed, ascending);
                } else {
                    EXPECT_EQ(order[i - 1] < order[i], ascending);
                }
            }
        }
    }
}
