#pragma once
// The one way a finished file takes another's place: its data synced to
// disk, renamed over the target, then the folder synced, so that a power
// loss leaves the old file or the new one, never an empty one.
#include <memory>
#include <string>

namespace quorvel {

// A file being written that will take another's place: its dirty pages are
// sent to the disk a stretch at a time while it grows, so that the sync
// before the rename has little left to wait for.  A thread of its own starts
// the writes, as starting them can wait for a busy disk; it writes nothing.
class EarlyWriteback {
public:
    explicit EarlyWriteback(const std::string& path);
    ~EarlyWriteback();
    EarlyWriteback(const EarlyWriteback&) = delete;
    EarlyWriteback& operator=(const EarlyWriteback&) = delete;

    // The writes start (not waited for) once the file has grown by a
    // stretch since they last did; returns at once.
    void poke();

private:
    struct Starter;
    std::unique_ptr<Starter> starter;   // null when the file does not open
};

// False, with from left where it is, when from cannot be synced or renamed.
bool replaceFileDurably(const std::string& from, const std::string& to);

// Syncs a folder's entries (a file made or renamed in it); false when the
// folder cannot be opened or synced.
bool syncFolder(const std::string& path);

}  // namespace quorvel
