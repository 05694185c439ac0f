/*
 * Swaps a finished file into place with its data on disk first, and can start writing that data
 * out while the file still grows. EarlyWriteback runs a thread that sleeps until poke sets a flag,
 * then checks the file's size and starts the writes. replaceFileDurably later does the sync that
 * counts, so a missed early write costs time and not safety.
 */
#include "core/base/durablefile.h"

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <thread>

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

// The mutex guards the two flags. The descriptor is set before the thread starts, and startedAt
// belongs to the thread alone.
struct EarlyWriteback::Starter {
    static constexpr int64_t kStretch = 4 << 20;
    int fd = -1;
    int64_t startedAt = 0;
    std::mutex mutex;
    std::condition_variable woken;
    bool poked = false;
    bool ending = false;
    std::thread thread;

    void run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            woken.wait(lock, [this] { return poked || ending; });
            if (ending) return;
            // Pokes that arrive during one pass merge into a single further pass.
            poked = false;
            // Released for the system calls, so that poke does not wait for a busy disk.
            lock.unlock();
            struct stat st {};
            // With a stretch of 4 MiB, a file of 3 MiB starts nothing; at 5 MiB the writes start
            // and the next start comes at 9 MiB or more.
            if (::fstat(fd, &st) == 0 && st.st_size - startedAt >= kStretch) {
                startedAt = st.st_size;
                // The whole file: pages written earlier may have been changed again.
                ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
            }
            lock.lock();
        }
    }
};

EarlyWriteback::EarlyWriteback(const std::string& path)
{
    // The file must already exist, as it is opened without being created; otherwise poke and the
    // destructor do nothing.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    starter = std::make_unique<Starter>();
    starter->fd = fd;
    starter->thread = std::thread(&Starter::run, starter.get());
}

EarlyWriteback::~EarlyWriteback()
{
    if (!starter) return;
    {
        std::lock_guard<std::mutex> lock(starter->mutex);
        // Ending wins over a pending poke. The join comes before the close, so the thread cannot
        // use a closed descriptor.
        starter->ending = true;
    }
    starter->woken.notify_one();
    starter->thread.join();
    ::close(starter->fd);
}

void EarlyWriteback::poke()
{
    if (!starter) return;
    {
        std::lock_guard<std::mutex> lock(starter->mutex);
        starter->poked = true;
    }
    starter->woken.notify_one();
}

bool replaceFileDurably(const std::string& from, const std::string& to)
{
    // Synced before the rename; in the other order a power loss could leave the new name on data
    // that never reached the disk.
    if (!syncPath(from, O_RDONLY)) return false;
    if (std::rename(from.c_str(), to.c_str()) != 0) return false;
    // The rename itself lives in the folder; a folder that cannot be synced
    // (some file systems) still has the new file in place.
    syncFolder(folderOf(to));
    return true;
}

bool syncFolder(const std::string& path)
{
    // O_DIRECTORY makes the open fail for a path that is not a folder.
    return syncPath(path, O_RDONLY | O_DIRECTORY);
}

}  // namespace quorvel
