#include "core/base/jsonsavable.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

#include <json/reader.h>
#include <json/writer.h>

#include "core/base/durablefile.h"
#include "core/base/helpers.h"
#include "core/report/report.h"

namespace quorvel {

bool JsonSavable::loadFromJsonFile(bool verbose)
{
    return loadFromJsonFile(jsonPath, verbose);
}

bool JsonSavable::loadFromJsonFile(const std::string& path, bool verbose)
{
    try {
        Json::Value json;
        if (_loadFromJsonFile(path, json, verbose)) {
            return parseJsonAfterLoading(json);
        }
    } catch (const Json::Exception& e) {
        if (verbose) {
            report(ReportKind::error, std::string("Error: Exception when parsing json file - ") + e.what());
        }
    }
    return false;
}

bool JsonSavable::_loadFromJsonFile(const std::string& path, Json::Value& json, bool verbose)
{
    jsonPath = path;
    return loadFromJsonFile(path, json, verbose);
}

bool JsonSavable::loadFromJsonString(const std::string& text, bool verbose)
{
    Json::Value json;
    std::string errors;
    if (!loadFromJsonString(text, json, errors)) return false;
    try {
        return parseJsonAfterLoading(json);
    } catch (const Json::Exception& e) {
        if (verbose) {
            report(ReportKind::error, std::string("Error: Exception when parsing json from stream - ") + e.what());
        }
    }
    return false;
}

bool JsonSavable::saveToJsonFile(bool makeBackup)
{
    Json::Value json = createJsonForSaving();
    return saveToJsonFile(makeBackup, json);
}

bool JsonSavable::saveToJsonFile(bool makeBackup, Json::Value& json)
{
    const std::string backupPath = makeBackup ? jsonPath + ".bk" : std::string();
    return saveToJsonFile(jsonPath, backupPath, json, jsonIndented);
}

std::string JsonSavable::getJsonString()
{
    return createJsonForSaving().toStyledString();
}

bool JsonSavable::loadFromJsonFile(const std::string& path, Json::Value& json, bool verbose)
{
    std::string errors;
    const bool ok = loadFromJsonFile(path, json, errors);
    if (!ok && verbose && errors.rfind("Exception", 0) == 0) {
        report(ReportKind::error, "Error: " + errors);
    }
    return ok;
}

bool JsonSavable::loadFromJsonFile(const std::string& path, Json::Value& json, std::string& errors)
{
    errors.clear();
    try {
        std::ifstream in(path);
        if (!in.is_open()) {
            errors = "cannot open the file";
            return false;
        }
        if (in.peek() == std::ifstream::traits_type::eof()) {
            errors = "the file is empty";
            return false;
        }
        Json::CharReaderBuilder builder;
        if (Json::parseFromStream(builder, in, &json, &errors)) return true;
        // The parser's text ends in a line feed and may span lines.
        while (!errors.empty() && (errors.back() == '\n' || errors.back() == ' ')) errors.pop_back();
        for (auto& c : errors) {
            if (c == '\n') c = ' ';
        }
        if (errors.empty()) errors = "not a JSON document";
    } catch (const Json::Exception& e) {
        errors = std::string("Exception when parsing json from stream - ") + e.what();
    }
    return false;
}

bool JsonSavable::loadFromJsonString(const std::string& text, Json::Value& json, std::string& errors)
{
    try {
        std::istringstream in(text);
        Json::CharReaderBuilder builder;
        return Json::parseFromStream(builder, in, &json, &errors);
    } catch (const Json::Exception& e) {
        report(ReportKind::error, std::string("Error: Exception when parsing json from string - ") + e.what());
    }
    return false;
}

bool JsonSavable::loadFromJsonString(const std::string& text, Json::Value& json, bool)
{
    std::string errors;
    return loadFromJsonString(text, json, errors);
}

namespace {

bool fileStatus(const std::string& path, struct stat& st)
{
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

std::unique_ptr<Json::StreamWriter> JsonSavable::newJsonWriter(bool indented)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = indented ? "  " : "";
    builder["precision"] = 3;
    builder["precisionType"] = "decimal";
    // Texts go out byte for byte: escaping reads them as UTF-8 and mangles
    // any that is not (a Latin-1 file name), so they would not come back.
    builder["emitUTF8"] = true;
    return std::unique_ptr<Json::StreamWriter>(builder.newStreamWriter());
}

std::string JsonSavable::jsonText(const Json::Value& json, bool indented)
{
    std::ostringstream out;
    newJsonWriter(indented)->write(json, &out);
    return out.str();
}

bool JsonSavable::saveToJsonFile(const std::string& path, const std::string& backupPath,
                                 const Json::Value& json, bool indented)
{
    return saveToFile(path, backupPath, [&json, indented](std::ostream& out) {
        newJsonWriter(indented)->write(json, &out);
    });
}

namespace {

// Saves of one path from several threads (the engines file from a detection
// and from the window) would share its ".tmp": one at a time per path.
std::shared_ptr<std::mutex> saveLockOf(const std::string& path)
{
    static std::mutex mapMutex;
    static std::map<std::string, std::weak_ptr<std::mutex>> locks;
    std::lock_guard<std::mutex> guard(mapMutex);
    std::shared_ptr<std::mutex> lock = locks[path].lock();
    if (!lock) {
        lock = std::make_shared<std::mutex>();
        locks[path] = lock;
    }
    // Paths no save holds any more are let go.
    for (auto it = locks.begin(); it != locks.end();) {
        it = it->second.expired() ? locks.erase(it) : std::next(it);
    }
    return lock;
}

}  // namespace

bool JsonSavable::saveToFile(const std::string& path, const std::string& backupPath,
                             const std::function<void(std::ostream&)>& write)
{
    const std::shared_ptr<std::mutex> pathLock = saveLockOf(path);
    std::lock_guard<std::mutex> saving(*pathLock);
    const std::string tmpPath = path + ".tmp";

    // The rename would replace a file the user made read-only (write bits
    // off, which stops even the superuser's save) as if it were writable.
    struct stat stored;
    if (fileStatus(path, stored) && S_ISREG(stored.st_mode) &&
        ((stored.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0)) {
        errno = EACCES;
        return false;
    }

    {
        std::ofstream out(tmpPath, std::ios::out | std::ios::trunc);
        if (!out.is_open()) return false;

        write(out);
        out.flush();
        bool written = out.good();
        out.close();
        if (!written || out.fail()) {
            // A full disk or an I/O error: the half-written document must
            // never take the place of the stored file.
            std::remove(tmpPath.c_str());
            return false;
        }
    }

    struct stat current;
    if (!backupPath.empty() && fileStatus(path, current)) {
        // Copy rather than rename, so the stored file stays in place until
        // the new one atomically replaces it.
        removeFile(backupPath);
        copyFile(path, backupPath);
        struct stat backup;
        if (!fileStatus(backupPath, backup) || backup.st_size != current.st_size) {
            std::remove(tmpPath.c_str());
            return false;
        }
    }

    // rename() replaces the target in one step: at any moment either the
    // previous or the new document is there under the file's own name.
    if (!replaceFileDurably(tmpPath, path)) {
        std::remove(tmpPath.c_str());
        return false;
    }
    return true;
}

}  // namespace quorvel
