#pragma once
// Small readers shared by the bot's files: members of the service's JSON
// objects (absent or of another type: empty text, 0) and the concurrency.
#include <QString>

#include <algorithm>

#include <json/value.h>

#include "uikit/settings/settings.h"

namespace libotjson {

inline QString text(const Json::Value& v, const char* key)
{
    return v.isObject() && v.isMember(key) && v[key].isString() ? QString::fromStdString(v[key].asString())
                                                                 : QString();
}

inline int number(const Json::Value& v, const char* key)
{
    return v.isObject() && v.isMember(key) && v[key].isNumeric() ? v[key].asInt() : 0;
}

// Games all bots may play at once, never below 1.
inline int concurrency()
{
    return Settings::instance ? std::max(1, Settings::instance->lichess_bot_concurrency) : 1;
}

}  // namespace libotjson
