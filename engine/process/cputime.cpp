#include "engine/process/cputime.h"

#include <cstdio>
#include <cstring>

namespace TinyProcessLib {

int64_t processCpuTicks(int pid) noexcept
{
    if (pid <= 0) return -1;
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
    std::FILE* file = std::fopen(path, "r");
    if (!file) return -1;
    char text[1024];
    const size_t n = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[n] = '\0';
    // The command name may hold blanks and parentheses: the fields start
    // after its last ')'.  User and system time are the 12th and 13th then.
    const char* p = std::strrchr(text, ')');
    if (!p) return -1;
    unsigned long long user = 0, system = 0;
    if (std::sscanf(p + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user, &system) != 2) {
        return -1;
    }
    return static_cast<int64_t>(user + system);
}

}  // namespace TinyProcessLib
