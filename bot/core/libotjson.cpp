#include "bot/core/libotjson.h"

#include <simdjson.h>

namespace {

// The parsed document as the bot's readers take it: members, strings and
// numbers as jsoncpp's own reader gives them (a repeated key: the last).
void copyJsonInto(simdjson::dom::element element, Json::Value& out)
{
    using Type = simdjson::dom::element_type;
    switch (element.type()) {
    case Type::OBJECT:
        out = Json::Value(Json::objectValue);
        for (const simdjson::dom::key_value_pair field : simdjson::dom::object(element)) {
            copyJsonInto(field.value, *out.demand(field.key.data(), field.key.data() + field.key.size()));
        }
        break;
    case Type::ARRAY: {
        out = Json::Value(Json::arrayValue);
        Json::ArrayIndex index = 0;
        for (const simdjson::dom::element item : simdjson::dom::array(element)) copyJsonInto(item, out[index++]);
        break;
    }
    case Type::STRING: {
        const std::string_view text = element.get_string().value_unsafe();
        out = Json::Value(text.data(), text.data() + text.size());
        break;
    }
    case Type::INT64:
        out = Json::Value(static_cast<Json::Int64>(element.get_int64().value_unsafe()));
        break;
    case Type::UINT64:
        out = Json::Value(static_cast<Json::UInt64>(element.get_uint64().value_unsafe()));
        break;
    case Type::DOUBLE:
        out = Json::Value(element.get_double().value_unsafe());
        break;
    case Type::BOOL:
        out = Json::Value(element.get_bool().value_unsafe());
        break;
    case Type::NULL_VALUE:
        out = Json::Value();
        break;
    }
}

}  // namespace

namespace libotjson {

bool parseLine(const QByteArray& line, Json::Value& value)
{
    simdjson::dom::element root;
    auto parseWith = [&](simdjson::dom::parser& parser) {
        if (parser.parse(line.constData(), static_cast<size_t>(line.size())).get(root) != simdjson::SUCCESS) {
            return false;
        }
        Json::Value parsed;
        copyJsonInto(root, parsed);
        value.swap(parsed);
        return true;
    };
    // A stream's states come thousands a second: one parser per thread keeps
    // its buffers. A rare big reply gets a parser of its own, so that its
    // buffers (several times the text) do not stay.
    if (line.size() > 64 * 1024) {
        simdjson::dom::parser own;
        return parseWith(own);
    }
    thread_local simdjson::dom::parser kept;
    return parseWith(kept);
}

}  // namespace libotjson
