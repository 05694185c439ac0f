#include "core/base/jsonable.h"

#include <iostream>

#include <json/writer.h>

#include "core/base/jsonsavable.h"

namespace quorvel {

bool Jsonable::loadFromJsonString(const std::string& text)
{
    if (text.empty()) return false;
    Json::Value value;
    std::string errors;
    if (!JsonSavable::loadFromJsonString(text, value, errors)) return false;
    return load(value);
}

std::string Jsonable::saveToJsonString() const
{
    return json2String(saveToJson(), false);
}

std::string Jsonable::json2String(const Json::Value& value, bool indented)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = indented ? "  " : "";
    return Json::writeString(builder, value);
}

void Jsonable::merge(Json::Value& dst, const Json::Value& src, JsonMerge mode)
{
    if (!src.isObject()) return;
    for (const auto& name : src.getMemberNames()) {
        if (mode == JsonMerge::overwrite || !dst.isMember(name)) {
            dst[name] = src[name];
        }
    }
}

void Jsonable::printOut(const Json::Value& value, std::string indent)
{
    if (value.isString()) {
        std::cout << "\"" << value.asString() << "\"";
    } else if (value.isInt()) {
        std::cout << value.asInt();
    } else if (value.isDouble()) {
        std::cout << value.asDouble();
    } else if (value.isBool()) {
        std::cout << (value.asBool() ? "true" : "false");
    } else if (value.isArray()) {
        std::cout << "[" << std::endl;
        for (const auto& element : value) {
            printOut(element, indent + "  ");
            std::cout << "," << std::endl;
        }
        std::cout << indent << std::endl << "]," << std::endl;
    } else {
        std::cout << indent << "{" << std::endl;
        if (value.isObject()) {
            for (const auto& name : value.getMemberNames()) {
                std::cout << indent << "\"" << name << "\" : ";
                printOut(value[name], indent + "  ");
                std::cout << "," << std::endl;
            }
        }
        std::cout << indent << "}," << std::endl;
    }
}

}  // namespace quorvel
