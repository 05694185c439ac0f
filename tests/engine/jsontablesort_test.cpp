// Sorting engine-sent tables whose rows have any number of cells, empty rows
// too, and many equal cells.  The debug build of this file checks with the
// library's debug mode that the sort's comparison is a consistent ordering
// and that no cell is read out of range; it builds its rows directly, since
// the JSON library is not built in that mode.
#include "engine/jsontable/extjsontable.h"

#include <algorithm>
#include <string>
#include <vector>

#include <json/value.h>

#include <gtest/gtest.h>

using quorvel::ExtJsonTable;

namespace {

using Row = std::vector<Json::Value>;

// Sixty rows of lengths 0 to 3; the last cell tells them apart.
std::vector<Row> raggedRows()
{
    std::vector<Row> rows;
    for (int i = 0; i < 60; ++i) {
        const Json::Value tag("r" + std::to_string(i));
        switch (i % 6) {
        case 0:
            rows.push_back({});
            break;
        case 1:
            rows.push_back({tag});
            break;
        case 2:
            rows.push_back({Json::Value(1), tag});
            break;
        case 3:
            rows.push_back({Json::Value(2), tag});
            break;
        case 4:
            rows.push_back({Json::Value(1), Json::Value("x"), tag});
            break;
        default:
            rows.push_back({Json::Value(2), Json::Value(), tag});
            break;
        }
    }
    return rows;
}

TEST(ExtJsonTableSort, RaggedRowsSortConsistentlyAndKeepEqualRowsInOrder)
{
    const std::vector<Row> original = raggedRows();
    auto indexOf = [&original](const Row& row) {
        return std::find(original.begin(), original.end(), row) - original.begin();
    };
    struct Case {
        int column;
        bool order;
    };
    for (const Case c : {Case{0, true}, Case{0, false}, Case{1, true}, Case{1, false}, Case{2, true}, Case{2, false},
                         Case{-1, true}, Case{-1, false}}) {
        ExtJsonTable table;
        table.rows = original;
        ExtJsonTable::sortColumn = c.column;
        ExtJsonTable::sortOrder = c.order;
        table.sort();
        ASSERT_EQ(table.rows.size(), original.size());
        const std::size_t col = static_cast<std::size_t>(c.column);
        for (std::size_t i = 1; i < table.rows.size(); ++i) {
            const Row& a = table.rows[i - 1];
            const Row& b = table.rows[i];
            const bool hasA = c.column >= 0 && col < a.size(), hasB = c.column >= 0 && col < b.size();
            const std::string where = std::to_string(c.column) + (c.order ? "+" : "-") + " at " + std::to_string(i);
            // Missing cells first, shorter rows first among them.
            EXPECT_FALSE(hasA && !hasB) << where;
            bool tie;
            if (!hasA || !hasB) {
                EXPECT_LE(a.size(), b.size()) << where;
                tie = hasA == hasB && a.size() == b.size();
            } else {
                EXPECT_FALSE(c.order ? b[col] < a[col] : a[col] < b[col]) << where;
                tie = !(a[col] < b[col]) && !(b[col] < a[col]);
            }
            // Equal rows keep their order (the empty ones cannot be told apart).
            if (tie && a != b) {
                EXPECT_LT(indexOf(a), indexOf(b)) << where;
            }
        }
    }
}

TEST(ExtJsonTableSort, OnlyEmptyRowsOrNoneStayAsTheyAre)
{
    for (std::size_t count : {0u, 1u, 40u}) {
        ExtJsonTable table;
        table.rows.assign(count, Row());
        table.sort(0, true);
        table.sortColumn = 3;
        table.sort();
        EXPECT_EQ(table.rows, std::vector<Row>(count)) << count;
    }
}

}  // namespace
