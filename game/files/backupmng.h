#pragma once
// Writes one JSON file safely and keeps older versions of it: numbered
// copies that rotate on every save and one copy per calendar day.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include <json/value.h>

namespace quorvel {

class BackupMng {
public:
    virtual ~BackupMng() = default;

    void setupBackup(const std::string& name, const std::string& folder,
                     const std::string& backupFolder, int backupCount, bool indent);

    // folder + "/" + name + ".json"
    std::string getMainJsonPath() const;

    // Saves json to path (the main file when empty) and rotates the copies,
    // which are always named after `name`.  False when the file could not be
    // written; the previous version then stays where it was.
    bool saveToJsonFile(const Json::Value& json, const std::string& path);
    // The same with the text that write puts on the stream.
    bool saveToFile(const std::function<void(std::ostream&)>& write, const std::string& path);

    // Rotation and the day's copy, made from numbered copy 0.
    void doBackups();
    bool backupByDay(const std::string& copy0, const std::string& plainBackup);

    // The local date as ".day%Y%m%d".
    std::string getDateString() const;

    // backupFolder + "/" + name + ".json.bk", and that + "." + k.
    std::string getPlainBackupPath() const;
    std::string getNumberedBackupPath(int k) const;
    // The copies that exist and are not empty, newest first: the numbered
    // ones, the plain one, then the daily ones.
    std::vector<std::string> backupPathsNewestFirst() const;

    std::string name;
    std::string folder;
    std::string backupFolder;   // must not be empty
    int32_t backupCount = 6;    // numbered copies 1 .. N-1 and N daily copies
    bool indent = true;
    bool dailyBackup = true;
};

}  // namespace quorvel
