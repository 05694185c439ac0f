#pragma once
// The one way a finished file takes another's place: its data synced to
// disk, renamed over the target, then the folder synced, so that a power
// loss leaves the old file or the new one, never an empty one.
#include <string>

namespace quorvel {

// False, with from left where it is, when from cannot be synced or renamed.
bool replaceFileDurably(const std::string& from, const std::string& to);

// Syncs a folder's entries (a file made or renamed in it); false when the
// folder cannot be opened or synced.
bool syncFolder(const std::string& path);

}  // namespace quorvel
