#pragma once
// A player's evaluation lines, newest first to every reader. They are kept
// oldest first inside: an engine adds a line many times per move, and an
// append leaves the earlier lines where they are.
#include <cstddef>
#include <vector>

#include "core/score/enginescore.h"

namespace quorvel {

class ScoreList {
public:
    using iterator = std::vector<EngineScore>::reverse_iterator;
    using const_iterator = std::vector<EngineScore>::const_reverse_iterator;

    ScoreList() = default;
    // From lines given newest first.
    explicit ScoreList(const std::vector<EngineScore>& newestFirst)
        : lines(newestFirst.rbegin(), newestFirst.rend()) {}

    bool empty() const { return lines.empty(); }
    size_t size() const { return lines.size(); }
    void clear() { lines.clear(); }

    // Index 0 and front() are the newest line.
    EngineScore& front() { return lines.back(); }
    const EngineScore& front() const { return lines.back(); }
    EngineScore& operator[](size_t i) { return lines[lines.size() - 1 - i]; }
    const EngineScore& operator[](size_t i) const { return lines[lines.size() - 1 - i]; }

    iterator begin() { return lines.rbegin(); }
    iterator end() { return lines.rend(); }
    const_iterator begin() const { return lines.rbegin(); }
    const_iterator end() const { return lines.rend(); }

    // The new line becomes the newest.
    void pushFront(EngineScore&& line) { lines.push_back(std::move(line)); }

    std::vector<EngineScore> toVector() const { return std::vector<EngineScore>(begin(), end()); }

private:
    std::vector<EngineScore> lines;   // oldest first
};

}  // namespace quorvel
