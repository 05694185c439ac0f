#pragma once
// Small readers shared by the bot's files: members of the service's JSON
// objects (absent or of another type: empty text, 0) and the concurrency.
#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include <json/value.h>

#include "uikit/settings/settings.h"

namespace libotjson {

inline QString text(const Json::Value& v, const char* key)
{
    return v.isObject() && v.isMember(key) && v[key].isString() ? QString::fromStdString(v[key].asString())
                                                                 : QString();
}

// A number member as an int, one out of range at the nearest end (jsoncpp
// would throw); absent or not a number: 0.
inline int number(const Json::Value& v, const char* key)
{
    const Json::Value* member = v.isObject() ? v.find(key, key + std::strlen(key)) : nullptr;
    if (!member || !member->isNumeric()) return 0;
    if (member->isInt()) return member->asInt();
    const double d = member->asDouble();
    return d <= std::numeric_limits<int>::min() ? std::numeric_limits<int>::min()
         : d >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                : static_cast<int>(d);
}

// A boolean member; absent or of another type: false.
inline bool flag(const Json::Value& v, const char* key)
{
    const Json::Value* member = v.isObject() ? v.find(key, key + std::strlen(key)) : nullptr;
    return member && member->isBool() && member->asBool();
}

// A member of v, or null when v is not an object (jsoncpp's own operator[]
// throws on a text or a number).
inline const Json::Value& member(const Json::Value& v, const char* key)
{
    static const Json::Value none;
    const Json::Value* found = v.isObject() ? v.find(key, key + std::strlen(key)) : nullptr;
    return found ? *found : none;
}

// One JSON text (a stream's line, a reply's body), strictly: false, and
// value left alone, for anything but one well-formed UTF-8 JSON value.
bool parseLine(const QByteArray& line, Json::Value& value);

// An id or user name that may stand in a request's path.
inline bool safeId(const QString& id)
{
    // A loop, not a pattern: it runs for every move posted, and a pattern's
    // "$" would let a final "\n" through.
    if (id.isEmpty() || id.size() > 64) return false;
    for (const QChar c : id) {
        const ushort u = c.unicode();
        if (!((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-')) {
            return false;
        }
    }
    return true;
}

// Games all bots may play at once, never below 1.
inline int concurrency()
{
    return Settings::instance ? std::max(1, Settings::instance->lichess_bot_concurrency) : 1;
}

}  // namespace libotjson
