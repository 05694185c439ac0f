#pragma once
// Kinds of tournaments, match-list orderings, score displays and seedings,
// with their texts in the tournament files.
#include <cstdint>
#include <string>

namespace quorvel {

enum class TourType : int32_t {
    roundRobin = 0,
    knockout = 1,
    swiss = 2,
    gauntlet = 3,
    unknown = 4
};

enum class ShuffleType : int32_t {
    none = 0,
    players = 1,    // stored only; nothing acts on it
    games = 2,      // a new list is shuffled at random
    carousel = 3    // a new list is grouped by the place of a game in its pair
};

enum class ScoreResultType : int32_t {
    point = 0,
    percent = 1,
    performant = 2
};

// Player order before pairing a knockout or Swiss round.
enum class SeedingMode : int32_t {
    none = 0,               // random order
    similarElo = 1,         // neighbours in Elo order meet
    strongestWeakest = 2    // the strongest meets the weakest
};

// To-text maps a negative value to the first text and one past the end to
// the last; from-text compares exactly, unknown texts give the fallback.
std::string tourType2String(TourType type);
TourType string2TourType(const std::string& text);
std::string shuffleType2String(ShuffleType type);
ShuffleType string2ShuffleType(const std::string& text);
std::string scoreResultType2String(ScoreResultType type);
ScoreResultType string2ScoreResultType(const std::string& text);

}  // namespace quorvel
