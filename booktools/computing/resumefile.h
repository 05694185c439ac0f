#pragma once
// The resume file of an engine-computed book: a 64-byte header and the node
// records, little-endian. It is written as a new file renamed over the old
// one, and read only when every record fits the tree it claims to be.
#include <string>
#include <vector>

#include "booktools/computing/bnodes.h"

namespace computedbook {

// "<book>.tmp"; "tmpfile.tmp" for an empty book path.
std::string resumePath(const std::string& bookPath);

// Writes header (its node count set from nodes) and nodes; false when the
// file could not be written, the old one then left as it was.
bool storeTree(const std::string& path, RunHeader header, const std::vector<BNodes>& nodes);

enum class LoadResult { loaded, missing, damaged };

// Reads a stored tree. A missing or unreadable file is `missing`; a file
// that is not a whole, sound tree is `damaged`, with the reason in why.
// Nodes sent to the engine whose score never came lose that mark, so that
// they are evaluated again. Header and nodes change only when loaded.
LoadResult loadTree(const std::string& path, RunHeader& header, std::vector<BNodes>& nodes, std::string& why);

}  // namespace computedbook
