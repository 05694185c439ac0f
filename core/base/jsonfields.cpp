/*
 * Reads members of a JSON object by checking their kind before converting, so that a wrong kind
 * never reaches a jsoncpp conversion. The get methods separate a missing member, which quietly
 * gives the fallback, from a wrong one, which also adds to errorList. The static forms share the
 * same checks but record nothing.
 */
#include "core/base/jsonfields.h"

namespace quorvel {

namespace {

// One lasting null, so that a reference to it stays valid after the call.
const Json::Value& nullValue()
{
    static const Json::Value null;
    return null;
}

const Json::Value& memberOf(const Json::Value& obj, const char* key)
{
    // jsoncpp's find() accepts only an object or null, so other kinds are turned away first.
    if (!obj.isObject()) return nullValue();
    const Json::Value* found = obj.find(key, key + std::char_traits<char>::length(key));
    return found ? *found : nullValue();
}

std::string quotedKey(const char* key)
{
    return std::string("\"") + key + "\"";
}

}  // namespace

// Only a reference is kept: the value must outlive the reader.
JsonFields::JsonFields(const Json::Value& obj_) : obj(obj_) {}

// A member holding null counts as present, so the get methods report it as the wrong kind.
bool JsonFields::has(const char* key) const
{
    return obj.isObject() && obj.isMember(key);
}

const Json::Value& JsonFields::value(const char* key) const
{
    return memberOf(obj, key);
}

int JsonFields::getInt(const char* key, int fallback)
{
    if (!has(key)) return fallback;
    const Json::Value& v = value(key);
    if (isInt(v)) return v.asInt();
    errorList.push_back(quotedKey(key) + " is not an integer");
    return fallback;
}

uint64_t JsonFields::getBits64(const char* key, uint64_t fallback)
{
    if (!has(key)) return fallback;
    const Json::Value& v = value(key);
    if (v.isNumeric() && !v.isBool()) {
        // Unsigned comes first, for values above the signed range. Negative ones keep their bit
        // pattern: -1 becomes 64 set bits.
        if (v.isUInt64()) return v.asUInt64();
        if (v.isInt64()) return static_cast<uint64_t>(v.asInt64());
    }
    errorList.push_back(quotedKey(key) + " is not an integer");
    return fallback;
}

bool JsonFields::getBool(const char* key, bool fallback)
{
    if (!has(key)) return fallback;
    const Json::Value& v = value(key);
    // 1 reads as true and 0 as false, while 0.5 is an error.
    if (isBool(v)) return boolOf(v, fallback);
    errorList.push_back(quotedKey(key) + " is not true or false");
    return fallback;
}

std::string JsonFields::getText(const char* key, const std::string& fallback)
{
    if (!has(key)) return fallback;
    const Json::Value& v = value(key);
    // Checked because asString() would also turn numbers and booleans into text.
    if (v.isString()) return v.asString();
    errorList.push_back(quotedKey(key) + " is not a text");
    return fallback;
}

std::string JsonFields::errorText() const
{
    std::string text;
    for (const auto& e : errorList) {
        if (!text.empty()) text += "; ";
        text += e;
    }
    return text;
}

bool JsonFields::isInt(const Json::Value& v)
{
    // isInt() also takes a real with no fraction that fits.
    return v.isNumeric() && !v.isBool() && v.isInt();
}

bool JsonFields::isBool(const Json::Value& v)
{
    return v.isBool() || isInt(v);
}

int JsonFields::intOf(const Json::Value& v, int fallback)
{
    return isInt(v) ? v.asInt() : fallback;
}

bool JsonFields::boolOf(const Json::Value& v, bool fallback)
{
    if (v.isBool()) return v.asBool();
    if (isInt(v)) return v.asInt() != 0;
    return fallback;
}

std::string JsonFields::textOf(const Json::Value& v, const std::string& fallback)
{
    return v.isString() ? v.asString() : fallback;
}

int JsonFields::intOf(const Json::Value& obj, const char* key, int fallback)
{
    return intOf(memberOf(obj, key), fallback);
}

bool JsonFields::boolOf(const Json::Value& obj, const char* key, bool fallback)
{
    return boolOf(memberOf(obj, key), fallback);
}

std::string JsonFields::textOf(const Json::Value& obj, const char* key, const std::string& fallback)
{
    return textOf(memberOf(obj, key), fallback);
}

}  // namespace quorvel
