#pragma once
// The reference perft file (perft/tricky.perft of the test data): "id",
// "epd" and "perft depth count" lines per position.
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qvgtest {

struct PerftFileEntry {
    std::string id, fen;
    std::vector<std::pair<int, uint64_t>> counts;
};

inline std::vector<PerftFileEntry> readPerftFile(const std::string& path)
{
    std::vector<PerftFileEntry> list;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("id ", 0) == 0) {
            list.push_back({line.substr(3), "", {}});
        } else if (line.rfind("epd ", 0) == 0 && !list.empty()) {
            list.back().fen = line.substr(4) + " 0 1";
        } else if (line.rfind("perft ", 0) == 0 && !list.empty()) {
            std::istringstream f(line.substr(6));
            int d;
            uint64_t n;
            f >> d >> n;
            list.back().counts.emplace_back(d, n);
        }
    }
    return list;
}

}  // namespace qvgtest
