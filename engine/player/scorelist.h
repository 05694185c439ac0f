#pragma once
// A player's evaluation lines, newest first to every reader. They are kept
// oldest first inside: an engine adds a line many times per move, and an
// append leaves the earlier lines where they are. Cleared lines stay as
// room for the next search's, whose strings then reuse their capacity.
#include <cstddef>
#include <iterator>
#include <utility>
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
        : lines(newestFirst.rbegin(), newestFirst.rend()), count(newestFirst.size()) {}
    // A copy takes the lines, not the room.
    ScoreList(const ScoreList& other) : lines(other.lines.begin(), other.liveEnd()), count(other.count) {}
    ScoreList& operator=(const ScoreList& other)
    {
        if (this != &other) {
            lines.assign(other.lines.begin(), other.liveEnd());
            count = other.count;
        }
        return *this;
    }
    ScoreList(ScoreList&& other) noexcept : lines(std::move(other.lines)), count(other.count) { other.count = 0; }
    ScoreList& operator=(ScoreList&& other) noexcept
    {
        lines = std::move(other.lines);
        count = other.count;
        other.lines.clear();
        other.count = 0;
        return *this;
    }

    bool empty() const { return count == 0; }
    size_t size() const { return count; }
    // Keeps room for as many lines as a long search gives, not more.
    void clear()
    {
        count = 0;
        if (lines.size() > keptRoom) lines.erase(lines.begin() + keptRoom, lines.end());
    }

    // Index 0 and front() are the newest line.
    EngineScore& front() { return lines[count - 1]; }
    const EngineScore& front() const { return lines[count - 1]; }
    EngineScore& operator[](size_t i) { return lines[count - 1 - i]; }
    const EngineScore& operator[](size_t i) const { return lines[count - 1 - i]; }

    iterator begin() { return iterator(liveEnd()); }
    iterator end() { return lines.rend(); }
    const_iterator begin() const { return const_iterator(liveEnd()); }
    const_iterator end() const { return lines.rend(); }

    // The new line becomes the newest.
    template <class Line>
    void pushFront(Line&& line)
    {
        if (count < lines.size()) {
            lines[count] = std::forward<Line>(line);
        } else {
            lines.push_back(std::forward<Line>(line));
        }
        ++count;
    }

    std::vector<EngineScore> toVector() const { return std::vector<EngineScore>(begin(), end()); }

private:
    std::vector<EngineScore>::iterator liveEnd() { return lines.begin() + static_cast<std::ptrdiff_t>(count); }
    std::vector<EngineScore>::const_iterator liveEnd() const
    {
        return lines.begin() + static_cast<std::ptrdiff_t>(count);
    }

    static constexpr size_t keptRoom = 64;
    std::vector<EngineScore> lines;   // oldest first; past count: room
    size_t count = 0;
};

}  // namespace quorvel
