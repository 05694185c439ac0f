/*
 * Routes the core's file operations through Qt, decoding their std::string paths as UTF-8.
 */
#include "app/entry/filehooks.h"

#include <QDir>
#include <QFile>
#include <QString>

#include "core/base/helpers.h"

namespace {

QString utf8(const std::string& text)
{
    return QString::fromUtf8(text.c_str(), static_cast<int>(text.size()));
}

}  // namespace

void installFileHooks()
{
    // Failures are not reported: the callers check the files they need.
    quorvel::copyFile = [](const std::string& from, const std::string& to) { QFile::copy(utf8(from), utf8(to)); };
    // Creates one level only, so the parent folder must already exist.
    quorvel::createFolder = [](const std::string& path) { QDir().mkdir(utf8(path)); };
    quorvel::removeFile = [](const std::string& path) { QDir().remove(utf8(path)); };
    // Like QFile::copy above, fails when the target exists; a caller replacing a file removes it
    // first.
    quorvel::renameFile = [](const std::string& from, const std::string& to) { QFile::rename(utf8(from), utf8(to)); };
}
