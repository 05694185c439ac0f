#pragma once
// Small readers shared by the bot's files: members of the service's JSON
// objects (absent or of another type: empty text, 0) and the concurrency.
#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <memory>
#include <string>

#include <json/reader.h>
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

// One JSON text (a stream's line, a reply's body).
inline bool parseLine(const QByteArray& line, Json::Value& value)
{
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    return reader->parse(line.constData(), line.constData() + line.size(), &value, &errors);
}

// An id or user name that may stand in a request's path.
inline bool safeId(const QString& id)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return plain.match(id).hasMatch();
}

// Games all bots may play at once, never below 1.
inline int concurrency()
{
    return Settings::instance ? std::max(1, Settings::instance->lichess_bot_concurrency) : 1;
}

}  // namespace libotjson
