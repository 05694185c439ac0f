#include "game/files/backupmng.h"

#include <algorithm>
#include <ctime>
#include <functional>
#include <vector>

#include "core/base/helpers.h"
#include "core/base/jsonsavable.h"

namespace quorvel {

void BackupMng::setupBackup(const std::string& name_, const std::string& folder_,
                            const std::string& backupFolder_, int backupCount_, bool indent_)
{
    name = name_;
    folder = folder_;
    backupFolder = backupFolder_;
    backupCount = backupCount_;
    indent = indent_;
}

std::string BackupMng::getMainJsonPath() const
{
    return folder + "/" + name + ".json";
}

std::string BackupMng::getPlainBackupPath() const
{
    return backupFolder + "/" + name + ".json.bk";
}

std::string BackupMng::getNumberedBackupPath(int k) const
{
    return getPlainBackupPath() + "." + std::to_string(k);
}

std::vector<std::string> BackupMng::backupPathsNewestFirst() const
{
    std::vector<std::string> paths;
    for (int k = 1; k < backupCount; ++k) {
        if (getFileSize(getNumberedBackupPath(k)) > 0) paths.push_back(getNumberedBackupPath(k));
    }
    if (getFileSize(getPlainBackupPath()) > 0) paths.push_back(getPlainBackupPath());
    const std::string prefix = name + ".json.bk.day";
    std::vector<std::string> days;
    for (const std::string& file : listdir(backupFolder)) {
        if (startsWith(getFileNameAndExt(file), prefix) && getFolder(file) == getFolder(getPlainBackupPath()) &&
            getFileSize(file) > 0) {
            days.push_back(file);
        }
    }
    std::sort(days.begin(), days.end(), std::greater<std::string>());
    paths.insert(paths.end(), days.begin(), days.end());
    return paths;
}

std::string BackupMng::getDateString() const
{
    const struct tm local = localtime_xp(std::time(nullptr));
    char buf[32];
    const size_t n = std::strftime(buf, sizeof(buf), ".day%Y%m%d", &local);
    return std::string(buf, n);
}

bool BackupMng::saveToJsonFile(const Json::Value& json, const std::string& path)
{
    const bool indented = indent;
    return saveToFile([&json, indented](std::ostream& out) { JsonSavable::newJsonWriter(indented)->write(json, &out); },
                      path);
}

bool BackupMng::saveToFile(const std::function<void(std::ostream&)>& write, const std::string& path)
{
    createFolder(folder);
    const std::string target = path.empty() ? getMainJsonPath() : path;
    if (!backupFolder.empty()) createFolder(backupFolder);

    const std::string copy0 = getNumberedBackupPath(0);
    const std::string plainBackup = getPlainBackupPath();

    if (backupCount > 0) {
        // Copy, not move: the previous version stays under its own name until
        // the new one replaces it, so a failed write loses nothing.
        removeFile(copy0);
        if (getFileSize(target) > 0) {
            copyFile(target, copy0);
            // A short copy (full disk) must not rotate into the backups.
            if (getFileSize(copy0) != getFileSize(target)) removeFile(copy0);
        }
    }

    // With numbered copies copy 0 already holds the previous version, so the
    // safe write keeps no plain backup of its own.
    const bool ok = JsonSavable::saveToFile(target, backupCount > 0 ? std::string() : plainBackup, write);
    if (ok) {
        if (backupCount > 0) removeFile(plainBackup);
        doBackups();
    }
    removeFile(copy0);
    return ok;
}

void BackupMng::doBackups()
{
    if (backupCount <= 0) return;
    const std::string copy0 = getNumberedBackupPath(0);
    if (getFileSize(copy0) <= 0) return;   // a first save: no previous version

    if (dailyBackup) backupByDay(copy0, getPlainBackupPath());

    if (backupCount >= 2) {
        removeFile(getNumberedBackupPath(backupCount - 1));
        for (int k = backupCount - 2; k >= 0; --k) {
            renameFile(getNumberedBackupPath(k), getNumberedBackupPath(k + 1));
        }
    }
}

bool BackupMng::backupByDay(const std::string& copy0, const std::string& plainBackup)
{
    const std::string dayCopy = plainBackup + getDateString();
    if (getFileSize(dayCopy) > 0) return false;   // the day already has its copy

    removeFile(dayCopy);   // an empty leftover would block the copy
    copyFile(copy0, dayCopy);

    // Only this file's own daily copies, directly in the backup folder: a
    // folder shared by several files (or a name that is the tail of another
    // one) must not lose the others' copies.
    const std::string prefix = name + ".json.bk.day";
    std::vector<std::string> days;
    for (const std::string& file : listdir(backupFolder)) {
        if (startsWith(getFileNameAndExt(file), prefix) && getFolder(file) == getFolder(dayCopy)) {
            days.push_back(file);
        }
    }
    if (days.size() > static_cast<size_t>(std::max(backupCount, 0))) {
        std::sort(days.begin(), days.end(), std::greater<std::string>());   // newest first
        while (days.size() > static_cast<size_t>(std::max(backupCount, 0))) {
            removeFile(days.back());
            days.pop_back();
        }
    }
    return true;
}

}  // namespace quorvel
