#include "analysistree/dialogs/epdfile.h"

#include <algorithm>
#include <fstream>

#include "analysistree/dialogs/replacefile.h"

namespace dpaepd {

bool lineKey(const std::string& line, uint64_t& key)
{
    const size_t at = line.find(" hk ");
    if (at == std::string::npos) return false;
    const size_t start = at + 4;
    const size_t end = line.find(';', start);
    if (end == std::string::npos || end == start || end - start > 20) return false;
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
    // One read and no copy per line but the one kept.
    std::string text(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
    in.seekg(0);
    if (!in.read(&text[0], static_cast<std::streamsize>(text.size()))) return file;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        uint64_t key;
        if (lineKey(line, key)) {
            // The tree writes its lines by key: appended at the end, mostly.
            auto at = file.keyed.empty() || file.keyed.rbegin()->first < key ? file.keyed.end()
                                                                             : file.keyed.lower_bound(key);
            if (at != file.keyed.end() && at->first == key) at->second = std::move(line);
            else file.keyed.emplace_hint(at, key, std::move(line));
        } else if (!line.empty()) {
            file.loose.push_back(std::move(line));
        }
    }
    return file;
}

bool writeEpdFile(const std::string& path, const EpdFile& file)
{
    return dpaexport::replaceFile(path, [&](std::ostream& out) {
        for (const auto& entry : file.keyed) out << entry.second << '\n';
        for (const std::string& line : file.loose) out << line << '\n';
    });
}

}  // namespace dpaepd
