#pragma once
// The core's file-operation hooks as the application installs them, on
// std::filesystem, for tests of code that saves files.
#include <filesystem>
#include <string>

#include "core/base/helpers.h"

namespace qvgtest {

inline void installFileHooks()
{
    namespace fs = std::filesystem;
    quorvel::copyFile = [](const std::string& from, const std::string& to) {
        std::error_code ec;
        fs::copy_file(from, to, fs::copy_options::skip_existing, ec);
    };
    quorvel::createFolder = [](const std::string& path) {
        std::error_code ec;
        fs::create_directory(path, ec);
    };
    quorvel::removeFile = [](const std::string& path) {
        std::error_code ec;
        fs::remove(path, ec);
    };
    quorvel::renameFile = [](const std::string& from, const std::string& to) {
        std::error_code ec;
        if (!fs::exists(to, ec)) fs::rename(from, to, ec);
    };
}

}  // namespace qvgtest
