#include "analysistree/dialogs/epdfile.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <ostream>

#include "analysistree/dialogs/replacefile.h"

namespace dpaepd {

bool lineKey(std::string_view line, uint64_t& key)
{
    const size_t at = line.find(" hk ");
    if (at == std::string_view::npos) return false;
    const size_t start = at + 4;
    const size_t end = line.find(';', start);
    if (end == std::string_view::npos || end == start || end - start > 20) return false;
    uint64_t value = 0;
    for (size_t i = start; i < end; ++i) {
        const char c = line[i];
        if (c < '0' || c > '9') return false;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        if (value > (UINT64_MAX - digit) / 10) return false;
        value = value * 10 + digit;
    }
    key = value;
    return true;
}

EpdFile readEpdFile(const std::string& path)
{
    EpdFile file;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return file;
    // One read; the lines are views of it, with no copy or allocation each.
    const size_t want = static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0));
    file.text.reset(new char[want ? want : 1]);
    in.seekg(0);
    if (want && !in.read(file.text.get(), static_cast<std::streamsize>(want))) {
        file.text.reset();
        return file;
    }
    const char* at = file.text.get();
    const char* const end = at + want;
    // Room for the shortest plausible lines: what is never used is never
    // touched, so costs nothing, and the list is not copied as it grows.
    file.keyed.reserve(want / 32 + 16);
    bool ascending = true;
    while (at < end) {
        const char* stop = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
        if (!stop) stop = end;
        const std::string_view line(at, static_cast<size_t>(stop - at));
        at = stop + 1;
        uint64_t key;
        if (lineKey(line, key)) {
            if (!file.keyed.empty() && file.keyed.back().first >= key) ascending = false;
            file.keyed.emplace_back(key, line);
        } else if (!line.empty()) {
            file.loose.push_back(line);
        }
    }
    // The tree writes its lines by key, so this is rare: ordered by key with
    // the file's order kept within one, then the last line of each key kept.
    if (!ascending) {
        auto& keyed = file.keyed;
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const KeyedLine& a, const KeyedLine& b) { return a.first < b.first; });
        size_t kept = 0;
        for (size_t i = 0; i < keyed.size(); ++i) {
            if (i + 1 < keyed.size() && keyed[i + 1].first == keyed[i].first) continue;
            keyed[kept++] = keyed[i];
        }
        keyed.resize(kept);
    }
    return file;
}

bool writeEpdFile(const std::string& path, const std::vector<KeyedLine>& fresh, const EpdFile& old,
                  size_t* lines)
{
    size_t written = 0;
    const bool ok = dpaexport::replaceFile(path, [&](std::ostream& out) {
        written = 0;
        auto next = fresh.begin();
        for (const KeyedLine& line : old.keyed) {
            for (; next != fresh.end() && next->first <= line.first; ++next, ++written) out << next->second << '\n';
            if (next == fresh.begin() || (next - 1)->first != line.first) {
                out << line.second << '\n';
                ++written;
            }
        }
        for (; next != fresh.end(); ++next, ++written) out << next->second << '\n';
        for (std::string_view line : old.loose) out << line << '\n';
        written += old.loose.size();
    });
    if (lines) *lines = written;
    return ok;
}

}  // namespace dpaepd
