#pragma once
// The live child processes of this program (engines, mostly).
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace windowtest {

// The live processes whose parent is this one, from /proc (what "pgrep -P"
// reads, without a shell of our own among them).
inline std::vector<int> childProcesses()
{
    std::vector<int> pids;
    const long self = ::getpid();
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        long ppid = 0;
        rest >> state >> ppid;
        if (ppid == self && state != "Z") pids.push_back(std::stoi(name));
    }
    return pids;
}

}  // namespace windowtest
