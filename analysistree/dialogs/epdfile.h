#pragma once
// An EPD file as the tree's evaluation exchange sees it: the lines keyed by
// their " hk " opcode (the later line of a key wins) and every other line
// kept verbatim in file order, so that writing back loses nothing.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace dpaepd {

struct EpdFile {
    std::map<uint64_t, std::string> keyed;
    std::vector<std::string> loose;
    size_t lineCount() const { return keyed.size() + loose.size(); }
};

// The decimal number after the first " hk " up to its ";"; false without one.
bool lineKey(const std::string& line, uint64_t& key);
// An unreadable or missing file gives an empty result.
EpdFile readEpdFile(const std::string& path);
// The keyed lines by ascending key, then the loose ones, each ending in a
// line feed; written beside the file and renamed over it, so a failure
// leaves the old file as it was.
bool writeEpdFile(const std::string& path, const EpdFile& file);

}  // namespace dpaepd
