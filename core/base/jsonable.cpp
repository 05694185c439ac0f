/*
 * Builds the text form of an object on the two conversions its class supplies, load() and
 * saveToJson(). Incoming text is parsed by JsonSavable and the value handed to load(); outgoing
 * values pass through json2String. The static helpers work on bare values and need no object.
 */
#include "core/base/jsonable.h"

#include <memory>
#include <sstream>

#include <json/writer.h>

#include "core/base/jsonsavable.h"
#include "core/report/report.h"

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
    // A writer of each kind per thread: building one costs more than
    // writing a short message (a lent engine's line is one).
    thread_local std::unique_ptr<Json::StreamWriter> writers[2];
    std::unique_ptr<Json::StreamWriter>& writer = writers[indented ? 1 : 0];
    if (!writer) {
        Json::StreamWriterBuilder builder;
        // An empty indentation makes the writer leave out line breaks, which gives the one-line
        // form.
        builder["indentation"] = indented ? "  " : "";
        writer.reset(builder.newStreamWriter());
    }
    std::ostringstream out;
    writer->write(value, &out);
    return out.str();
}

// From {"a":1} and a source {"a":2,"b":3}, overwrite gives a = 2 and b = 3, keepExisting a = 1 and
// b = 3. A source that is no object changes nothing; dst must be an object or null to take named
// members.
void Jsonable::merge(Json::Value& dst, const Json::Value& src, JsonMerge mode)
{
    if (!src.isObject()) return;
    for (const auto& name : src.getMemberNames()) {
        if (mode == JsonMerge::overwrite || !dst.isMember(name)) {
            dst[name] = src[name];
        }
    }
}

namespace {

// The order of the tests matters: jsoncpp's isDouble() also accepts integers, so isInt() must come
// first. Whole numbers too large for an int are written through asDouble(). Null reaches the last
// branch and appears as empty braces.
void writeJson(std::ostream& out, const Json::Value& value, const std::string& indent)
{
    if (value.isString()) {
        out << "\"" << value.asString() << "\"";
    } else if (value.isInt()) {
        out << value.asInt();
    } else if (value.isDouble()) {
        out << value.asDouble();
    } else if (value.isBool()) {
        out << (value.asBool() ? "true" : "false");
    } else if (value.isArray()) {
        out << "[" << '\n';
        for (const auto& element : value) {
            writeJson(out, element, indent + "  ");
            out << "," << '\n';
        }
        out << indent << '\n' << "]," << '\n';
    } else {
        out << indent << "{" << '\n';
        if (value.isObject()) {
            for (const auto& name : value.getMemberNames()) {
                out << indent << "\"" << name << "\" : ";
                writeJson(out, value[name], indent + "  ");
                out << "," << '\n';
            }
        }
        out << indent << "}," << '\n';
    }
}

}  // namespace

void Jsonable::printOut(const Json::Value& value, std::string indent)
{
    std::ostringstream out;
    writeJson(out, value, indent);
    std::string text = out.str();
    if (!text.empty() && text.back() == '\n') text.pop_back();
    report(ReportKind::info, text);
}

}  // namespace quorvel
