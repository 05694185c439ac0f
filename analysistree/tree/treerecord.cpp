/*
 * Turns a project's settings into JSON and back, and reads a tree file's idx from its name.
 * Loading takes over members of a fitting type and sets unknown ones aside; saving starts from
 * those and lays the known ones on top. The default file name built from idx follows the same
 * pattern that the path parser takes apart, so the two must change together.
 */
#include "analysistree/tree/treerecord.h"

#include <algorithm>
#include <iterator>

#include "core/base/helpers.h"
#include "game/tourmng/tourfilemng.h"

namespace dpa {

TreeRecord::TreeRecord() : variant(quorvel::chessVariant) {}

std::string TreeRecord::configFolder()
{
    std::string folder = quorvel::tourFileMng.folder;
    // An empty folder stays empty: a separator added to it would turn a relative path into one
    // from the root.
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += "/";
    return folder;
}

std::string TreeRecord::getDataPath() const
{
    if (!dataPath.empty()) return dataPath;
    return configFolder() + "vka" + "/" + "quorvel-vka" + "." + std::to_string(idx) + ".json";
}

bool TreeRecord::isValid() const
{
    if (idx < 0 || name.empty() || top <= 0) return false;
    // Mode 0 needs a depth and mode 1 a time; the others need both, so mode 2 with depth 20 and
    // moveTime 0 is refused.
    switch (static_cast<int>(timerMode)) {
    case 0: return depth > 0;
    case 1: return moveTime > 0;
    default: return depth > 0 && moveTime > 0;
    }
}

std::string TreeRecord::toString() const
{
    return "idx: " + std::to_string(idx) + ", name: " + name + ", fen: " + fen +
           ", nodeCnt: " + std::to_string(nodeCnt);
}

bool TreeRecord::load(const Json::Value& obj)
{
    if (!obj.isObject()) return false;
    auto readInt = [&obj](const char* key, auto& out) {
        // A missing or unfitting member leaves the field as it was, so a fresh record keeps its
        // defaults, such as top 10.
        if (obj.isMember(key) && obj[key].isConvertibleTo(Json::intValue)) out = obj[key].asInt();
    };
    auto readText = [&obj](const char* key, std::string& out) {
        if (obj.isMember(key) && obj[key].isString()) out = obj[key].asString();
    };
    readInt("idx", idx);
    readText("name", name);
    readText("fen", fen);
    readInt("nodeCnt", nodeCnt);
    hasNodes = static_cast<int>(nodeCnt) > 0;
    variant = quorvel::chessVariant;
    if (obj.isMember("variant") && obj["variant"].isString()) {
        variant = quorvel::string2ChessVariant(obj["variant"].asString());
    }
    readInt("expandingMode", expandingMode);
    readInt("topMode", topMode);
    readInt("top", top);
    readInt("maxPly", maxPly);
    readInt("depth", depth);
    readInt("moveTime", moveTime);
    readInt("timerMode", timerMode);
    // A mode outside 0 to 3 falls back to depth only: 7 becomes 0, and isValid then asks for a
    // depth.
    if (static_cast<int>(timerMode) < 0 || static_cast<int>(timerMode) > 3) timerMode = 0;
    if (obj.isMember("internodes") && obj["internodes"].isConvertibleTo(Json::booleanValue)) {
        internodes = obj["internodes"].asBool();
    }
    // Kept so that a project made on a named file opens that file again.
    readText("dataPath", dataPath);
    static const char* const known[] = {"idx",     "name",  "fen",      "nodeCnt",   "variant",    "expandingMode",
                                        "topMode", "top",   "maxPly",   "depth",     "moveTime",   "timerMode",
                                        "internodes", "dataPath"};
    // Started afresh at each load, so nothing of an entry read earlier gets into the next save. A
    // member newly read above must also join the known list, or its old value is carried along
    // here as well.
    otherMembers = Json::Value(Json::objectValue);
    for (const std::string& member : obj.getMemberNames()) {
        if (std::find(std::begin(known), std::end(known), member) == std::end(known)) {
            otherMembers[member] = obj[member];
        }
    }
    return true;
}

Json::Value TreeRecord::saveToJson() const
{
    // A record that was never loaded has no kept object and starts from an empty one.
    Json::Value obj = otherMembers.isObject() ? otherMembers : Json::Value(Json::objectValue);
    obj["idx"] = idx;
    obj["name"] = name;
    obj["fen"] = fen;
    obj["nodeCnt"] = static_cast<int>(nodeCnt);
    obj["variant"] = quorvel::chessVariant2String(variant);
    obj["expandingMode"] = static_cast<int>(expandingMode);
    obj["topMode"] = static_cast<int>(topMode);
    obj["top"] = static_cast<int>(top);
    obj["maxPly"] = static_cast<int>(maxPly);
    obj["depth"] = static_cast<int>(depth);
    obj["moveTime"] = static_cast<int>(moveTime);
    obj["timerMode"] = static_cast<int>(timerMode);
    obj["internodes"] = static_cast<bool>(internodes);
    if (!dataPath.empty()) obj["dataPath"] = dataPath;
    return obj;
}

void TreeJsonDataFileRecord::setPath(const std::string& path_)
{
    path = path_;
    fileName = quorvel::getFileNameAndExt(path);
    const auto parts = quorvel::splitString(fileName, '.');
    // Reset before the name is checked, so a path that does not match keeps nothing of the file
    // set before.
    valid = false;
    idx = -1;
    suffix.clear();
    lastWriteTime = -1;
    if (parts.size() <= 2 || parts[0] != "quorvel-vka") return;
    lastWriteTime = static_cast<int64_t>(quorvel::getFileLastWriteTime(path));
    const std::string& number = parts[1];
    // Nine digits at most keep std::stoi within int, where a longer number could throw.
    // "quorvel-vka.12.json" gives idx 12 and suffix "json"; "quorvel-vka.1x.json" gives idx -1 and
    // is not valid.
    bool digits = !number.empty() && number.size() <= 9;
    for (char c : number) digits = digits && c >= '0' && c <= '9';
    idx = digits ? std::stoi(number) : -1;
    suffix = parts.back();
    valid = idx >= 0 && idx < 1000000;
}

}  // namespace dpa
