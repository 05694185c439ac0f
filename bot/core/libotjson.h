#pragma once
// Small readers shared by the bot's files: members of the service's JSON
// objects (absent or of another type: empty text, 0) and the concurrency.
#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cstring>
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

// A text member into out, which is left alone when it holds the text
// already (a stream's states repeat long move lists); empty when absent.
inline void readText(const Json::Value& v, const char* key, std::string& out)
{
    const char* begin = nullptr;
    const char* end = nullptr;
    const Json::Value* member = v.isObject() ? v.find(key, key + std::strlen(key)) : nullptr;
    if (!member || !member->isString() || !member->getString(&begin, &end)) {
        out.clear();
        return;
    }
    const size_t size = static_cast<size_t>(end - begin);
    if (out.size() != size || out.compare(0, size, begin, size) != 0) out.assign(begin, size);
}

inline int number(const Json::Value& v, const char* key)
{
    return v.isObject() && v.isMember(key) && v[key].isNumeric() ? v[key].asInt() : 0;
}

// One JSON text (a stream's line, a reply's body).
inline bool parseLine(const QByteArray& line, Json::Value& value)
{
    // One reader per thread: building one reads a dozen settings by name,
    // which costs more than a stream's short lines.
    thread_local const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    return reader->parse(line.constData(), line.constData() + line.size(), &value, nullptr);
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
