#pragma once
// Receivers of JSON over a network stream, where one chunk of text can hold
// several documents one after another.
#include <string>

#include <json/value.h>

namespace quorvel {

class JsonParsing {
public:
    virtual ~JsonParsing() = default;

    // Splits the chunk into its documents and hands each to parseJson, in
    // order; false (and nothing handed over) when the text does not parse.
    virtual bool parseJsonString(const std::string& text, int taskId, const std::string& context);
    virtual void parseJson(Json::Value& json, int taskId, const std::string& context);
};

}  // namespace quorvel
