#pragma once
// The one way a finished file takes another's place: its data synced to
// disk, renamed over the target, then the folder synced, so that a power
// loss leaves the old file or the new one, never an empty one.
#include <cstdint>
#include <string>

namespace quorvel {

// A file being written that will take another's place: its dirty pages are
// sent to the disk a stretch at a time while it grows, so that the sync
// before the rename has little left to wait for.  Writes nothing itself.
class EarlyWriteback {
public:
    explicit EarlyWriteback(const std::string& path);
    ~EarlyWriteback();
    EarlyWriteback(const EarlyWriteback&) = delete;
    EarlyWriteback& operator=(const EarlyWriteback&) = delete;

    // Starts the writes (without waiting for them) once the file has grown
    // by a stretch since the last start; cheap to call often.
    void poke();

private:
    static constexpr int64_t kStretch = 4 << 20;
    int fd = -1;
    int64_t startedAt = 0;
};

// False, with from left where it is, when from cannot be synced or renamed.
bool replaceFileDurably(const std::string& from, const std::string& to);

}  // namespace quorvel
