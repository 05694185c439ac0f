#pragma once
// Type-checked reading of the members of a JSON object, shared by every
// loader of hand-editable files. A missing member gives the default; a member
// of the wrong kind gives the default too and, through a JsonFields reader,
// an error naming the member. Nothing here throws.
#include <cstdint>
#include <string>
#include <vector>

#include <json/value.h>

namespace quorvel {

class JsonFields {
public:
    // obj may be of any kind: a non-object reads as one without members.
    explicit JsonFields(const Json::Value& obj);

    bool has(const char* key) const;
    // The member, or null when obj is no object or lacks it.
    const Json::Value& value(const char* key) const;

    // An integral number that fits an int.
    int getInt(const char* key, int fallback);
    // An integral number of up to 64 bits, signed or not, as its 64 bits.
    uint64_t getBits64(const char* key, uint64_t fallback);
    // true or false; numbers count as their truth value.
    bool getBool(const char* key, bool fallback);
    // A string.
    std::string getText(const char* key, const std::string& fallback = std::string());

    // Errors found so far, one per wrong member: "\"key\" is not an integer".
    const std::vector<std::string>& errors() const { return errorList; }
    bool ok() const { return errorList.empty(); }
    // The errors joined with "; ".
    std::string errorText() const;
    // Adds an error of the caller's own (a member of a kind not read here).
    void addError(const std::string& text) { errorList.push_back(text); }

    // The same rules for one value, without the error list.
    static bool isInt(const Json::Value& v);
    static bool isBool(const Json::Value& v);
    static int intOf(const Json::Value& v, int fallback);
    static bool boolOf(const Json::Value& v, bool fallback);
    static std::string textOf(const Json::Value& v, const std::string& fallback = std::string());

    // The same rules for obj[key], without the error list.
    static int intOf(const Json::Value& obj, const char* key, int fallback);
    static bool boolOf(const Json::Value& obj, const char* key, bool fallback);
    static std::string textOf(const Json::Value& obj, const char* key, const std::string& fallback = std::string());

private:
    const Json::Value& obj;
    std::vector<std::string> errorList;
};

}  // namespace quorvel
