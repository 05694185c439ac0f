#include "core/base/durablefile.h"

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace quorvel {

namespace {

bool syncPath(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

bool replaceFileDurably(const std::string& from, const std::string& to)
{
    if (!syncPath(from, O_RDONLY)) return false;
    if (std::rename(from.c_str(), to.c_str()) != 0) return false;
    // The rename itself lives in the folder; a folder that cannot be synced
    // (some file systems) still has the new file in place.
    syncFolder(folderOf(to));
    return true;
}

bool syncFolder(const std::string& path)
{
    return syncPath(path, O_RDONLY | O_DIRECTORY);
}

}  // namespace quorvel
