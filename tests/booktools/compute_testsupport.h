#pragma once
// What the computed-book tests share: engine configurations (a UCI program
// with its arguments under a name, registered once per process) and looks
// at the files a run leaves.
#include <sched.h>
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

// The shell command that runs GNU Chess in WinBoard mode held to one core
// this process may use: with a free core of its own, its reader thread keeps
// the input's lock and lines go unanswered for seconds (see
// tests/engine/wb_test.cpp).
inline std::string gnuChessCommand(const std::string& program)
{
    int core = 0;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) {
        while (core < CPU_SETSIZE && !CPU_ISSET(core, &allowed)) ++core;
        if (core == CPU_SETSIZE) core = 0;
    }
    return "exec taskset -c " + std::to_string(core) + " '" + program + "' -x";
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
