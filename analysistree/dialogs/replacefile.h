#pragma once
// Writes a file beside its target and puts it in the target's place durably
// (synced, renamed, the folder synced), so that a failed write or a power
// loss leaves an existing file as it was.
#include <functional>
#include <iosfwd>
#include <string>

namespace dpaexport {

// False, with the target untouched, when the text could not all be written.
bool replaceFile(const std::string& path, const std::function<void(std::ostream&)>& write);

}  // namespace dpaexport
