/*
 * Holds back puzzles found in later parts of a game and releases them in ply order, as found and
 * ended report progress under one lock.
 */
#include "tools/puzzle/puzzlegameparts.h"

#include <utility>

void PuzzleGameParts::add(int begin)
{
    std::lock_guard<std::mutex> guard(mutex);
    // Naming the key is enough to create an empty, running part.
    parts[begin];
}

std::vector<PuzzleGameParts::EpdMap> PuzzleGameParts::found(int begin, EpdMap puzzle)
{
    std::lock_guard<std::mutex> guard(mutex);
    parts[begin].held.push_back(std::move(puzzle));
    return takeDue();
}

std::vector<PuzzleGameParts::EpdMap> PuzzleGameParts::ended(int begin, bool cut)
{
    std::lock_guard<std::mutex> guard(mutex);
    Part& part = parts[begin];
    part.ended = true;
    part.cut = cut;
    return takeDue();
}

bool PuzzleGameParts::cutBefore(int begin) const
{
    std::lock_guard<std::mutex> guard(mutex);
    for (const auto& [first, part] : parts) {
        if (first >= begin) break;
        if (part.cut) return true;
    }
    return false;
}

std::vector<PuzzleGameParts::EpdMap> PuzzleGameParts::takeDue()
{
    std::vector<EpdMap> due;
    // A part's puzzles are due once every part before it went through.
    for (auto& [first, part] : parts) {
        for (EpdMap& puzzle : part.held) due.push_back(std::move(puzzle));
        part.held.clear();
        // The first part still running releases its puzzles at once but blocks those behind it; a
        // cut part blocks them for good.
        if (!part.ended || part.cut) break;
    }
    return due;
}
