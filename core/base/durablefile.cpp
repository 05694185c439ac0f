#include "core/base/durablefile.h"

#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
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

EarlyWriteback::EarlyWriteback(const std::string& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}

EarlyWriteback::~EarlyWriteback()
{
    if (fd >= 0) ::close(fd);
}

void EarlyWriteback::poke()
{
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size - startedAt < kStretch) return;
    startedAt = st.st_size;
    // The whole file: pages written earlier may have been changed again.
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

bool replaceFileDurably(const std::string& from, const std::string& to)
{
    if (!syncPath(from, O_RDONLY)) return false;
    if (std::rename(from.c_str(), to.c_str()) != 0) return false;
    // The rename itself lives in the folder; a folder that cannot be synced
    // (some file systems) still has the new file in place.
    syncPath(folderOf(to), O_RDONLY | O_DIRECTORY);
    return true;
}

}  // namespace quorvel
