#pragma once
// What the computed-book tests share: engine configurations (a UCI program
// with its arguments under a name, registered once per process) and looks
// at the files a run leaves.
#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "engine/config/config.h"
#include "engine/configs/configmng.h"

namespace computetest {

inline bool registerEngine(const std::string& name, const std::string& command,
                           const std::vector<std::string>& args = {})
{
    // A repeated test registers its name again with files of its new run.
    if (quorvel::Config* known = quorvel::configMng.get(name)) {
        known->command = command;
        known->initStrings = args;
        return true;
    }
    auto config = new quorvel::Config;
    config->name = name;
    config->fullName = name;
    config->protocol = quorvel::Protocol::uci;
    config->command = command;
    config->initStrings = args;
    config->detailsPending = false;
    return quorvel::configMng.insert(config, true);
}

// The file's size in bytes; -1 when it is not there.
inline int64_t fileSize(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

// The lines of a text file that start with prefix.
inline size_t countLines(const std::string& path, const std::string& prefix)
{
    std::ifstream in(path);
    size_t n = 0;
    for (std::string line; std::getline(in, line);) n += line.rfind(prefix, 0) == 0;
    return n;
}

}  // namespace computetest
