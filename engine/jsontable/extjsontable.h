#pragma once
// A table an engine sends inside its search information as JSON: named
// columns and rows of values.  Successive messages add rows or update rows
// in place (by key columns).
#include <set>
#include <string>
#include <vector>

#include <json/value.h>

#include "core/base/obj.h"

namespace quorvel {

// Name of a table the engine sends without one.
extern const std::string DefaultTableName;

class ExtJsonTable : public Obj {
public:
    static constexpr std::size_t maxRows = 200;

    // The name of the table a message carries; empty without "table".
    static std::string getTableName(const Json::Value& obj);

    // Apply one message (the engine's whole object).  Throws Json::Exception
    // when a text member holds an array or object; the caller works on a copy.
    void parse(const Json::Value& obj);
    void parseTables(const Json::Value& table);
    void parseTableRow(const Json::Value& row, const std::set<std::string>& keys);

    std::size_t columnCnt() const;
    void sort(int column, bool order);
    void sort();
    void clear(bool withHeader);

    std::string name;
    std::vector<std::string> header;
    std::vector<std::vector<Json::Value>> rows;

    // Shared by every table: the views sort on one thread only.
    static int sortColumn;
    static bool sortOrder;
};

}  // namespace quorvel
