/*
 * Accepts a text holding one JSON document or several in a row and passes each to parseJson. A
 * single scan finds the joins and builds an array text beside the original. Parsing comes before
 * any delivery, so one malformed document means that none is handed on.
 */
#include "core/base/jsonparsing.h"

#include "core/base/jsonable.h"
#include "core/base/jsonsavable.h"
#include "core/report/report.h"

namespace quorvel {

bool JsonParsing::parseJsonString(const std::string& text, int taskId, const std::string& context)
{
    // Documents written back to back ("}{", "][", "}\n{") become elements of
    // one array.  Brackets inside string literals are left alone.
    std::string work = "[";
    work.reserve(text.size() + 16);
    bool several = false;
    bool inString = false, escaped = false;
    char last = 0;
    for (char ch : text) {
        const auto code = static_cast<unsigned char>(ch);
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (ch == '\\') {
                escaped = true;
            } else if (ch == '"') {
                inString = false;
                last = ch;
            }
        } else {
            // In valid JSON a closing bracket is never followed directly by an opening one, so
            // this marks a new document: "{}{}" becomes "[{},{}]".
            if ((ch == '[' || ch == '{') && (last == ']' || last == '}')) {
                work += ',';
                several = true;
            }
            if (ch == '"') inString = true;
            // Blanks and line breaks do not count, so a join is found across them.
            if (code >= 33 && code <= 127) last = ch;
        }
        work += ch;
    }
    work += ']';

    Json::Value json;
    std::string errors;
    if (!JsonSavable::loadFromJsonString(several ? work : text, json, errors)) return false;

    if (several) {
        for (const auto& element : json) {
            // parseJson takes a modifiable reference, so each element is copied.
            Json::Value doc = element;
            parseJson(doc, taskId, context);
        }
    } else {
        parseJson(json, taskId, context);
    }
    return true;
}

void JsonParsing::parseJson(Json::Value& json, int taskId, const std::string&)
{
    report(ReportKind::info, "JsonParsing::parseJson, taskId: " + std::to_string(taskId));
    Jsonable::printOut(json, "");
}

}  // namespace quorvel
