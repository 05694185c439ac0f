#pragma once
// An EPD file as the tree's evaluation exchange sees it: the lines keyed by
// their " hk " opcode (the later line of a key wins) and every other line
// kept verbatim in file order, so that writing back loses nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dpaepd {

using KeyedLine = std::pair<uint64_t, std::string_view>;

// The lines are views into the text read, which a move keeps in place.
struct EpdFile {
    std::unique_ptr<char[]> text;
    std::vector<KeyedLine> keyed;   // by ascending key, one line a key
    std::vector<std::string_view> loose;
};

// The decimal number after the first " hk " up to its ";"; false without one.
bool lineKey(std::string_view line, uint64_t& key);
// An unreadable or missing file gives an empty result.
EpdFile readEpdFile(const std::string& path);
// The lines of fresh and the keyed lines of old by ascending key (fresh
// winning a key both have), then old's loose lines, each ending in a line
// feed; written beside the file and renamed over it, so a failure leaves the
// old file as it was. lines gets the number written.
bool writeEpdFile(const std::string& path, const std::vector<KeyedLine>& fresh, const EpdFile& old,
                  size_t* lines = nullptr);

}  // namespace dpaepd
