#include "engine/jsontable/extjsontable.h"

#include "core/report/report.h"

#include <algorithm>
#include <map>

#include <json/json.h>

namespace quorvel {

const std::string DefaultTableName = "_defaultTableName_";

int ExtJsonTable::sortColumn = 0;
bool ExtJsonTable::sortOrder = true;

std::string ExtJsonTable::getTableName(const Json::Value& obj)
{
    try {
        if (!obj.isObject() || !obj.isMember("table")) {
            return std::string();
        }
        const Json::Value& table = obj["table"];
        if (table.isObject() && table.isMember("name")) {
            return table["name"].asString();
        }
        return DefaultTableName;
    } catch (const Json::Exception& e) {
        report(ReportKind::error,
               std::string("Error: Engine::parseExtJson Exception when parsing json from stream - ") + e.what());
        return std::string();
    }
}

void ExtJsonTable::parse(const Json::Value& obj)
{
    if (obj.isObject() && obj.isMember("table")) {
        parseTables(obj["table"]);
    }
}

void ExtJsonTable::parseTables(const Json::Value& table)
{
    if (!table.isObject()) {
        return;
    }
    name = table.isMember("name") ? table["name"].asString() : DefaultTableName;

    std::set<std::string> keys;
    if (table.isMember("updateby")) {
        keys.insert(table["updateby"].asString());
    }
    if (table.isMember("keys")) {
        for (const auto& key : table["keys"]) {
            keys.insert(key.asString());
        }
    }

    if (table.isMember("header") && table["header"].isArray()) {
        std::vector<std::string> newHeader;
        for (const auto& column : table["header"]) {
            newHeader.push_back(column.asString());
        }
        header = std::move(newHeader);
    }

    if (table.isMember("row") && table["row"].isArray()) {
        parseTableRow(table["row"], keys);
    }
    if (table.isMember("rows") && table["rows"].isArray()) {
        for (const auto& row : table["rows"]) {
            parseTableRow(row, keys);
        }
    }
}

void ExtJsonTable::parseTableRow(const Json::Value& rowValue, const std::set<std::string>& keys)
{
    std::vector<Json::Value> row;
    std::map<std::string, Json::Value> named;
    bool hasNamed = false;

    if (rowValue.isArray() || rowValue.isObject()) {
        // An object iterates its members in name order.
        for (const auto& element : rowValue) {
            if (element.isObject()) {
                hasNamed = true;
                for (const auto& member : element.getMemberNames()) {
                    named[member] = element[member];
                    if (std::find(header.begin(), header.end(), member) == header.end()) {
                        header.push_back(member);
                    }
                }
            } else {
                row.push_back(element);
            }
        }
    }
    if (hasNamed) {
        for (const auto& column : header) {
            auto it = named.find(column);
            row.push_back(it != named.end() ? it->second : Json::Value());
        }
    }

    std::vector<std::size_t> keyPositions;
    for (const auto& key : keys) {
        for (std::size_t i = 0; i < header.size(); ++i) {
            if (header[i] == key) {
                keyPositions.push_back(i);
            }
        }
    }

    if (!keyPositions.empty()) {
        auto matches = [&](const std::vector<Json::Value>& stored) {
            for (auto pos : keyPositions) {
                if (pos >= stored.size() || pos >= row.size() || !(stored[pos] == row[pos])) {
                    return false;
                }
            }
            return true;
        };
        for (auto& stored : rows) {
            if (matches(stored)) {
                stored = std::move(row);
                return;
            }
        }
    }

    while (rows.size() >= maxRows) {
        rows.pop_back();
    }
    rows.push_back(std::move(row));
}

std::size_t ExtJsonTable::columnCnt() const
{
    if (!header.empty()) {
        return header.size();
    }
    std::size_t longest = 0;
    for (const auto& row : rows) {
        longest = std::max(longest, row.size());
    }
    return longest;
}

void ExtJsonTable::sort(int column, bool order)
{
    if ((column >= 0 && static_cast<std::size_t>(column) >= columnCnt()) || rows.size() < 2) {
        return;
    }
    sortColumn = column;
    sortOrder = order;
    sort();
}

void ExtJsonTable::sort()
{
    const int column = sortColumn;
    const bool order = sortOrder;
    // Rows without the cell come first, shorter ones before longer ones,
    // whatever the order; equal rows keep their order.
    auto has = [column](const std::vector<Json::Value>& row) {
        return column >= 0 && static_cast<std::size_t>(column) < row.size();
    };
    std::stable_sort(rows.begin(), rows.end(),
                     [column, order, &has](const std::vector<Json::Value>& a, const std::vector<Json::Value>& b) {
                         const bool hasA = has(a), hasB = has(b);
                         if (!hasA || !hasB) return hasA == hasB ? a.size() < b.size() : hasB;
                         return order ? a[column] < b[column] : b[column] < a[column];
                     });
}

void ExtJsonTable::clear(bool withHeader)
{
    rows.clear();
    if (withHeader) {
        header.clear();
    }
}

}  // namespace quorvel
