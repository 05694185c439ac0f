/*
 * Feeds JSON messages to ExtJsonTable and checks the name, header and rows that result. Most tests
 * send several messages to one table, because a later message builds on the header and rows left
 * by earlier ones. Rows are compared as whole JSON arrays, so cell count, order and type all
 * matter. The sort column and direction are static members, so they are shared by all tables and
 * outlive a single test.
 */
#include "engine/jsontable/extjsontable.h"

#include <sstream>

#include <json/json.h>

#include <gtest/gtest.h>

using quorvel::ExtJsonTable;

namespace {

// A parse error is reported with the parser's message but does not stop the test, since a fatal
// assertion cannot be used in a function that returns a value.
Json::Value parseTableJson(const std::string& text)
{
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(text);
    EXPECT_TRUE(Json::parseFromStream(builder, in, &value, &errors)) << errors;
    return value;
}

void apply(ExtJsonTable& table, const std::string& text)
{
    table.parse(parseTableJson(text));
}

Json::Value rowJson(const std::vector<Json::Value>& row)
{
    Json::Value array(Json::arrayValue);
    for (const auto& cell : row) array.append(cell);
    return array;
}

TEST(ExtJsonTable, TableNames)
{
    EXPECT_EQ(ExtJsonTable::getTableName(parseTableJson(R"({"table":{"name":"moves"}})")), "moves");
    EXPECT_EQ(ExtJsonTable::getTableName(parseTableJson(R"({"table":{"name":7}})")), "7");
    EXPECT_EQ(ExtJsonTable::getTableName(parseTableJson(R"({"table":{}})")), quorvel::DefaultTableName);
    // No table object and a name that cannot be read as text both give an empty string, while a
    // table that merely lacks a name gives the default one.
    EXPECT_EQ(ExtJsonTable::getTableName(parseTableJson(R"({"arrow":"e2e4"})")), "");
    EXPECT_EQ(ExtJsonTable::getTableName(parseTableJson(R"({"table":{"name":["x"]}})")), "");
    EXPECT_EQ(quorvel::DefaultTableName, "_defaultTableName_");

    ExtJsonTable table;
    apply(table, R"({"table":{"rows":[[1]]}})");
    EXPECT_EQ(table.name, quorvel::DefaultTableName);
}

TEST(ExtJsonTable, UpdateByKeyColumn)
{
    ExtJsonTable table;
    apply(table, R"({"table":{"name":"t","header":["move","score"],"updateby":"move",
                    "rows":[["e2e4",30],["d2d4",25]]}})");
    ASSERT_EQ(table.rows.size(), 2u);
    // This message carries no header, so the position of "move" comes from the header stored by
    // the first one. Cell 0 matches "e2e4" in row 0, which is replaced in place instead of a third
    // row being added.
    apply(table, R"({"table":{"name":"t","updateby":"move","row":["e2e4",41]}})");
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(rowJson(table.rows[0]), parseTableJson(R"(["e2e4",41])"));
    EXPECT_EQ(rowJson(table.rows[1]), parseTableJson(R"(["d2d4",25])"));

    // Values compare with their type: the text "1" is no key match for 1.
    ExtJsonTable typed;
    apply(typed, R"({"table":{"header":["id","v"],"keys":["id"],"rows":[[1,"a"],["1","b"]]}})");
    EXPECT_EQ(typed.rows.size(), 2u);

    // A key column missing from the header gives no key position.
    ExtJsonTable noKey;
    // Without a key position no rows are matched, so even two identical rows are both kept.
    apply(noKey, R"({"table":{"header":["a"],"updateby":"move","rows":[["x"],["x"]]}})");
    EXPECT_EQ(noKey.rows.size(), 2u);
}

TEST(ExtJsonTable, ShortStoredRowIsSkipped)
{
    ExtJsonTable table;
    // The key is column 1, but the first row has only cell 0. The search for "k" must pass over
    // that row without reading beyond its end, then replace the second row.
    apply(table, R"({"table":{"header":["a","key"],"keys":["key"],"rows":[["only"],["x","k"]]}})");
    ASSERT_EQ(table.rows.size(), 2u);
    apply(table, R"({"table":{"keys":["key"],"row":["y","k"]}})");
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(rowJson(table.rows[0]), parseTableJson(R"(["only"])"));
    EXPECT_EQ(rowJson(table.rows[1]), parseTableJson(R"(["y","k"])"));
}

TEST(ExtJsonTable, NamedCellsFollowTheHeader)
{
    ExtJsonTable table;
    apply(table, R"({"table":{"header":["move","score"],"row":[{"score":12,"move":"g1f3"}]}})");
    ASSERT_EQ(table.rows.size(), 1u);
    EXPECT_EQ(rowJson(table.rows[0]), parseTableJson(R"(["g1f3",12])"));

    apply(table, R"({"table":{"row":[{"score":5,"move":"e2e4","depth":9}]}})");
    // A name the header lacks is added at its end, so "depth" becomes the third column and its
    // value the third cell.
    EXPECT_EQ(table.header, (std::vector<std::string>{ "move", "score", "depth" }));
    EXPECT_EQ(rowJson(table.rows[1]), parseTableJson(R"(["e2e4",5,9])"));

    // Plain cells come first, then the named ones in header order (null when missing).
    apply(table, R"({"table":{"row":["lead",{"depth":3}]}})");
    // The named cells start after "lead", not at their header positions, so this row has four
    // cells against three header names.
    EXPECT_EQ(rowJson(table.rows[2]), parseTableJson(R"(["lead",null,null,3])"));

    // A row given as an object: its values in name order.
    apply(table, R"({"table":{"rows":[{"b":2,"a":1}]}})");
    EXPECT_EQ(rowJson(table.rows[3]), parseTableJson("[1,2]"));
}

TEST(ExtJsonTable, RowLimit)
{
    ExtJsonTable table;
    for (int i = 0; i < 205; ++i) {
        Json::Value msg;
        // Indexing a null value turns it into an object and append turns one into an array, so
        // this builds {"table":{"row":[i]}}.
        msg["table"]["row"].append(i);
        table.parse(msg);
    }
    ASSERT_EQ(table.rows.size(), ExtJsonTable::maxRows);
    for (int i = 0; i < 199; ++i) {
        EXPECT_EQ(table.rows[i][0].asInt(), i);
    }
    // Once the table is full, each new row takes the last place: 200 to 204 overwrite index 199 in
    // turn, and rows 0 to 198 stay. The literal indexes assume a maxRows of 200 and must change
    // with it.
    EXPECT_EQ(table.rows[199][0].asInt(), 204);
}

TEST(ExtJsonTable, IgnoredAndFailingMessages)
{
    ExtJsonTable table;
    apply(table, R"({"table":{"header":["a","b"],"rows":[[1,2]]}})");
    // Values of the wrong kind in place of the arrays are ignored, and the earlier header and row
    // survive.
    apply(table, R"({"table":{"header":"a","row":"x","rows":5}})");
    EXPECT_EQ(table.header.size(), 2u);
    EXPECT_EQ(table.rows.size(), 1u);
    apply(table, R"({"arrow":"e2e4"})");
    EXPECT_EQ(table.rows.size(), 1u);

    ExtJsonTable fresh;
    apply(fresh, R"({"table":{"name":"n"}})");
    EXPECT_TRUE(fresh.header.empty());
    EXPECT_TRUE(fresh.rows.empty());

    // An array where a text is needed fails the message; callers use a copy.
    ExtJsonTable copy = table;
    // Unlike the plain text header above, which is ignored, an array inside the header array
    // throws.
    EXPECT_THROW(copy.parse(parseTableJson(R"({"table":{"header":[["x"]]}})")), Json::Exception);
    EXPECT_EQ(table.header, (std::vector<std::string>{ "a", "b" }));
}

TEST(ExtJsonTable, ColumnCountAndSort)
{
    ExtJsonTable table;
    EXPECT_EQ(table.columnCnt(), 0u);
    apply(table, R"({"table":{"rows":[[3,"c"],[1],[2,"b","x"],[5,"a"]]}})");
    // The count is that of the widest row here, as no header was sent.
    EXPECT_EQ(table.columnCnt(), 3u);

    table.sort(0, true);
    EXPECT_EQ(rowJson(table.rows[0]), parseTableJson("[1]"));
    EXPECT_EQ(table.rows[3][0].asInt(), 5);
    table.sort(0, false);
    EXPECT_EQ(table.rows[0][0].asInt(), 5);
    // Sorting with arguments stores them in the static members, which a later sort() without
    // arguments uses.
    EXPECT_EQ(ExtJsonTable::sortColumn, 0);
    EXPECT_FALSE(ExtJsonTable::sortOrder);

    // Rows without the column first, whatever the order.
    for (bool order : { true, false }) {
        table.sort(1, order);
        EXPECT_EQ(rowJson(table.rows[0]), parseTableJson("[1]")) << order;
        EXPECT_EQ(table.rows[1][1].asString(), order ? "a" : "c") << order;
    }
    // Only one row has a third cell, so it ends last; the others lack the column and go shorter
    // first, which puts [1] in front.
    table.sort(2, true);
    EXPECT_EQ(table.rows[0].size(), 1u);
    EXPECT_EQ(table.rows[3].size(), 3u);

    table.sort(-1, true);   // by number of cells
    EXPECT_EQ(table.rows.front().size(), 1u);
    EXPECT_EQ(table.rows.back().size(), 3u);

    // The previous sort left -1 here. Setting 0 first shows that the rejected column 3, one past
    // the last valid index 2, is not stored.
    ExtJsonTable::sortColumn = 0;
    table.sort(3, false);   // beyond the columns: nothing happens
    EXPECT_EQ(ExtJsonTable::sortColumn, 0);

    // Mixed types order by type first: null, numbers, strings.
    ExtJsonTable mixed;
    apply(mixed, R"({"table":{"rows":[["s"],[2],[null],[true]]}})");
    mixed.sort(0, true);
    EXPECT_TRUE(mixed.rows[0][0].isNull());
    EXPECT_EQ(mixed.rows[1][0].asInt(), 2);
    EXPECT_TRUE(mixed.rows[2][0].isString());
    // Booleans come after strings, so true ends last.
    EXPECT_TRUE(mixed.rows[3][0].isBool());

    table.clear(false);
    EXPECT_TRUE(table.rows.empty());
    apply(table, R"({"table":{"header":["h"]}})");
    table.clear(true);
    EXPECT_TRUE(table.header.empty());
}

}  // namespace
