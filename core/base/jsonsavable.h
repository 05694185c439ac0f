#pragma once
// Objects that own one JSON file: load it, and save it so that an
// interrupted or failed save never damages the file already on disk.
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include <json/value.h>
#include <json/writer.h>

namespace quorvel {

class JsonSavable {
public:
    virtual ~JsonSavable() = default;

    virtual bool loadFromJsonFile(bool verbose);
    virtual bool loadFromJsonFile(const std::string& path, bool verbose);
    virtual bool loadFromJsonString(const std::string& text, bool verbose);
    virtual bool saveToJsonFile(bool makeBackup);

    virtual std::string getJsonPath() const { return jsonPath; }
    virtual void setJsonPath(const std::string& path) { jsonPath = path; }

    virtual Json::Value createJsonForSaving() { return Json::Value(); }
    // The document in JsonCpp's styled form, for editing in a dialog.
    virtual std::string getJsonString();

    virtual bool saveToJsonFile(bool makeBackup, Json::Value& json);

    // Takes the object's state from a parsed document; true when accepted.
    virtual bool parseJsonAfterLoading(Json::Value&) { return false; }
    // Remembers the path (even when the file is missing), then reads it.
    virtual bool _loadFromJsonFile(const std::string& path, Json::Value& json, bool verbose);

    static bool loadFromJsonFile(const std::string& path, Json::Value& json, bool verbose);
    // errors: why the file could not be read ("cannot open the file", "the
    // file is empty" or the parser's message).
    static bool loadFromJsonFile(const std::string& path, Json::Value& json, std::string& errors);
    static bool loadFromJsonString(const std::string& text, Json::Value& json, std::string& errors);
    static bool loadFromJsonString(const std::string& text, Json::Value& json, bool verbose);

    // Writes path + ".tmp", checks it was written whole, keeps the previous
    // file as backupPath when that is not empty, then renames the ".tmp" over
    // path.  False on any failure, with the previous file left as it was;
    // also for a stored file without write permission (errno EACCES).
    static bool saveToJsonFile(const std::string& path, const std::string& backupPath,
                               const Json::Value& json, bool indented);
    // The same safe write of a text that write puts on the stream.
    static bool saveToFile(const std::string& path, const std::string& backupPath,
                           const std::function<void(std::ostream&)>& write);
    // The writer of every JSON file the program saves, and its text of one value.
    static std::unique_ptr<Json::StreamWriter> newJsonWriter(bool indented);
    static std::string jsonText(const Json::Value& json, bool indented);

    std::string jsonPath;
    bool jsonIndented = true;
};

}  // namespace quorvel
