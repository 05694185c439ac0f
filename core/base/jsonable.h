#pragma once
// Objects that turn themselves into a Json::Value and back.
#include <string>

#include <json/forwards.h>

#include "core/base/obj.h"

namespace quorvel {

enum JsonMerge {
    overwrite = 0,     // the source's member replaces the destination's
    keepExisting = 1   // a member is copied only when the destination lacks it
};

class Jsonable : public Obj {
public:
    using Obj::printOut;

    virtual bool load(const Json::Value& obj) = 0;
    virtual Json::Value saveToJson() const = 0;

    // False for an empty text or one that does not parse; else load()'s answer.
    virtual bool loadFromJsonString(const std::string& text);
    // The compact one-line form of saveToJson().
    virtual std::string saveToJsonString() const;

    static std::string json2String(const Json::Value& value, bool indented);
    // One level deep: an object member present on both sides is not merged.
    static void merge(Json::Value& dst, const Json::Value& src, JsonMerge mode);
    // Console dump for debugging; not valid JSON.
    static void printOut(const Json::Value& value, std::string indent);
};

}  // namespace quorvel
