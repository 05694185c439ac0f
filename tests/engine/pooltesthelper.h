#pragma once
// Shared by the tests of the player pool, the combinations and the shared
// engines: configurations in the global list, the pool's tick loop and the
// child processes this test program still has.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/tickpace.h"
#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "engine/pool/playermng.h"

namespace pooltest {

inline quorvel::Config uciConfig(const std::string& name, const std::string& command)
{
    quorvel::Config c;
    c.name = c.fullName = name;
    c.protocol = quorvel::Protocol::uci;
    c.command = command;
    c.detailsPending = false;
    return c;
}

inline quorvel::Option spinOption(const std::string& name, int value, int def, int minValue, int maxValue)
{
    quorvel::Option o(quorvel::OptionType::spin, name);
    o.setDefaultValue(def, minValue, maxValue);
    o.setValue(value);
    return o;
}

// Puts a copy in the global configuration list.
inline bool addConfig(const quorvel::Config& c)
{
    return quorvel::configMng.insert(new quorvel::Config(c), true);
}

// Every process whose parent is this program, zombies included.
inline std::vector<int> childPids()
{
    std::vector<int> out;
    const int self = static_cast<int>(::getpid());
    DIR* dir = ::opendir("/proc");
    if (!dir) return out;
    while (dirent* entry = ::readdir(dir)) {
        const std::string pid = entry->d_name;
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        // A process that ends between the listing and the read makes the read
        // fail (an ifstream would throw then): it is simply not counted.
        const int fd = ::open(("/proc/" + pid + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        char buffer[1024];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        ::close(fd);
        if (n <= 0) continue;
        const std::string text(buffer, static_cast<size_t>(n));
        // The command name is in parentheses and may hold blanks.
        const auto close = text.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(text.substr(close + 1));
        std::string state;
        int parent = 0;
        rest >> state >> parent;
        if (parent == self) out.push_back(std::stoi(pid));
    }
    ::closedir(dir);
    return out;
}

// Ticks the pool every 2 ms, as the game managers would, until pred holds.
template <typename Pred>
bool tickPoolUntil(quorvel::PlayerMng& pool, Pred pred, int timeoutMs = 20000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        pool.tick();
        qvgtest::pauseAfterTick(pool, 2);
    }
    return pred();
}

// Bound of Stockfish starts and searches on a busy machine.
constexpr int kSlowPeer = 20000;

}  // namespace pooltest
